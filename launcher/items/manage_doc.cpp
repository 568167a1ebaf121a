// Reading of the manage document. Records are tried in two passes: first for an exact fit of the
// operating system, then for the newest record written for an older or equal one.
#include "manage_doc.h"

#include <cwchar>
#include <climits>
#include <map>
#include <string>

#include "variables.h"

namespace {

// Reads a manage document down to one download address, size and capacity. LoadManageInfFile swaps
// the global holder, makes a SystemFilter from the script variables and calls ParseManageInf,
// which asks ParseRecordSet for a record id, fetches that record again by the id and copies its
// download into the result. The two passes of ParseRecordSet differ just in their cover_os test,
// and both tests go through MatchCoverOs. The holder keeps the document until FreeManageHolder or
// the next load.
ManageHolder* g_manageHolder = nullptr;

// One owned CountedString.
class Text {
public:
    Text() = default;
    ~Text() { FreeCountedString(text_); }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    // Hands out the slot for a call that stores a new text there. The text held before is freed
    // first, so one Text can be filled repeatedly.
    CountedString** put()
    {
        FreeCountedString(text_);
        text_ = nullptr;
        return &text_;
    }
    const wchar_t* c_str() const { return text_ && text_->buffer ? text_->buffer : L""; }
    explicit operator bool() const { return text_ != nullptr; }

private:
    CountedString* text_ = nullptr;
};

// The capacity includes the terminator and must be at least 1. wcsncpy writes no terminator when
// the text fills the room, so the last character is set by hand: with capacity 10, a text of 12
// characters keeps its first 9.
void CopyBounded(wchar_t* destination, size_t capacity, const std::wstring& text)
{
    wcsncpy(destination, text.c_str(), capacity - 1);
    destination[capacity - 1] = L'\0';
}

// "major.minor" within the field's room; a value that does not fit is cut.
void JoinVersion(wchar_t* destination, size_t capacity, const std::wstring& major, const std::wstring& minor)
{
    CopyBounded(destination, capacity, major + L"." + minor);
}

bool ReadText(CXmlDom& document, IXMLDOMNode* node, const wchar_t* tag, Text& text)
{
    return GetXmlElementText(document, node, tag, text.put()) == 1;
}

bool Equal(const wchar_t* a, const wchar_t* b)
{
    return lstrcmpW(a, b) == 0;
}

// The three texts of one "cover_os"; false when one of them is missing.
struct CoverOs {
    Text arch, osVersion, lower;
};

bool ReadCoverOs(CXmlDom& document, IXMLDOMNode* coverOs, CoverOs& entry)
{
    return ReadText(document, coverOs, L"arch", entry.arch) && ReadText(document, coverOs, L"os_ver", entry.osVersion) &&
           ReadText(document, coverOs, L"lower", entry.lower);
}

// Walks the record's "cover_os" entries with the pass's test; an entry that lacks a text ends the
// walk without a match.
template <typename Fits>
int MatchCoverOs(CXmlDom& document, IXMLDOMNode* record, Fits fits)
{
    XmlNode set;
    XmlNodeList entries;
    if (document.GetChild(record, L"cover_os_set", nullptr, nullptr, set) != 0 || !set ||
        document.SelectChildren(set.get(), L"cover_os", nullptr, nullptr, entries) != 0)
        return 1;
    for (const XmlNode& node : entries) {
        CoverOs entry;
        if (!ReadCoverOs(document, node.get(), entry))
            return 1;
        if (fits(entry))
            return 0;
    }
    return 1;
}

// The "model" elements of a record, or false when the record or a step down to them is missing.
bool RecordModels(CXmlDom& document, IXMLDOMNode* recordSet, DWORD id, XmlNode& record, XmlNodeList& models)
{
    const std::wstring idText = std::to_wstring(id);
    XmlNode targetSet, target, modelSet;
    // Each step uses the node found by the one before, so the chain must keep this order: it stops
    // at the first failure and no later step runs on an empty node.
    return document.GetChild(recordSet, L"record", L"id", idText.c_str(), record) == 0 &&
           document.GetChild(record.get(), L"target_set", nullptr, nullptr, targetSet) == 0 &&
           document.GetChild(targetSet.get(), L"target", nullptr, nullptr, target) == 0 &&
           document.GetChild(target.get(), L"model_set", nullptr, nullptr, modelSet) == 0 &&
           document.SelectChildren(modelSet.get(), L"model", nullptr, nullptr, models) == 0;
}

// Drops the fraction: "12.9" gives 12, and text that is no number gives 0. The limits are tested
// before the cast because converting a double outside the range of LONG is undefined; "3000000000"
// gives LONG_MAX.
LONG TruncatedCapacity(const wchar_t* text)
{
    const double value = _wtof(text);
    if (value >= static_cast<double>(LONG_MAX))
        return LONG_MAX;
    if (value <= static_cast<double>(LONG_MIN))
        return LONG_MIN;
    return static_cast<LONG>(value);
}

}  // namespace

SystemFilter BuildSystemFilter(KV4VARMACRO& variables)
{
    SystemFilter filter{};
    CopyBounded(filter.model, _countof(filter.model), variables.GetString(L"DEVICEID"));
    JoinVersion(filter.osVersion, _countof(filter.osVersion), variables.GetString(L"OS_MAJOR"),
                variables.GetString(L"OS_MINOR"));
    JoinVersion(filter.spVersion, _countof(filter.spVersion), variables.GetString(L"SP_MAJOR"),
                variables.GetString(L"SP_MINOR"));
    CopyBounded(filter.architecture, _countof(filter.architecture),
                variables.GetString(L"ARCHITECTURE") == L"x86" ? L"0" : L"1");
    return filter;
}

ManageHolder* GetManageHolder()
{
    return g_manageHolder;
}

void FreeManageHolder()
{
    if (!g_manageHolder)
        return;
    DeleteXmlDocument(g_manageHolder->document);
    delete g_manageHolder;
    g_manageHolder = nullptr;
}

bool LoadManageInfFile(KV4VARMACRO& variables, const wchar_t* path, ManageResult& result)
{
    if (!path || wcslen(path) >= kXmlPathChars)
        return false;
    // The path is tested first, so an unusable one leaves the holder as it was. From here on the
    // earlier document is gone even if the new load fails, and pointers taken from GetManageHolder
    // no longer hold.
    FreeManageHolder();
    g_manageHolder = new ManageHolder{nullptr};
    if (LoadXmlDocument(path, g_manageHolder->document) != 0 || !g_manageHolder->document)
        return false;
    const SystemFilter filter = BuildSystemFilter(variables);
    return ParseManageInf(*g_manageHolder->document, filter, result) == 0;
}

DWORD ParseManageInf(CXmlDom& document, const SystemFilter& filter, ManageResult& result)
{
    XmlNode root;
    if (!document.IsLoaded() || document.GetRoot(root) != 0 || !root)
        return kManageNoDocument;
    if (!CXmlDom::CheckRootName(root.get(), L"manage_inf"))
        return kManageNotFitting;
    XmlNode recordSet;
    if (document.GetChild(root.get(), L"record_set", nullptr, nullptr, recordSet) != 0 || !recordSet)
        return kManageNoRecord;
    com::Bstr numText;
    // A missing num, or one that is not a number, gives 0. ParseRecordSet then tries no record and
    // the answer is kManageNotFitting.
    const DWORD count = CXmlDom::GetAttribute(recordSet.get(), L"num", numText) == 0 && numText.get()
                            ? wcstoul(numText.get(), nullptr, 10)
                            : 0;
    const DWORD chosen = ParseRecordSet(document, filter, recordSet.get(), count);
    if (chosen == kNoRecordChosen)
        return kManageNotFitting;
    XmlNode record, downloadSet;
    if (document.GetChild(recordSet.get(), L"record", L"id", std::to_wstring(chosen).c_str(), record) != 0)
        return kManageNoRecord;
    if (document.FindElement(record.get(), L"download_set", nullptr, nullptr, downloadSet) != 0 || !downloadSet)
        return kManageNotFitting;
    DownloadEntry* entry = ParseDownloadSet(document, downloadSet.get());
    if (!entry)
        return 0;
    DWORD status = 0;
    // The list is in ascending priority, so its first entry is the address with the lowest
    // priority number. Without one, result.url stays as the caller set it while size and capacity
    // are still written.
    if (entry->urls.first && entry->urls.first->text) {
        const wchar_t* url = entry->urls.first->text->buffer;
        if (wcslen(url) >= kManageUrlChars)
            status = kManageUrlTooLong;  // a cut address would fetch something else
        else
            wcscpy(result.url, url);
    }
    // Size and capacity are held back when the address was refused, so that error leaves the
    // caller's result unchanged.
    if (status == 0) {
        result.size = entry->size;
        result.capacity = entry->capacity;
    }
    FreeDownloadEntry(entry);
    return status;
}

DWORD ParseRecordSet(CXmlDom& document, const SystemFilter& filter, IXMLDOMNode* recordSet, DWORD count)
{
    // The first pass goes through the records before the second begins, so an exact fit with id 5
    // wins over an older-system fit with id 0. Within a pass the lowest fitting id wins.
    for (int pass = 0; pass < 2; ++pass) {
        for (DWORD id = 0; id < count; ++id) {
            XmlNode record;
            XmlNodeList models;
            // Ids must run from 0 to count - 1 without a gap: a record that cannot be reached ends
            // the whole search, not just this pass, whereas one for another model is merely
            // skipped.
            if (!RecordModels(document, recordSet, id, record, models))
                return kNoRecordChosen;
            if (!IsTargetModel(models, filter.model))
                continue;
            const int fit = pass == 0 ? MatchCoverOsSet(document, record.get(), filter)
                                      : MatchCoverOsLower(document, record.get(), filter);
            if (fit == 0)
                return id;
        }
    }
    return kNoRecordChosen;
}

// A record names its devices one by one or with the text "all", which fits whatever the model is.
// The text is freed before the answer is given, hence the separate match flag.
bool IsTargetModel(const XmlNodeList& models, const wchar_t* model)
{
    for (const XmlNode& node : models) {
        CountedString* text = CXmlDom::GetText(node.get());
        const bool match = text && (Equal(text->buffer, model) || Equal(text->buffer, L"all"));
        FreeCountedString(text);
        if (match)
            return true;
    }
    return false;
}

// Architecture and version must agree as text; lower is a minimum service pack, compared as a
// number. With system "6.1" and service pack "1.0", an entry "6.1" with lower "1.0" fits and one
// with lower "2.0" does not.
int MatchCoverOsSet(CXmlDom& document, IXMLDOMNode* record, const SystemFilter& filter)
{
    return MatchCoverOs(document, record, [&filter](const CoverOs& entry) {
        return Equal(entry.arch.c_str(), filter.architecture) && Equal(entry.osVersion.c_str(), filter.osVersion) &&
               _wtof(filter.spVersion) >= _wtof(entry.lower.c_str());
    });
}

int MatchCoverOsLower(CXmlDom& document, IXMLDOMNode* record, const SystemFilter& filter)
{
    return MatchCoverOs(document, record, [&filter](const CoverOs& entry) {
        if (!Equal(entry.arch.c_str(), filter.architecture))
            return false;
        const double written = _wtof(entry.osVersion.c_str()), running = _wtof(filter.osVersion);
        // A system newer than the entry's fits whatever its service pack; lower counts only for
        // equal versions. The comparison is numeric because as text "10.0" would sort before
        // "6.1".
        if (written < running)
            return true;
        return written == running && _wtof(entry.lower.c_str()) <= _wtof(filter.spVersion);
    });
}

DownloadEntry* ParseDownloadSet(CXmlDom& document, IXMLDOMNode* downloadSet)
{
    // GPTR zeroes the memory, so the list starts empty, a missing size or capacity reads as 0, and
    // FreeDownloadEntry can be called at any point from here.
    auto* entry = static_cast<DownloadEntry*>(GlobalAlloc(GPTR, sizeof(DownloadEntry)));
    if (!entry)
        return nullptr;
    XmlNode download;
    if (document.FindElement(downloadSet, L"download", L"id", L"full", download) != 0 || !download) {
        FreeDownloadEntry(entry);
        return nullptr;
    }
    std::map<DWORD, std::wstring> byPriority;
    document.CollectByPriority(download.get(), L"url", L"priority", byPriority);
    for (const auto& url : byPriority)
        if (!url.second.empty())
            AppendListText(url.second.c_str(), &entry->urls);
    Text size, capacity;
    if (ReadText(document, download.get(), L"size", size))
        entry->size = static_cast<LONGLONG>(wcstol(size.c_str(), nullptr, 10));
    if (ReadText(document, download.get(), L"capacity", capacity))
        entry->capacity = TruncatedCapacity(capacity.c_str());
    return entry;
}

void FreeDownloadEntry(DownloadEntry* entry)
{
    if (!entry)
        return;
    FreeCountedStringList(&entry->urls);
    GlobalFree(entry);
}
