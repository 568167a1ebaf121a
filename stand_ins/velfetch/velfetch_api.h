// The interface of the download library "Velfetch.DLL" as this stand-in offers it: fifteen
// DLAPI_ entry points in the callee-cleans convention, results as HRESULT-style values (negative
// means failure). One job transfers its files one after another; the caller follows it through a
// notification message and the state record.
#pragma once
#include <windows.h>

#include <cstddef>

namespace velfetch {

enum JobState : DWORD {
    kConnecting = 1,
    kTransferring = 2,
    kSuspended = 3,
    kError = 4,
    kTransientError = 5,
    kTransferred = 6,
    kAcknowledged = 7,
    kCancelled = 8,
    kQueued = 0x8009,  // waits until the job that transfers now is done
};

// Notification flags (DLAPI_SetNotifyFlags).
enum : DWORD {
    kNotifyTransferred = 0x01,
    kNotifyError = 0x02,
    kNotifyDisable = 0x04,
    kNotifyModification = 0x08,  // state changes and progress
    kNotifyFileTransferred = 0x10,
};

enum : DWORD { kCredentialTargetServer = 1, kCredentialTargetProxy = 2 };
enum : DWORD { kSchemeBasic = 1, kSchemeDigest = 2, kSchemeNtlm = 3, kSchemeNegotiate = 4 };

// HTTP answers that end a job: 0x80190000 plus the status code.
constexpr LONG kHttpErrorBase = static_cast<LONG>(0x80190000);
constexpr LONG kNeedBuffer = static_cast<LONG>(0x8007000E);
constexpr LONG kBadHandle = static_cast<LONG>(0x80070006);
constexpr LONG kBadArgument = static_cast<LONG>(0x80070057);
constexpr LONG kWrongState = static_cast<LONG>(0x8020000E);
constexpr LONG kNotInitialised = static_cast<LONG>(0x8000FFFF);
constexpr LONG kFailed = static_cast<LONG>(0x80004005);

struct Credentials {
    DWORD target;
    DWORD scheme;
    const wchar_t* user;
    const wchar_t* password;
};

struct FileInfo {
    const wchar_t* url;
    wchar_t localPath[260];
};

struct FileProgress {
    ULONGLONG total;     // ~0 while the size is not known
    ULONGLONG received;
    DWORD completed;
    DWORD reserved;
};

struct DownloadState {
    DWORD size;               // bytes of the whole record, file entries included
    DWORD state;              // JobState
    DWORD error;              // what ended the job or its last try; 0 none
    DWORD httpStatus;         // status of the last answer
    ULONGLONG bytesTotal;     // ~0 while a size is not known
    ULONGLONG bytesTransferred;
    DWORD filesTransferred;
    DWORD transientErrors;
    LONG fileCount;
    FileProgress* files;      // after the record in the same buffer, or in the job's own memory
};

static_assert(sizeof(void*) != 4 || sizeof(Credentials) == 16, "credential record");
static_assert(sizeof(void*) != 4 || sizeof(FileInfo) == 524, "file-set record");
static_assert(sizeof(FileProgress) == 24, "file entry");
static_assert(offsetof(DownloadState, state) == 4 && offsetof(DownloadState, error) == 8, "state");
static_assert(sizeof(void*) != 4 || (offsetof(DownloadState, fileCount) == 40 && offsetof(DownloadState, files) == 44),
              "file entries");

}  // namespace velfetch

extern "C" {
LONG WINAPI DLAPI_Initialize();
LONG WINAPI DLAPI_Uninitialize();
LONG WINAPI DLAPI_CreateJob(const wchar_t* name, HANDLE* job);
LONG WINAPI DLAPI_RegisterNotifyWnd(HANDLE job, HWND window, UINT message, DWORD minimumInterval);
LONG WINAPI DLAPI_SetNotifyFlags(HANDLE job, DWORD flags);
LONG WINAPI DLAPI_SetPriority(HANDLE job, DWORD priority);
LONG WINAPI DLAPI_GetPriority(HANDLE job, DWORD* priority);
LONG WINAPI DLAPI_SetCredentials(HANDLE job, const velfetch::Credentials* credentials);
LONG WINAPI DLAPI_AddFileSet(HANDLE job, DWORD count, const velfetch::FileInfo* files);
LONG WINAPI DLAPI_StartJob(HANDLE job);
LONG WINAPI DLAPI_GetDownloadState(HANDLE job, void* buffer, DWORD* size);
LONG WINAPI DLAPI_FinishJob(HANDLE job);
LONG WINAPI DLAPI_Cancel(HANDLE job);
LONG WINAPI DLAPI_DeleteJob(HANDLE job);
LONG WINAPI DLAPI_DeleteAllJobs();
}
