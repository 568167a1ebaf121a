// Response filters over the transport's response records.
#include "response_filter.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "crypto.h"
#include "logging.h"
#include "norrow_mng.h"
#include "ormisec.h"
#include "security_material.h"

namespace tess {

namespace {

// 256 MiB is 268,435,456 bytes, which fits in an int. CPliRawBlockFilter::buildResult casts the
// joined size to int, so raising this past INT_MAX would break that cast.
constexpr size_t kMaxJoinedBytes = 256u * 1024u * 1024u;

struct DetailRow {
    const wchar_t* text;
    int code;
};

// detailCodeOf scans from the top and the first match wins. The empty first row gives a present
// but empty detail its own code. Rows that carry TESS_FAILURE end up the same as an unknown text,
// so callers can't tell the two apart.
const DetailRow kDetails[] = {
    {L"", TESS_NG_WITHOUT_DETAIL},
    {L"ParameterError", TESS_NG_PARAMETER_ERROR},
    {L"NotSupportService", TESS_NG_NOT_SUPPORTED},
    {L"NotSupportOperation", TESS_NG_NOT_SUPPORTED},
    {L"NotStart", TESS_FAILURE},
    {L"IllegalJobID", TESS_NG_ILLEGAL_JOB_ID},
    {L"IllegalOperation", TESS_FAILURE},
    {L"AuthenticationError", TESS_NG_AUTHENTICATION_ERROR},
    {L"AuthenticationSettingRequired", TESS_NG_AUTHENTICATION_REQUIRED},
    {L"OutOfRange", TESS_NG_OUT_OF_RANGE},
    {L"Suspended", TESS_NG_SUSPENDED},
    {L"DeviceUseOtherJob", TESS_NG_DEVICE_USE_OTHER_JOB},
    {L"AlreadyStart", TESS_FAILURE},
    {L"Wakeup", TESS_NG_WAKEUP},
    {L"Suspended", TESS_NG_SUSPENDED},
    {L"Initializing", TESS_NG_INITIALIZING},
    {L"ShuttingDown", TESS_NG_SHUTTING_DOWN},
};

// Names compare without regard to case, while holdsAttribute compares values exactly. A node
// without a name never matches.
bool nameMatches(const cmdparam_t& param, const wchar_t* name)
{
    return param.name && _wcsicmp(param.name, name) == 0;
}

// Attributes of the candidate and the nodes below it named attributeName, with exactly the value.
bool holdsAttribute(const cmdparam_t& param, const wchar_t* attributeName, const wchar_t* attributeValue)
{
    for (uint32_t i = 0; i < param.attribute_count; ++i) {
        const cmdparam_t& a = param.attributes[i];
        if (nameMatches(a, attributeName) && a.value && wcscmp(a.value, attributeValue) == 0)
            return true;
    }
    // A child element may stand in for an attribute: its name and value count just as an
    // attribute's would. The recursion then accepts a hit at any depth, so an outer node can
    // qualify through a distant descendant.
    for (uint32_t i = 0; i < param.child_count; ++i) {
        const cmdparam_t& child = param.children[i];
        if (nameMatches(child, attributeName) && child.value && wcscmp(child.value, attributeValue) == 0)
            return true;
        if (holdsAttribute(child, attributeName, attributeValue))
            return true;
    }
    return false;
}

// Root first, then its children depth-first.
const cmdparam_t* searchTree(const cmdparam_t& root, const wchar_t* name, const wchar_t* attributeName,
                             const wchar_t* attributeValue)
{
    if (nameMatches(root, name)) {
        // The attribute condition applies only when both name and value are given; a null in
        // either switches it off. A node that fails the condition is not the end of the search, as
        // its children are still tried.
        if (!attributeName || !attributeValue || holdsAttribute(root, attributeName, attributeValue))
            return &root;
    }
    for (uint32_t i = 0; i < root.child_count; ++i) {
        if (const cmdparam_t* found = searchTree(root.children[i], name, attributeName, attributeValue))
            return found;
    }
    return nullptr;
}

// Gives member its own heap copy of the element's value, which the caller must free. An element
// that is present but empty succeeds with an empty string; only an absent one gives
// TESS_ELEMENT_MISSING.
int copyElement(const CResponseFilter& filter, const wchar_t* element, wchar_t*& member)
{
    // Cleared first so that each failure path leaves a null pointer behind, not a stale one that a
    // later clean-up would free.
    member = nullptr;
    const wchar_t* value = filter.valueOf(element);
    if (!value) {
        TESS_DETAIL(TESS_ELEMENT_MISSING, L"%ls = %ls", element, L"not found");
        return TESS_ELEMENT_MISSING;
    }
    member = heapCopy(value);
    if (!member) {
        TESS_ERROR(TESS_NO_MEMORY, L"fail memory allocation");
        return TESS_NO_MEMORY;
    }
    return TESS_OK;
}

}  // namespace

int detailCodeOf(const std::wstring& detail)
{
    for (const DetailRow& row : kDetails) {
        if (_wcsicmp(row.text, detail.c_str()) == 0)
            return row.code;
    }
    return TESS_FAILURE;
}

CResponseFilter::~CResponseFilter()
{
    releaseResponses();
}

// The base filter has no text of its own, so it reports success and leaves the argument untouched.
// CDataSizeFilter overrides this.
int CResponseFilter::readOwnText(std::wstring&) const
{
    return TESS_OK;
}

// Keeps an absent ormi:response apart from an unexpected one: "ok" in any case gives RESPONSE_OK,
// while an empty or unknown text gives RESPONSE_OTHER.
int CResponseFilter::status() const
{
    const wchar_t* value = valueOf(L"ormi:response");
    if (!value)
        return RESPONSE_MISSING;
    if (_wcsicmp(value, L"OK") == 0)
        return RESPONSE_OK;
    return _wcsicmp(value, L"NG") == 0 ? RESPONSE_NG : RESPONSE_OTHER;
}

// An absent detail and an empty one both give TESS_NG_WITHOUT_DETAIL, the first through this
// fallback and the second through the table's empty row.
int CResponseFilter::detailCode() const
{
    const wchar_t* value = valueOf(L"ormi:response_detail");
    return value ? detailCodeOf(value) : TESS_NG_WITHOUT_DETAIL;
}

std::wstring CResponseFilter::detailText() const
{
    const wchar_t* value = valueOf(L"ormi:response_detail");
    return value ? value : L"";
}

std::wstring CResponseFilter::jobId() const
{
    const wchar_t* value = valueOf(L"ormi:jobID");
    return value ? value : L"";
}

// Null means the element is absent, an empty string that it is there without a value. The pointer
// leads into the response record itself, so it must not be used after the records are released.
const wchar_t* CResponseFilter::valueOf(const wchar_t* name) const
{
    const cmdparam_t* match = nullptr;
    if (find(name, nullptr, nullptr, &match) != FILTER_FOUND || !match)
        return nullptr;
    return match->value ? match->value : L"";
}

void CResponseFilter::releaseResponses()
{
    // Only takeResponses sets a releaser. Records set by lookAt have none, so they are dropped
    // here without being freed.
    if (responses_ && releaser_)
        releaser_->freeResponses(responses_, count_);
    responses_ = nullptr;
    count_ = 0;
    // The library reference goes last because freeResponses above still needs it.
    releaser_.reset();
}

// Whatever the filter held is released first, even when records is null. The records passed in
// must therefore not be ones this filter already owns.
void CResponseFilter::takeResponses(cmdspec_t* records, uint32_t count, const TransportLibrary& library)
{
    releaseResponses();
    if (!records)
        return;
    // The reference is taken before the pointer is stored, so if this throws, the filter is left
    // empty and the records still belong to the caller.
    releaser_ = library.addReference();
    responses_ = records;
    count_ = count;
}

// Drops the records without freeing them. After takeResponses this would hand the duty to free
// them back to the caller.
void CResponseFilter::forgetResponses()
{
    responses_ = nullptr;
    count_ = 0;
    releaser_.reset();
}

void CResponseFilter::lookAt(const cmdspec_t* records, uint32_t count)
{
    releaseResponses();
    // The cast only lets borrowed and owned records share one field. With no releaser set,
    // releaseResponses will not free them.
    responses_ = const_cast<cmdspec_t*>(records);
    count_ = records ? count : 0;
}

int CResponseFilter::verify()
{
    return TESS_OK;
}

void CResponseFilter::freePairs()
{
    pairs_.reset();
}

void CResponseFilter::takePairs(std::unique_ptr<PairList> pairs)
{
    pairs_ = std::move(pairs);
}

// Keeps the top-level pairs of the first record only. The new list is complete before it replaces
// the old one, so running out of memory leaves the earlier pairs in place. Without records it
// stores an empty list, and pairs() is then not null.
int CResponseFilter::keepStartPairs()
{
    try {
        auto pairs = std::make_unique<PairList>();
        appendPairsOf(0, pairs.get());
        pairs_ = std::move(pairs);
        return TESS_OK;
    } catch (const std::bad_alloc&) {
        return TESS_NO_MEMORY;
    }
}

// Adds to the list without clearing it and returns the number added, 0 for an index past the end.
// Nested children are not visited, and null names or values become empty strings.
size_t CResponseFilter::appendPairsOf(size_t index, PairList* out) const
{
    const cmdspec_t* record = responseAt(index);
    if (!record || !out)
        return 0;
    for (uint32_t i = 0; i < record->param_count; ++i) {
        const cmdparam_t& p = record->params[i];
        out->emplace_back(p.name ? p.name : L"", p.value ? p.value : L"");
    }
    return record->param_count;
}

// Joins the data of the records in index order. False means the total is over the limit or memory
// ran out, and out is then empty; no records at all gives true with an empty result.
bool CResponseFilter::joinedData(std::vector<uint8_t>& out) const
{
    out.clear();
    size_t total = 0;
    for (size_t i = 0; i < responseCount(); ++i) {
        total += responseAt(i)->data_size;
        if (total > kMaxJoinedBytes)
            return false;
    }
    try {
        out.reserve(total);
        for (size_t i = 0; i < responseCount(); ++i) {
            const cmdspec_t* r = responseAt(i);
            // A record may state a size but have no data pointer. It adds nothing here, so total
            // is an upper bound for the reservation and not the final size.
            if (r->data && r->data_size)
                out.insert(out.end(), r->data, r->data + r->data_size);
        }
    } catch (const std::bad_alloc&) {
        out.clear();
        return false;
    }
    return true;
}

// Stores only a pointer, so the other filter must outlive this one or its last use, and filters
// must not borrow from each other in a circle. The filter's own records take precedence, and
// releasing them makes the borrowed ones visible again.
void CResponseFilter::borrow(const CResponseFilter& other)
{
    borrowed_ = &other;
}

const cmdspec_t* CResponseFilter::records() const
{
    if (responses_)
        return responses_;
    return borrowed_ ? borrowed_->records() : nullptr;
}

// Searches record by record, parameter by parameter, each tree depth-first, and stops at the first
// hit. A null name looks for ormi:response. *match is written only on FILTER_FOUND, so callers
// should set it to null beforehand.
int CResponseFilter::find(const wchar_t* name, const wchar_t* attributeName, const wchar_t* attributeValue,
                          const cmdparam_t** match) const
{
    if (responseCount() == 0)
        return FILTER_NO_RESPONSES;
    const wchar_t* wanted = name ? name : L"ormi:response";
    for (size_t i = 0; i < responseCount(); ++i) {
        const cmdspec_t* r = responseAt(i);
        for (uint32_t p = 0; p < r->param_count; ++p) {
            const cmdparam_t* found = searchTree(r->params[p], wanted, attributeName, attributeValue);
            if (found) {
                if (match)
                    *match = found;
                return FILTER_FOUND;
            }
        }
    }
    return FILTER_NOT_FOUND;
}

// Must choose between own and borrowed records exactly as responseCount does. Loops bounded by
// that count use the result without a null check.
const cmdspec_t* CResponseFilter::responseAt(size_t index) const
{
    if (responses_)
        return index < count_ ? &responses_[index] : nullptr;
    return borrowed_ ? borrowed_->responseAt(index) : nullptr;
}

size_t CResponseFilter::responseCount() const
{
    if (responses_)
        return count_;
    return borrowed_ ? borrowed_->responseCount() : 0;
}

// Leaves text unchanged unless it returns TESS_OK.
int CDataSizeFilter::readOwnText(std::wstring& text) const
{
    const wchar_t* value = valueOf(L"ormi:datasize");
    if (!value)
        return TESS_ELEMENT_MISSING;
    if (!*value)
        return TESS_ELEMENT_EMPTY;
    text = value;
    return TESS_OK;
}

// *length counts wide characters including the terminator. For the value "abc", n is 3: a *length
// of 4 is enough, while 3 gives TESS_BUFFER_TOO_SMALL and sets *length to 4 for the retry. On
// success *length is not changed.
int CPliServiceFilter::buildResult(const wchar_t* element, wchar_t* buffer, unsigned int* length) const
{
    if (!buffer || !length)
        return TESS_BAD_ARGUMENT;
    const wchar_t* value = valueOf(element);
    if (!value) {
        TESS_DETAIL(TESS_ELEMENT_MISSING, L"%ls = %ls", element, L"not found");
        return TESS_ELEMENT_MISSING;
    }
    size_t n = wcslen(value);
    if (n < *length) {
        if (n == 0)
            return TESS_ELEMENT_EMPTY;
        // The extra character copies the terminating null.
        wmemcpy(buffer, value, n + 1);
        return TESS_OK;
    }
    *length = static_cast<unsigned int>(n + 1);
    return TESS_BUFFER_TOO_SMALL;
}

int CPliEncryptTypeFilter::buildResult(wchar_t* buffer, unsigned int* length) const
{
    return CPliServiceFilter::buildResult(L"vbr:encryption_type", buffer, length);
}

// Resets the list after freeing it, so a second call does nothing. Both the array and its items go
// through free, so they must come from the malloc family.
void freeFormatList(TessPLIType* type)
{
    if (!type)
        return;
    if (type->items) {
        for (int i = 0; i < type->count; ++i)
            free(type->items[i]);
        free(type->items);
    }
    type->items = nullptr;
    type->count = 0;
}

int splitFormatList(const CResponseFilter& filter, TessPLIType* type)
{
    const wchar_t* value = filter.valueOf(L"ormi:support_data_format");
    if (!value) {
        TESS_DETAIL(TESS_ELEMENT_MISSING, L"%ls = %ls", L"ormi:support_data_format", L"not found");
        return TESS_ELEMENT_MISSING;
    }
    TESS_DETAIL(0, L"%ls = %ls", L"ormi:support_data_format", value);
    if (!*value)
        return TESS_ELEMENT_EMPTY;
    std::vector<std::wstring> items;
    try {
        std::wstring text = value;
        size_t start = 0;
        for (;;) {
            size_t comma = text.find(L',', start);
            // For "a,b" the comma at 1 gives "a", start becomes 2, and the remainder "b" ends the
            // loop. A trailing comma, as in "a,", yields an empty last item, which is refused
            // below.
            items.push_back(text.substr(start, comma == std::wstring::npos ? std::wstring::npos : comma - start));
            if (comma == std::wstring::npos)
                break;
            start = comma + 1;
        }
    } catch (const std::bad_alloc&) {
        return TESS_NO_MEMORY;
    }
    // Built in a local list so that the caller's type changes only on success.
    TessPLIType list = {};
    list.items = static_cast<wchar_t**>(calloc(items.size(), sizeof(wchar_t*)));
    if (!list.items) {
        TESS_ERROR(TESS_NO_MEMORY, L"fail memory allocation");
        return TESS_NO_MEMORY;
    }
    for (const std::wstring& item : items) {
        if (item.empty()) {
            freeFormatList(&list);
            return TESS_FAILURE;
        }
        list.items[list.count] = heapCopy(upperCase(item));
        if (!list.items[list.count]) {
            TESS_ERROR(TESS_NO_MEMORY, L"fail memory allocation");
            freeFormatList(&list);
            return TESS_NO_MEMORY;
        }
        // Counted only after the copy succeeded, so freeFormatList on a failure path frees just
        // the finished items.
        ++list.count;
    }
    *type = list;
    return TESS_OK;
}

int CPliSupportFilter::buildResult(TessPLIType* type) const
{
    if (!type)
        return TESS_FAILURE;
    return splitFormatList(*this, type);
}

// Absent elements are allowed and stay null. An empty text element is copied as an empty string,
// but an empty support_data_format fails the whole call.
int CPLICapabilitiesFilter::buildResult(TessPliCapabilities* caps) const
{
    if (!caps)
        return TESS_BAD_ARGUMENT;
    *caps = TessPliCapabilities{};
    struct {
        const wchar_t* element;
        wchar_t** member;
    } const fields[] = {
        {L"vbr:encryption_type", &caps->encryption_type},
        {L"vbr:auth_type", &caps->auth_type},
        {L"vbr:questionnaire_record_type", &caps->questionnaire_record_type},
        {L"vbr:questionnaire_type", &caps->questionnaire_type},
        {L"vbr:agreement_type", &caps->agreement_type},
    };
    for (const auto& field : fields) {
        int rc = copyElement(*this, field.element, *field.member);
        // The struct was reset before the loop, so the clean-up meets only null pointers or copies
        // made here.
        if (rc != TESS_OK && rc != TESS_ELEMENT_MISSING) {
            tessPliFreeCapabilities(caps);
            return rc;
        }
    }
    int rc = splitFormatList(*this, &caps->support_data_format);
    if (rc != TESS_OK && rc != TESS_ELEMENT_MISSING) {
        tessPliFreeCapabilities(caps);
        return rc;
    }
    return TESS_OK;
}

// Returns FilterCode values, so success is FILTER_RECORD_BUILT and not zero. The record receives
// its own copies of the data and the format.
int CPliRawBlockFilter::buildResult(TessPLIRecord* record) const
{
    if (!record)
        return FILTER_BAD_ARGUMENT;
    if (responseCount() == 0)
        return FILTER_NO_RESPONSES;
    std::vector<uint8_t> joined;
    if (!joinedData(joined)) {
        TESS_ERROR(FILTER_BAD_ARGUMENT, L"getJoinedAppData failed.");
        return FILTER_BAD_ARGUMENT;
    }
    // malloc(0) may return null, which would look like a lack of memory; one byte keeps an empty
    // record valid.
    record->data = malloc(joined.empty() ? 1 : joined.size());
    if (!record->data)
        return FILTER_NO_MEMORY;
    if (!joined.empty())
        memcpy(record->data, joined.data(), joined.size());
    record->size = static_cast<int>(joined.size());
    record->format = nullptr;
    const wchar_t* format = valueOf(L"ormi:format");
    if (!format)
        return FILTER_RECORD_BUILT;
    TESS_DETAIL(0, L"%ls = %ls", L"ormi:format", format);
    record->format = heapCopy(upperCase(format));
    if (!record->format) {
        TESS_ERROR(FILTER_NO_MEMORY, L"fail memory allocation");
        return FILTER_NO_MEMORY;
    }
    // An ormi:format that is present but empty still leaves a filled record, with an empty format
    // string; only the code differs. An absent one returned earlier with a null format.
    return *format ? FILTER_RECORD_BUILT : FILTER_EMPTY_FORMAT;
}

// Checks each block against the pairs of its own record and stops at the first failure. No
// responses counts as success, and the security setting is not even loaded then.
int CPliRawBlockFilter::verify()
{
    if (responseCount() == 0)
        return TESS_OK;
    SecurityMaterial material;
    if (loadSecurityMaterial(material) != MATERIAL_OK)
        return TESS_PROTOCOL_FAILURE;
    uint32_t total = 0;
    CryptoSession session;
    for (size_t i = 0; i < responseCount(); ++i) {
        // Fresh lists for each block, because appendPairsOf adds to what is there and would mix in
        // the pairs of earlier blocks.
        PairList pairs;
        KeyValueList utf8;
        appendPairsOf(i, &pairs);
        if (!toUtf8(pairs, utf8))
            return TESS_CHECKSUM_MISMATCH;
        const cmdspec_t* r = responseAt(i);
        bool match = false;
        // Both conditions are needed: match starts false, so a check that returns SEC_OK without
        // confirming the block still counts as a mismatch.
        if (checkBlock(material, utf8, r->data, r->data_size, total, match) != SEC_OK || !match) {
            TESS_ERROR(TESS_CHECKSUM_MISMATCH, L"checksum of data block %u does not match.", static_cast<unsigned>(i));
            return TESS_CHECKSUM_MISMATCH;
        }
    }
    return TESS_OK;
}

}  // namespace tess
