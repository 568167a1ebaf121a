// Stand-in of the maker's download library "Velfetch.DLL": the fifteen DLAPI_ entry points over
// real HTTP and HTTPS transfers through WinINet (the system's proxy settings, proxy and server
// logins, continuation of partial files, cancel, notifications by message).
//
// Job handles are numbers handed out once; a handle that was deleted is never valid again and is
// answered with kBadHandle. A transfer that receives nothing for 15 seconds counts as a transient
// error and is tried again, continuing the partial file.
//
// Tests choose through environment variables how the library behaves (a call is named as in the
// entry point, without "DLAPI_"):
//   VELFETCH_TRACE=<file>          every call is appended to the file as one line, "call job
//                                  result", or "call fault" before a fault
//   VELFETCH_SILENCE_MS=<ms>       the silence after which a transfer is tried again
//   VELFETCH_FAIL=<call>           that call fails at once (E_FAIL) and changes nothing
//   VELFETCH_FAULT=<call>          that call faults (an access violation) while it holds the
//                                  library's lock, as a library that crashes in the middle of its work
//   VELFETCH_STATE_RECORD=apart    a job made now answers its state with a record of its own size
//                                  whose entry pointer leads to the job's own memory ("inside", the
//                                  default, puts the entries into the caller's buffer after the record)
#include <windows.h>
#include <wininet.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "job.h"
#include "velfetch_api.h"

using namespace velfetch;

namespace {

constexpr DWORD kConnectTimeout = 10000;

class Library {
public:
    Library() { InitializeCriticalSection(&lock_); }
    ~Library() { DeleteCriticalSection(&lock_); }

    void Enter() { EnterCriticalSection(&lock_); }
    void Leave() { LeaveCriticalSection(&lock_); }

    int users = 0;
    HINTERNET session = nullptr;
    ULONG_PTR nextHandle = 0x5F000;
    std::map<HANDLE, std::shared_ptr<Job>> jobs;

private:
    CRITICAL_SECTION lock_;
};

Library& Lib()
{
    static Library library;
    return library;
}

class Held {
public:
    Held() { Lib().Enter(); }
    ~Held() { Lib().Leave(); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

void AppendTrace(const char* line, int size)
{
    wchar_t path[MAX_PATH];
    const DWORD length = GetEnvironmentVariableW(L"VELFETCH_TRACE", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH || size <= 0)
        return;
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS, 0, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        WriteFile(file, line, static_cast<DWORD>(size), &written, nullptr);
        CloseHandle(file);
    }
}

LONG Trace(const char* call, HANDLE job, LONG result)
{
    char line[160];
    AppendTrace(line, snprintf(line, sizeof(line), "%s %p %08lx\r\n", call, job, static_cast<unsigned long>(result)));
    return result;
}

bool Chosen(const char* variable, const char* call)
{
    char value[64];
    const DWORD length = GetEnvironmentVariableA(variable, value, sizeof(value));
    return length > 0 && length < sizeof(value) && strcmp(value, call) == 0;
}

int* volatile g_nowhere = nullptr;

// What the test chose for this call: a failure code, 0 for the normal work, or a fault (which
// does not come back here).
LONG Misbehaviour(const char* call)
{
    if (Chosen("VELFETCH_FAULT", call)) {
        char line[64];
        AppendTrace(line, snprintf(line, sizeof(line), "%s fault\r\n", call));
        Lib().Enter();  // never left: the crash strikes in the middle of the library's work
        *g_nowhere = 0;
    }
    return Chosen("VELFETCH_FAIL", call) ? kFailed : 0;
}

// The job behind a handle, kept alive for the length of one call.
std::shared_ptr<Job> Find(HANDLE handle)
{
    Held held;
    auto it = Lib().jobs.find(handle);
    return it == Lib().jobs.end() ? nullptr : it->second;
}

template <typename Operation>
LONG WithJob(const char* call, HANDLE handle, Operation operation)
{
    if (const LONG chosen = Misbehaviour(call))
        return Trace(call, handle, chosen);
    std::shared_ptr<Job> job = Find(handle);
    if (!job)
        return Trace(call, handle, kBadHandle);
    return Trace(call, handle, operation(*job));
}

HINTERNET OpenSession()
{
    HINTERNET session = InternetOpenW(L"Velfetch/1.0", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!session)
        return nullptr;
    DWORD connect = kConnectTimeout;
    InternetSetOptionW(session, INTERNET_OPTION_CONNECT_TIMEOUT, &connect, sizeof(connect));
    return session;
}

JobSettings SettingsNow()
{
    wchar_t text[16];
    const DWORD length = GetEnvironmentVariableW(L"VELFETCH_SILENCE_MS", text, 16);
    const DWORD value = length > 0 && length < 16 ? wcstoul(text, nullptr, 10) : 0;
    JobSettings settings;
    if (value > 0)
        settings.silenceLimit = value;
    settings.entriesApart = Chosen("VELFETCH_STATE_RECORD", "apart");
    return settings;
}

// Removes the job from the table and ends it outside the table's lock (its worker may be
// waiting in the network).
LONG DeleteOne(HANDLE handle)
{
    std::shared_ptr<Job> job;
    {
        Held held;
        auto it = Lib().jobs.find(handle);
        if (it == Lib().jobs.end())
            return kBadHandle;
        job = it->second;
        Lib().jobs.erase(it);
    }
    job->Cancel();
    return 0;
}

}  // namespace

extern "C" LONG WINAPI DLAPI_Initialize()
{
    if (const LONG chosen = Misbehaviour("Initialize"))
        return Trace("Initialize", nullptr, chosen);
    Held held;
    if (Lib().users == 0) {
        Lib().session = OpenSession();
        if (!Lib().session)
            return Trace("Initialize", nullptr, static_cast<LONG>(HRESULT_FROM_WIN32(GetLastError())));
    }
    ++Lib().users;
    return Trace("Initialize", nullptr, 0);
}

extern "C" LONG WINAPI DLAPI_Uninitialize()
{
    if (const LONG chosen = Misbehaviour("Uninitialize"))
        return Trace("Uninitialize", nullptr, chosen);
    HINTERNET session = nullptr;
    {
        Held held;
        if (Lib().users == 0)
            return Trace("Uninitialize", nullptr, kNotInitialised);
        if (--Lib().users > 0)
            return Trace("Uninitialize", nullptr, 0);
    }
    DLAPI_DeleteAllJobs();
    {
        Held held;
        session = Lib().session;
        Lib().session = nullptr;
    }
    if (session)
        InternetCloseHandle(session);
    return Trace("Uninitialize", nullptr, 0);
}

extern "C" LONG WINAPI DLAPI_CreateJob(const wchar_t* name, HANDLE* job)
{
    if (const LONG chosen = Misbehaviour("CreateJob"))
        return Trace("CreateJob", nullptr, chosen);
    if (!name || !job)
        return Trace("CreateJob", nullptr, kBadArgument);
    Held held;
    if (!Lib().session)
        return Trace("CreateJob", nullptr, kNotInitialised);
    HANDLE handle = reinterpret_cast<HANDLE>(Lib().nextHandle += 4);
    Lib().jobs[handle] = std::make_shared<Job>(handle, Lib().session, SettingsNow());
    *job = handle;
    return Trace("CreateJob", handle, 0);
}

extern "C" LONG WINAPI DLAPI_RegisterNotifyWnd(HANDLE job, HWND window, UINT message, DWORD minimumInterval)
{
    return WithJob("RegisterNotifyWnd", job, [&](Job& j) { return j.RegisterNotify(window, message, minimumInterval); });
}

extern "C" LONG WINAPI DLAPI_SetNotifyFlags(HANDLE job, DWORD flags)
{
    return WithJob("SetNotifyFlags", job, [&](Job& j) { return j.SetNotifyFlags(flags); });
}

extern "C" LONG WINAPI DLAPI_SetPriority(HANDLE job, DWORD priority)
{
    return WithJob("SetPriority", job, [&](Job& j) { return j.SetPriority(priority); });
}

extern "C" LONG WINAPI DLAPI_GetPriority(HANDLE job, DWORD* priority)
{
    return WithJob("GetPriority", job, [&](Job& j) {
        if (!priority)
            return kBadArgument;
        *priority = j.Priority();
        return LONG(0);
    });
}

extern "C" LONG WINAPI DLAPI_SetCredentials(HANDLE job, const Credentials* credentials)
{
    return WithJob("SetCredentials", job, [&](Job& j) { return credentials ? j.SetCredentials(*credentials) : kBadArgument; });
}

extern "C" LONG WINAPI DLAPI_AddFileSet(HANDLE job, DWORD count, const FileInfo* files)
{
    return WithJob("AddFileSet", job, [&](Job& j) { return j.AddFiles(count, files); });
}

extern "C" LONG WINAPI DLAPI_StartJob(HANDLE job)
{
    return WithJob("StartJob", job, [&](Job& j) { return j.Start(); });
}

extern "C" LONG WINAPI DLAPI_GetDownloadState(HANDLE job, void* buffer, DWORD* size)
{
    return WithJob("GetDownloadState", job, [&](Job& j) { return j.ReadState(buffer, size); });
}

extern "C" LONG WINAPI DLAPI_FinishJob(HANDLE job)
{
    return WithJob("FinishJob", job, [&](Job& j) { return j.Finish(); });
}

extern "C" LONG WINAPI DLAPI_Cancel(HANDLE job)
{
    return WithJob("Cancel", job, [&](Job& j) { return j.Cancel(); });
}

extern "C" LONG WINAPI DLAPI_DeleteJob(HANDLE job)
{
    if (const LONG chosen = Misbehaviour("DeleteJob"))
        return Trace("DeleteJob", job, chosen);
    return Trace("DeleteJob", job, DeleteOne(job));
}

extern "C" LONG WINAPI DLAPI_DeleteAllJobs()
{
    if (const LONG chosen = Misbehaviour("DeleteAllJobs"))
        return Trace("DeleteAllJobs", nullptr, chosen);
    std::map<HANDLE, std::shared_ptr<Job>> jobs;
    {
        Held held;
        jobs.swap(Lib().jobs);
    }
    for (auto& entry : jobs)
        entry.second->Cancel();
    return Trace("DeleteAllJobs", nullptr, 0);
}
