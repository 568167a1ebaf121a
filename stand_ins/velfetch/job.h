// One download job of the stand-in: its files, its state as the caller reads it, and the worker
// thread that transfers the files one after another into partial files. The partial files become
// the caller's files only when the job is finished.
#pragma once
#include <windows.h>
#include <wininet.h>

#include <memory>
#include <string>
#include <vector>

#include "lock.h"
#include "http_transfer.h"
#include "velfetch_api.h"

namespace velfetch {

struct JobSettings {
    DWORD silenceLimit = 15000;  // a transfer silent for this long is tried again
    bool entriesApart = false;   // the state record points to the job's own copy of the entries
};

class Job {
public:
    Job(HANDLE handle, HINTERNET session, const JobSettings& settings);
    ~Job();
    Job(const Job&) = delete;
    Job& operator=(const Job&) = delete;

    LONG RegisterNotify(HWND window, UINT message, DWORD minimumInterval);
    LONG SetNotifyFlags(DWORD flags);
    LONG SetPriority(DWORD priority);
    DWORD Priority() const { return priority_; }
    LONG SetCredentials(const Credentials& credentials);
    LONG AddFiles(DWORD count, const FileInfo* files);
    LONG Start();
    LONG ReadState(void* buffer, DWORD* size);
    LONG Finish();
    LONG Cancel();
    // Ends the worker; the job keeps its state and its partial files.
    void Stop();

private:
    struct FileSlot {
        std::wstring url;
        std::wstring localPath;
        std::wstring partPath;
        FileProgress progress{};
    };

    static DWORD WINAPI WorkerEntry(void* job);
    void Work();
    bool TransferOne(size_t index);
    bool TakeTransferSlot();
    bool Pause(DWORD milliseconds);
    void SetState(DWORD state, DWORD error = 0);
    void OnProgress(size_t index, ULONGLONG received, ULONGLONG total);
    void Notify(DWORD kind, bool throttled);
    void DeleteParts();
    bool Running() const;

    HANDLE handle_;
    HINTERNET session_;
    JobSettings settings_;
    mutable lock::CriticalSection lock_;
    std::vector<FileSlot> files_;
    std::vector<FileProgress> entries_;  // what the last state record pointed to, when kept apart
    size_t current_ = 0;
    DWORD state_ = kSuspended;
    DWORD error_ = 0;
    DWORD httpStatus_ = 0;
    DWORD transientErrors_ = 0;
    DWORD priority_ = 2;
    HWND window_ = nullptr;
    UINT message_ = 0;
    DWORD interval_ = 0;
    DWORD flags_ = kNotifyTransferred | kNotifyError;
    DWORD lastNotify_ = 0;
    std::unique_ptr<Login> serverLogin_;
    std::unique_ptr<Login> proxyLogin_;
    HANDLE thread_ = nullptr;
    HANDLE stop_ = nullptr;  // manual-reset: set while the worker is asked to end
    lock::CriticalSection transferLock_;     // guards transfer_ alone, so Stop never waits on lock_
    HttpTransfer* transfer_ = nullptr;  // the transfer under way, for Stop
};

// The one transfer that may run at a time in this process; other jobs wait queued.
HANDLE TransferSlot();

}  // namespace velfetch
