// The eleven tess exports. Each builds one sequence, request and filter, runs them on the
// caller's thread and turns the result into the caller's records; no exception leaves here.
#include <windows.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "logging.h"
#include "operations.h"
#include "ormisec.h"
#include "questionnaire_cipher.h"
#include "request.h"
#include "response_filter.h"
#include "security_material.h"
#include "sequence.h"
#include "tessline.h"

namespace tess {
namespace {

// Turns the exported C calls into sequence runs. An export checks its arguments, picks a sequence
// that logs in or one that does not, runs a request through it with a filter, and lets the filter
// build the caller's record from the response. Deciphering a record is the exception, as it works
// on memory and the setting file without contacting the printer. Results are allocated with the C
// runtime, so callers must give them back through the free functions at the end. The exports that
// do real work run inside guarded(), which turns exceptions into result codes.
constexpr wchar_t kService[] = L"pli";
constexpr double kPliTimeLimitSeconds = 30.0;
constexpr uint32_t kPliHookIntervalMs = 1000;
constexpr size_t kKeyBufferBytes = 128;

// Exceptions must not cross the C interface, so each becomes a code; bad_alloc keeps its own so
// that callers can tell it apart.
template <typename Body>
int guarded(Body&& body)
{
    try {
        return body();
    } catch (const std::bad_alloc&) {
        TESS_ERROR(TESS_NO_MEMORY, L"out of memory.");
        return TESS_NO_MEMORY;
    } catch (...) {
        TESS_ERROR(TESS_FAILURE, L"unexpected failure.");
        return TESS_FAILURE;
    }
}

// The request type follows the sequence's text: a null or empty text gives a simple request, as it
// does for the capability queries.
std::unique_ptr<CRequest> makeRequest(const CSequence& seq, uint32_t operation, int step)
{
    if (seq.hasAuthText())
        return std::make_unique<CAuthRequest>(kService, operation, seq.jobDescription(), step);
    return std::make_unique<CSimpleRequest>(kService, operation, seq.jobDescription(), step);
}

// The capability exchange shared by the queries.
template <typename Filter>
int runCapabilityQuery(TessComConf* conf, Filter& filter)
{
    CSimpleSeq seq(nullptr);
    std::unique_ptr<CRequest> request = makeRequest(seq, OP_GET_CAPABILITY, STEP_START);
    return seq.run(*request, *conf, filter);
}

// Only differences between two results are meaningful, since the counter has no fixed starting
// point.
double secondsNow()
{
    LARGE_INTEGER counter, frequency;
    QueryPerformanceCounter(&counter);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

struct TimeLimit {
    double start;
    double limit;
};

// Returning 1 makes the hook ask the transport to abandon. At a limit of 30, exactly 30.0 seconds
// still goes on and 30.1 stops.
int PliStepCallback(const wchar_t*, int, void* userData)
{
    auto* limit = static_cast<TimeLimit*>(userData);
    if (!limit)
        return 0;
    double spent = secondsNow() - limit->start;
    if (spent > limit->limit) {
        TESS_ERROR(TESS_FAILURE, L"pliseq callback spending time:%f", spent);
        return 1;
    }
    TESS_DETAIL(0, L"pliseq callback");
    return 0;
}

// The 30-second limit of the usage-record and questionnaire jobs, checked by the progress hooks.
struct PliTimeLimit {
    // The clock starts when the object is created and is not reset by a retry, so all attempts
    // share the 30 seconds.
    TimeLimit limit{secondsNow(), kPliTimeLimitSeconds};
    // Points to the limit member of the same object, so the object must not be copied or moved,
    // and has to outlive run().
    StepCallbackRecord record{PliStepCallback, &limit, kPliHookIntervalMs};

    void attach(CSequence& seq)
    {
        seq.setStepRecord(SLOT_START_PROGRESS, &record);
        seq.setStepRecord(SLOT_BODY_PROGRESS, &record);
        seq.setStepRecord(SLOT_END, &record);
        // Added to the existing mode so that the pre-check bit stays. Without it the limit would
        // not be checked while the printer is silent.
        seq.setMode(seq.mode() | MODE_HOOKS_WITHOUT_RESPONSE);
        TESS_DETAIL(0, L"pliseq callback starttime = %f", limit.start);
    }
};

// Cuts at 255 bytes without splitting a UTF-8 sequence.
void copyHintHalf(char (&dest)[256], const std::string& text)
{
    size_t n = text.size() < 255 ? text.size() : 255;
    // text[n] is the first byte left out. If a two-byte character occupies bytes 254 and 255 of a
    // longer text, n goes from 255 to 254, where the lead byte ends the loop, and the whole
    // character is dropped.
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
        --n;
    memcpy(dest, text.data(), n);
    dest[n] = '\0';
}

// Gives the caller one zeroed block of n hints. No pairs is a success with a null array and a
// count of 0, and a text that cannot be converted frees the block and leaves both outputs that
// way.
int buildHints(const PairList* pairs, TessPLIHint** hints, int* count)
{
    *hints = nullptr;
    *count = 0;
    size_t n = pairs ? pairs->size() : 0;
    if (n == 0)
        return TESS_OK;
    auto* array = static_cast<TessPLIHint*>(calloc(n, sizeof(TessPLIHint)));
    if (!array)
        return TESS_NO_MEMORY;
    for (size_t i = 0; i < n; ++i) {
        std::string key, value;
        if (!toUtf8((*pairs)[i].first, key) || !toUtf8((*pairs)[i].second, value)) {
            free(array);
            return TESS_FAILURE;
        }
        copyHintHalf(array[i].key, key);
        copyHintHalf(array[i].value, value);
    }
    *hints = array;
    *count = static_cast<int>(n);
    return TESS_OK;
}

int mapRecordBuild(int rc)
{
    if (rc == FILTER_RECORD_BUILT)
        return TESS_OK;
    return rc == FILTER_NO_MEMORY ? TESS_NO_MEMORY : TESS_FAILURE;
}

// Fetches a usage record in the format asked for, then its hints. authText may be empty, which
// means no login, but not null.
int getPli(TessComConf* conf, const wchar_t* authText, const wchar_t* format, TessPLIRecord* record,
           TessPLIHint** hints, int* hintCount)
{
    if (!conf || !authText || !format || !*format || !record || !hints || !hintCount)
        return TESS_BAD_ARGUMENT;
    *record = TessPLIRecord{};
    *hints = nullptr;
    *hintCount = 0;
    // The request carries the format in lower case, however the caller wrote it.
    std::wstring lowered = lowerCase(format);
    std::unique_ptr<CSequence> seq;
    if (*authText)
        seq = std::make_unique<CJobAuthSeq>(authText);
    else
        seq = std::make_unique<CJobSeq>(authText);
    // Built as a body request; the sequence makes the start from a clone of it.
    std::unique_ptr<CRequest> request = makeRequest(*seq, OP_RESOURCE_RECEIVE, STEP_BODY);
    if (!request->addParam(L"ormi:format", lowered))
        return TESS_FAILURE;
    CPliRawBlockFilter filter;
    PliTimeLimit limit;
    limit.attach(*seq);
    int rc = seq->run(*request, *conf, filter);
    if (rc != TESS_OK)
        return rc;
    // A "CLEARTEXT=" password asks for the blocks as they came, without checksum verification.
    if (!wcsstr(authText, L"CLEARTEXT=")) {
        // Verified before the record is built, so a failed check leaves the caller's record empty.
        rc = filter.verify();
        if (rc != TESS_OK)
            return rc;
    }
    rc = mapRecordBuild(filter.buildResult(record));
    if (rc != TESS_OK)
        return rc;
    return buildHints(filter.pairs(), hints, hintCount);
}

int mapDecipherFailure(int rc)
{
    if (rc == SEC_MEMORY)
        return TESS_NO_MEMORY;
    return (rc == SEC_MISSING || rc == SEC_MALFORMED) ? TESS_PROTOCOL_FAILURE : TESS_FAILURE;
}

// Deciphers a fetched record into a new buffer owned by the caller. in and out must be different
// records, because out is cleared before in is read; out->format is left alone.
int unobfuscate(const TessPLIRecord* in, TessPLIRecord* out, const wchar_t* keyText, const TessPLIHint* hints,
                unsigned int count)
{
    if (!in || !out || !keyText || !hints || count == 0 || in->size < 0 || (in->size > 0 && !in->data))
        return TESS_BAD_ARGUMENT;
    out->data = nullptr;
    out->size = 0;
    std::string key;
    // The UTF-8 key must be at most 127 bytes long; a longer one is refused, not cut.
    if (!toUtf8(keyText, key) || key.size() >= kKeyBufferBytes) {
        wipe(key);
        return TESS_FAILURE;
    }
    KeyValueList list;
    // The 256 limit keeps the read inside the hint's array even when the caller's text has no
    // terminator.
    for (unsigned int i = 0; i < count; ++i)
        list.emplace_back(std::string(hints[i].key, strnlen(hints[i].key, 256)),
                          std::string(hints[i].value, strnlen(hints[i].value, 256)));
    // One byte more than the input, so an empty record still asks malloc for a non-zero size.
    size_t capacity = static_cast<size_t>(in->size) + 1;
    auto* plain = static_cast<uint8_t*>(malloc(capacity));
    if (!plain) {
        wipe(key);
        return TESS_NO_MEMORY;
    }
    SecurityMaterial material;
    int rc = SEC_MISSING;
    size_t reported = 0;
    if (loadSecurityMaterial(material) == MATERIAL_OK)
        rc = decipherRecord(material, static_cast<const uint8_t*>(in->data), static_cast<size_t>(in->size), key, list,
                            plain, capacity, reported);
    wipe(key);
    if (rc != SEC_OK) {
        // A failed run may have left part of the plain text in the buffer, so it is wiped before
        // it is freed.
        wipe(plain, capacity);
        free(plain);
        TESS_ERROR(rc, L"failed to decipher the usage record.");
        return mapDecipherFailure(rc);
    }
    out->data = plain;
    out->size = static_cast<int>(reported);
    return TESS_OK;
}

// Sends the caller's data with bodies prepared by EncryptQuestionnaireData, with or without a
// login. data->format is required and is sent as given, without lower-casing.
int sendQuestionnaire(TessComConf* conf, const wchar_t* authText, const TessPLIRecord* data)
{
    if (!conf || !authText || !data || !data->format || data->size < 0 || (data->size > 0 && !data->data))
        return TESS_BAD_ARGUMENT;
    std::unique_ptr<CSequence> seq;
    if (*authText)
        seq = std::make_unique<CJobAuthWithEncryptSeq>(authText);
    else
        seq = std::make_unique<CJobWithEncryptSeq>(authText);
    CPliSendQuestionnaireRequest request(kService, OP_RESOURCE_SEND, seq->jobDescription(), STEP_BODY, data);
    // The same text serves as login text and as base key; the sequence keeps only the pointer,
    // which holds because run() ends before this function returns.
    seq->setBodyCallback(EncryptQuestionnaireData, authText);
    if (!request.addParam(L"ormi:format", data->format))
        return TESS_FAILURE;
    PliTimeLimit limit;
    limit.attach(*seq);
    CResponseFilter filter;
    return seq->run(request, *conf, filter);
}

}  // namespace
}  // namespace tess

using namespace tess;

extern "C" {

int __cdecl tessQueryPLIType(TessComConf* conf, TessPLIType* type)
{
    return guarded([&]() -> int {
        if (!conf || !type)
            return TESS_BAD_ARGUMENT;
        *type = TessPLIType{};
        CPliSupportFilter filter;
        int rc = runCapabilityQuery(conf, filter);
        return rc != TESS_OK ? rc : filter.buildResult(type);
    });
}

// buffer and length are not checked here; they go unchanged to the filter, and only after the
// query has succeeded.
int __cdecl tessQueryEncryptType(TessComConf* conf, wchar_t* buffer, unsigned int* length)
{
    return guarded([&]() -> int {
        if (!conf)
            return TESS_BAD_ARGUMENT;
        CPliEncryptTypeFilter filter;
        int rc = runCapabilityQuery(conf, filter);
        return rc != TESS_OK ? rc : filter.buildResult(buffer, length);
    });
}

int __cdecl tessQueryAuthType(TessComConf* conf, wchar_t* buffer, unsigned int* length)
{
    return guarded([&]() -> int {
        if (!conf)
            return TESS_BAD_ARGUMENT;
        CPliServiceFilter filter;
        int rc = runCapabilityQuery(conf, filter);
        return rc != TESS_OK ? rc : filter.buildResult(L"vbr:auth_type", buffer, length);
    });
}

int __cdecl tessPliGetCapabilities(TessComConf* conf, TessPliCapabilities* caps)
{
    return guarded([&]() -> int {
        if (!conf)
            return TESS_BAD_ARGUMENT;
        // A null caps is accepted: the printer is still queried, and the filter gets the null
        // pointer.
        if (caps)
            *caps = TessPliCapabilities{};
        CPLICapabilitiesFilter filter;
        int rc = runCapabilityQuery(conf, filter);
        return rc != TESS_OK ? rc : filter.buildResult(caps);
    });
}

int __cdecl tessGetPLI(TessComConf* conf, const wchar_t* authText, const wchar_t* format, TessPLIRecord* record,
                       TessPLIHint** hints, int* hintCount)
{
    return guarded([&] { return getPli(conf, authText, format, record, hints, hintCount); });
}

int __cdecl tessPLIUnobfuscate(const TessPLIRecord* in, TessPLIRecord* out, const wchar_t* keyText,
                               const TessPLIHint* hints, unsigned int count)
{
    return guarded([&] { return unobfuscate(in, out, keyText, hints, count); });
}

int __cdecl tessPliSendQuestionnaireData(TessComConf* conf, const wchar_t* authText, const TessPLIRecord* data)
{
    return guarded([&] { return sendQuestionnaire(conf, authText, data); });
}

// Frees what the record holds, not the record itself, which belongs to the caller. The pointers
// are reset, so a second call does nothing harmful.
void __cdecl tessPLIFreeRecord(TessPLIRecord* record)
{
    if (!record)
        return;
    free(record->data);
    free(record->format);
    record->data = nullptr;
    record->format = nullptr;
    record->size = 0;
}

void __cdecl tessPLIFreeHint(TessPLIHint* hints)
{
    // One call is enough for the whole array, since keys and values lie inside its single block.
    free(hints);
}

int __cdecl tessFreePLIType(TessPLIType* type)
{
    freeFormatList(type);
    return TESS_OK;
}

int __cdecl tessPliFreeCapabilities(TessPliCapabilities* caps)
{
    if (!caps)
        return TESS_OK;
    // A text member added to the capabilities must be listed here too, or its memory is never
    // released.
    wchar_t** texts[] = {&caps->auth_type, &caps->encryption_type, &caps->questionnaire_record_type,
                         &caps->questionnaire_type, &caps->agreement_type};
    for (wchar_t** text : texts) {
        free(*text);
        *text = nullptr;
    }
    freeFormatList(&caps->support_data_format);
    return TESS_OK;
}

}  // extern "C"
