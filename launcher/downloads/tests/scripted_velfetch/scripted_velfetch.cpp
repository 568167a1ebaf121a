// A download library that plays a script instead of downloading, for the engine's edge cases that a
// real transfer cannot show (counts beyond 4 GiB, a state that cannot be read, a library that fails
// to start). The script is the environment variable SCRIPTED_VELFETCH:
//   "initfail"            DLAPI_Initialize fails
//   "readfail"            every DLAPI_GetDownloadState fails
//   "wildentries"         the state record says transferring and points to entries at an address
//                         that is not memory
//   "S:B,S:B,..."         the states (decimal) and byte counts that successive reads report; the
//                         last one repeats
// Calls are appended to the file named by SCRIPTED_VELFETCH_TRACE, one name per line.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Step {
    DWORD state;
    ULONGLONG bytes;
};

HWND g_window = nullptr;
UINT g_message = 0;
size_t g_read = 0;
HANDLE const kJob = reinterpret_cast<HANDLE>(0x4242);

std::string Script()
{
    char text[1024] = {};
    GetEnvironmentVariableA("SCRIPTED_VELFETCH", text, sizeof(text) - 1);
    return text;
}

std::vector<Step> Steps()
{
    std::vector<Step> steps;
    const std::string script = Script();
    size_t at = 0;
    while (at < script.size()) {
        size_t end = script.find(',', at);
        if (end == std::string::npos)
            end = script.size();
        const std::string part = script.substr(at, end - at);
        const size_t colon = part.find(':');
        if (colon != std::string::npos)
            steps.push_back({static_cast<DWORD>(strtoul(part.c_str(), nullptr, 10)),
                             strtoull(part.c_str() + colon + 1, nullptr, 10)});
        at = end + 1;
    }
    return steps;
}

LONG Trace(const char* call, LONG result = 0)
{
    char path[MAX_PATH] = {};
    if (GetEnvironmentVariableA("SCRIPTED_VELFETCH_TRACE", path, MAX_PATH) == 0)
        return result;
    if (FILE* file = fopen(path, "ab")) {
        fprintf(file, "%s\n", call);
        fclose(file);
    }
    return result;
}

}  // namespace

extern "C" {

LONG WINAPI DLAPI_Initialize()
{
    return Trace("Initialize", Script() == "initfail" ? -1 : 0);
}

LONG WINAPI DLAPI_Uninitialize()
{
    return Trace("Uninitialize");
}

LONG WINAPI DLAPI_CreateJob(const wchar_t*, HANDLE* job)
{
    *job = kJob;
    g_read = 0;
    return Trace("CreateJob");
}

LONG WINAPI DLAPI_RegisterNotifyWnd(HANDLE, HWND window, UINT message, DWORD)
{
    g_window = window;
    g_message = message;
    return Trace("RegisterNotifyWnd");
}

LONG WINAPI DLAPI_SetNotifyFlags(HANDLE, DWORD) { return Trace("SetNotifyFlags"); }
LONG WINAPI DLAPI_SetPriority(HANDLE, DWORD) { return Trace("SetPriority"); }
LONG WINAPI DLAPI_GetPriority(HANDLE, DWORD*) { return Trace("GetPriority"); }
LONG WINAPI DLAPI_SetCredentials(HANDLE, const void*) { return Trace("SetCredentials"); }
LONG WINAPI DLAPI_AddFileSet(HANDLE, DWORD, const void*) { return Trace("AddFileSet"); }

LONG WINAPI DLAPI_StartJob(HANDLE)
{
    PostMessageW(g_window, g_message, 0, 0);
    return Trace("StartJob");
}

LONG WINAPI DLAPI_GetDownloadState(HANDLE, void* buffer, DWORD* size)
{
    constexpr DWORD kNeeded = 48 + 24;
    if (Script() == "readfail")
        return Trace("GetDownloadState", static_cast<LONG>(0x80004005));
    if (!buffer || *size < kNeeded) {
        *size = kNeeded;
        return static_cast<LONG>(0x8007000E);
    }
    const std::vector<Step> steps = Steps();
    const Step step = steps.empty() ? Step{1, 0} : steps[g_read < steps.size() ? g_read : steps.size() - 1];
    ++g_read;
    BYTE* record = static_cast<BYTE*>(buffer);
    memset(record, 0, kNeeded);
    memcpy(record + 4, &step.state, 4);
    const LONG count = 1;
    memcpy(record + 40, &count, 4);
    BYTE* files = record + 48;
    if (Script() == "wildentries") {
        const DWORD transferring = 2;
        memcpy(record + 4, &transferring, 4);
        files = reinterpret_cast<BYTE*>(0x10);
    }
    memcpy(record + 44, &files, sizeof(files));
    if (files == record + 48)
        memcpy(files + 8, &step.bytes, 8);
    PostMessageW(g_window, g_message, 0, 0);  // keeps the caller reading
    return Trace("GetDownloadState");
}

LONG WINAPI DLAPI_FinishJob(HANDLE) { return Trace("FinishJob"); }
LONG WINAPI DLAPI_Cancel(HANDLE) { return Trace("Cancel"); }
LONG WINAPI DLAPI_DeleteJob(HANDLE) { return Trace("DeleteJob"); }
LONG WINAPI DLAPI_DeleteAllJobs() { return Trace("DeleteAllJobs"); }

}  // extern "C"
