// Transport entry points and test-control exports of the stand-in transport.
#include "qalvo_norrow.h"

#include <windows.h>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "sim_printer.h"

namespace {

// The one state behind all exports, guarded by lock. outstanding counts response lists handed out
// and not yet freed, openHandles the handles not yet terminated; tests can read both to find
// leaks.
struct Transport {
    std::mutex lock;
    sim::Printer printer;
    long outstanding = 0;
    long openHandles = 0;
    std::wstring lastAddress;
    unsigned lastType = 0;
};

// Built on first use, which is during DllMain's process attach, and shared by all threads from
// then on.
Transport& transport()
{
    static Transport t;
    return t;
}

HMODULE g_module = nullptr;

// Returns the folder without a trailing slash, or empty when the path was cut off. While g_module
// is null, Windows would report the executable's path instead, so DllMain must set it first.
std::wstring moduleFolder()
{
    wchar_t buf[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameW(g_module, buf, MAX_PATH + 1);
    std::wstring path = (n == 0 || n > MAX_PATH) ? std::wstring() : std::wstring(buf);
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

void loadConfiguredSettings(sim::Printer& printer)
{
    wchar_t path[MAX_PATH + 1] = {};
    DWORD n = GetEnvironmentVariableW(L"QALVO_NORROW_SIM", path, MAX_PATH + 1);
    // A usable variable decides alone: the file beside the DLL is not tried afterwards, whatever
    // loadSettings returns. A value too long for the buffer gives n above MAX_PATH and counts as
    // unset.
    if (n > 0 && n <= MAX_PATH) {
        printer.loadSettings(path);
        return;
    }
    std::wstring beside = moduleFolder() + L"\\QalvoNorrowSim.ini";
    if (GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES)
        printer.loadSettings(beside);
}

wchar_t* copyText(const std::wstring& text)
{
    auto* copy = static_cast<wchar_t*>(calloc(text.size() + 1, sizeof(wchar_t)));
    if (copy)
        memcpy(copy, text.c_str(), text.size() * sizeof(wchar_t));
    return copy;
}

// Expects a zeroed param, because a source without children leaves children and child_count
// untouched. Nested children are copied by recursion into a zeroed array of their own.
void fillParam(const sim::Param& source, cmdparam_t& param)
{
    param.name = copyText(source.name);
    param.value = copyText(source.value);
    if (source.children.empty())
        return;
    param.children = static_cast<cmdparam_t*>(calloc(source.children.size(), sizeof(cmdparam_t)));
    param.child_count = static_cast<uint32_t>(source.children.size());
    for (size_t i = 0; i < source.children.size(); ++i)
        fillParam(source.children[i], param.children[i]);
}

// Frees each element's texts and nested lists first, and the array that holds the elements last. A
// null list ends the recursion, which is how leaves and unset attributes are handled.
void freeParams(cmdparam_t* params, uint32_t count)
{
    if (!params)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        free(params[i].name);
        free(params[i].value);
        freeParams(params[i].children, params[i].child_count);
        freeParams(params[i].attributes, params[i].attribute_count);
    }
    free(params);
}

// The counterpart of toRecords: whatever that allocates for a record must be freed here.
void freeRecords(cmdspec_t* records, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        freeParams(records[i].params, records[i].param_count);
        free(const_cast<uint8_t*>(records[i].data));
    }
    free(records);
}

cmdspec_t* toRecords(const std::vector<sim::Response>& responses, const cmdspec_t& command)
{
    auto* records = static_cast<cmdspec_t*>(calloc(responses.size(), sizeof(cmdspec_t)));
    for (size_t i = 0; i < responses.size(); ++i) {
        cmdspec_t& r = records[i];
        // Each record repeats the service and operation of the command it answers.
        wcsncpy(r.service, command.service, 255);
        wcsncpy(r.operation, command.operation, 255);
        r.param_count = static_cast<uint32_t>(responses[i].params.size());
        // Room for at least one element is allocated, so a response without parameters has
        // param_count 0 but still its own array.
        r.params = static_cast<cmdparam_t*>(calloc(r.param_count ? r.param_count : 1, sizeof(cmdparam_t)));
        for (size_t p = 0; p < responses[i].params.size(); ++p)
            fillParam(responses[i].params[p], r.params[p]);
        // An empty body leaves data null and data_size 0 from calloc.
        if (!responses[i].data.empty()) {
            auto* data = static_cast<uint8_t*>(malloc(responses[i].data.size()));
            memcpy(data, responses[i].data.data(), responses[i].data.size());
            r.data = data;
            r.data_size = static_cast<uint32_t>(responses[i].data.size());
        }
    }
    return records;
}

// Data-size hooks see every response; the sleeping progress hooks run only when asked for.
int runHooks(const StepHook* hooks, uint32_t count, const cmdspec_t* records, uint32_t recordCount, bool allHooks)
{
    // With a null hooks pointer the loop does not run and the result is 0. Otherwise hooks run in
    // order, and the first non-zero return stops the rest.
    for (uint32_t h = 0; hooks && h < count; ++h) {
        if (!hooks[h].fn)
            continue;
        // With three responses, a hook of kind 1 runs three times, once per record; a hook of
        // another kind runs once, on the first record.
        if (hooks[h].kind == 1) {
            for (uint32_t r = 0; r < recordCount; ++r) {
                if (int rc = hooks[h].fn(&records[r], hooks[h].context, hooks[h].record))
                    return rc;
            }
        } else if (allHooks) {
            if (int rc = hooks[h].fn(recordCount ? &records[0] : nullptr, hooks[h].context, hooks[h].record))
                return rc;
        }
    }
    return 0;
}

// SendCommand returns this when a hook stops it, in place of the hook's own code.
constexpr int kAbandoned = 5;

}  // namespace

extern "C" {

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        // The module handle must be stored before moduleFolder is called for the DLL folder and
        // the settings. No lock is taken, as exports are not yet in use during attach.
        g_module = instance;
        transport().printer.setDllFolder(moduleFolder());
        loadConfiguredSettings(transport().printer);
    }
    return TRUE;
}

void* __cdecl Initialize(const ResolvedAddress* address, uint32_t, const wchar_t*, const wchar_t*)
{
    if (!address)
        return nullptr;
    Transport& t = transport();
    std::lock_guard<std::mutex> guard(t.lock);
    t.lastAddress = address->address;
    t.lastType = address->type;
    ++t.openHandles;
    // The handle is just a distinct non-null token; its value is not read, and Terminate deletes
    // it.
    return new int(1);
}

int __cdecl SendCommand(const ResolvedAddress* address, const uint32_t*, const uint32_t* flagsPair,
                        const cmdspec_t* command, const NamespacePair* namespaces, uint32_t namespaceCount,
                        cmdspec_t** responses, uint32_t* responseCount, uint32_t* responseExpected, void* handle,
                        const StepHook* hooks, uint32_t hookCount)
{
    // Exactly one namespace is accepted. A call refused here leaves the output parameters as they
    // were.
    if (!address || !command || !responses || !responseCount || !handle || !namespaces || namespaceCount != 1)
        return 1;
    *responses = nullptr;
    *responseCount = 0;
    Transport& t = transport();
    std::vector<sim::Response> answer;
    uint32_t expected = 1;
    bool allHooks = false;
    unsigned delay = 0;
    {
        std::lock_guard<std::mutex> guard(t.lock);
        // The delay is read under the lock but slept outside it, so other threads can still use
        // the exports while this one waits.
        delay = t.printer.answerDelayMs();
    }
    if (delay)
        Sleep(delay);
    {
        std::lock_guard<std::mutex> guard(t.lock);
        int rc = t.printer.handle(*command, flagsPair ? flagsPair[0] : 0, answer, expected);
        allHooks = t.printer.hooksEnabled();
        if (responseExpected)
            *responseExpected = expected;
        // An error, or success without any response, ends here with a null list and count 0.
        // outstanding is not raised, so the caller has nothing to free.
        if (rc != 0 || answer.empty())
            return rc;
    }
    // From here the lock is released: a hook may take long or call an export, and the mutex is not
    // recursive, so holding it would block that call forever.
    cmdspec_t* records = toRecords(answer, *command);
    uint32_t count = static_cast<uint32_t>(answer.size());
    if (runHooks(hooks, hookCount, records, count, allHooks)) {
        // freeRecords is used rather than freeCommandResponse, because these records were not yet
        // added to outstanding.
        freeRecords(records, count);
        return kAbandoned;
    }
    std::lock_guard<std::mutex> guard(t.lock);
    // Counted only now that the list passes to the caller, who must return it through
    // freeCommandResponse.
    ++t.outstanding;
    *responses = records;
    *responseCount = count;
    return 0;
}

void __cdecl Terminate(void* handle)
{
    if (!handle)
        return;
    // The handle must come from Initialize and be passed only once, since it is deleted here; null
    // is ignored.
    delete static_cast<int*>(handle);
    Transport& t = transport();
    std::lock_guard<std::mutex> guard(t.lock);
    --t.openHandles;
}

void __cdecl freeCommandResponse(cmdspec_t* responses, uint32_t count)
{
    if (!responses)
        return;
    // The count must be the one SendCommand gave, because it decides how many records have their
    // contents freed.
    freeRecords(responses, count);
    Transport& t = transport();
    std::lock_guard<std::mutex> guard(t.lock);
    --t.outstanding;
}

void __cdecl simReset(void)
{
    Transport& t = transport();
    std::lock_guard<std::mutex> guard(t.lock);
    // Only the printer is reset. The two leak counters and the last address and type keep their
    // values.
    t.printer.reset();
}

int __cdecl simSet(const wchar_t* key, const wchar_t* value)
{
    if (!key || !value)
        return 0;
    Transport& t = transport();
    std::lock_guard<std::mutex> guard(t.lock);
    // A refused setting returns 0, the same as a null key or value.
    return t.printer.set(key, value) ? 1 : 0;
}

int __cdecl simLoadSettings(const wchar_t* path)
{
    if (!path)
        return 0;
    Transport& t = transport();
    std::lock_guard<std::mutex> guard(t.lock);
    return t.printer.loadSettings(path) ? 1 : 0;
}

int __cdecl simCommandCount(void)
{
    Transport& t = transport();
    std::lock_guard<std::mutex> guard(t.lock);
    return static_cast<int>(t.printer.commandCount());
}

int __cdecl simCommandAt(int index, wchar_t* buffer, unsigned int capacity)
{
    Transport& t = transport();
    std::lock_guard<std::mutex> guard(t.lock);
    // 0 means no such command; an existing one returns at least 1, because the terminator is
    // counted.
    if (index < 0 || static_cast<size_t>(index) >= t.printer.commandCount())
        return 0;
    const std::wstring& line = t.printer.commandAt(static_cast<size_t>(index));
    // Copies the whole line or nothing. "abc" returns 4 and needs a capacity of 4, so a call with
    // a null buffer tells the size to allocate.
    if (buffer && capacity > line.size())
        memcpy(buffer, line.c_str(), (line.size() + 1) * sizeof(wchar_t));
    return static_cast<int>(line.size() + 1);
}

int __cdecl simOutstandingResponses(void)
{
    Transport& t = transport();
    std::lock_guard<std::mutex> guard(t.lock);
    return static_cast<int>(t.outstanding);
}

int __cdecl simOpenHandles(void)
{
    Transport& t = transport();
    std::lock_guard<std::mutex> guard(t.lock);
    return static_cast<int>(t.openHandles);
}

int __cdecl simLastQuestionnaire(void* buffer, unsigned int capacity)
{
    Transport& t = transport();
    std::lock_guard<std::mutex> guard(t.lock);
    const std::vector<uint8_t>* body = t.printer.lastQuestionnaire();
    // -1 means there is no questionnaire, which keeps it apart from an empty one, whose size is 0.
    if (!body)
        return -1;
    // The capacity is in bytes and no terminator is added; a buffer that is too small stays
    // untouched while the full size is still returned.
    if (buffer && capacity >= body->size() && !body->empty())
        memcpy(buffer, body->data(), body->size());
    return static_cast<int>(body->size());
}

int __cdecl simLastAddress(wchar_t* buffer, unsigned int capacity)
{
    Transport& t = transport();
    std::lock_guard<std::mutex> guard(t.lock);
    // The return value is the address type, not a length, so it does not show whether the text
    // fitted. A buffer that is too short is left as it was.
    if (buffer && capacity > t.lastAddress.size())
        memcpy(buffer, t.lastAddress.c_str(), (t.lastAddress.size() + 1) * sizeof(wchar_t));
    return static_cast<int>(t.lastType);
}

}  // extern "C"
