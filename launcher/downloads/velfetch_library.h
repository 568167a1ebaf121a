// The outside download library "Velfetch.DLL" of the source folder, bound by name: all fifteen
// entry points must be there. Its records as the launcher hands them over, and every call into it
// under a guard: a library that faults is not called again in this process.
#pragma once
#include <windows.h>

#include "structured_guard.h"

struct ProxyCredentials;

// The file set of one job: the address and the file it goes to.
struct DownloadFileInfo {
    const wchar_t* url;
    wchar_t localPath[260];
};
static_assert(sizeof(void*) != 4 || sizeof(DownloadFileInfo) == 524, "file-set record of the download library");

// What the launcher reads of the library's state record.
constexpr DWORD kDownloadStateSize = 48;
struct DownloadStateView {
    DWORD state;
    DWORD error;
    LONG fileCount;
    const BYTE* files;  // fileCount entries of 24 bytes, in the record's buffer or the library's memory
};
DownloadStateView ViewDownloadState(const BYTE* record);

enum : DWORD {
    kJobConnecting = 1,
    kJobTransferring = 2,
    kJobSuspended = 3,
    kJobError = 4,
    kJobTransientError = 5,
    kJobTransferred = 6,
    kJobAcknowledged = 7,
    kJobCancelled = 8,
    kJobQueued = 0x8009,
};
constexpr DWORD kHttpError401 = 0x80190191;
constexpr DWORD kHttpError407 = 0x80190197;
constexpr LONG kStateBufferWanted = static_cast<LONG>(0x8007000E);
// What a call answers when it was not made, or did not come back, because the library faulted.
constexpr LONG kLibraryFaulted = static_cast<LONG>(0x8000FFFF);

struct VelfetchApi {
    LONG(WINAPI* initialize)();
    LONG(WINAPI* uninitialize)();
    LONG(WINAPI* createJob)(const wchar_t* name, HANDLE* job);
    LONG(WINAPI* registerNotifyWnd)(HANDLE job, HWND window, UINT message, DWORD interval);
    LONG(WINAPI* setNotifyFlags)(HANDLE job, DWORD flags);
    LONG(WINAPI* setPriority)(HANDLE job, DWORD priority);
    LONG(WINAPI* getPriority)(HANDLE job, DWORD* priority);
    LONG(WINAPI* setCredentials)(HANDLE job, const ProxyCredentials* credentials);
    LONG(WINAPI* addFileSet)(HANDLE job, DWORD count, const DownloadFileInfo* files);
    LONG(WINAPI* startJob)(HANDLE job);
    LONG(WINAPI* getDownloadState)(HANDLE job, void* buffer, DWORD* size);
    LONG(WINAPI* finishJob)(HANDLE job);
    LONG(WINAPI* cancel)(HANDLE job);
    LONG(WINAPI* deleteJob)(HANDLE job);
    LONG(WINAPI* deleteAllJobs)();
};

class VelfetchLibrary {
public:
    VelfetchLibrary() = default;
    ~VelfetchLibrary() { Unload(); }
    VelfetchLibrary(const VelfetchLibrary&) = delete;
    VelfetchLibrary& operator=(const VelfetchLibrary&) = delete;

    // Loads the library from the path and binds it, then initialises it: 0, or 0x80000000 (with
    // nothing bound; a library that failed only to initialise stays loaded until Unload). A
    // library that faulted earlier in this process is refused.
    DWORD Load(const wchar_t* path);
    // Uninitialises (when bound), frees the library and forgets the bindings. After a fault it
    // only forgets them: the library stays loaded, since its own threads may still run in it.
    void Unload();
    bool Faulted() const { return faulted_; }

    // Calls an entry point under the guard, e.g. Call(&VelfetchApi::startJob, job). Once the
    // library has faulted nothing is called and the answer is kLibraryFaulted.
    template <typename Entry, typename... Args>
    LONG Call(Entry VelfetchApi::*entry, Args... args)
    {
        Entry function = api_.*entry;
        LONG result = kLibraryFaulted;
        if (faulted_ || !function)
            return result;
        const guard::Fault fault = guard::Guarded([&] { result = function(args...); });
        if (fault.happened)
            NoteFault(EntryOffset(entry), fault);
        return fault.happened ? kLibraryFaulted : result;
    }
    // Bytes received of a file entry (bytes 8 to 15), read under the guard: the entries may lie
    // in the library's memory. False when the read faulted.
    bool ReadEntryBytes(const BYTE* files, LONG index, ULONGLONG& bytes);

private:
    template <typename Entry>
    static size_t EntryOffset(Entry VelfetchApi::*entry)
    {
        static const VelfetchApi probe{};
        return static_cast<size_t>(reinterpret_cast<const char*>(&(probe.*entry)) -
                                   reinterpret_cast<const char*>(&probe));
    }
    void NoteFault(size_t entryOffset, const guard::Fault& fault);
    bool Bind();

    HMODULE module_ = nullptr;
    VelfetchApi api_{};
    bool faulted_ = false;
};
