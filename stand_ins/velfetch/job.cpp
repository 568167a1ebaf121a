/*
 * Runs a download job on a worker thread, begun by Start and ended by Stop. The worker takes the
 * file at current_, waits for the process-wide transfer slot and lets an HttpTransfer fill the
 * partial file; a transient error leaves current_ alone, so the same file is tried again. lock_
 * guards the state that callers read, while transferLock_ guards the pointer through which Stop
 * aborts a transfer. Finish and Cancel stop the worker before they move or delete partial files,
 * and afterwards the job cannot be started again.
 */
#include "job.h"

#include <cstring>
#include <utility>

namespace velfetch {
namespace {

constexpr DWORD kRetryPause = 2000;  // after a transient error, before the next try
constexpr size_t kMaxPath = 259;
constexpr ULONGLONG kUnknownSize = ~0ULL;

// A partial file beside the caller's file; long paths take the form that has no length limit.
std::wstring PartPathFor(const std::wstring& localPath)
{
    // The suffix has 7 characters, so a localPath of 252 gives 259 and stays as it is, while 253
    // gives 260 and gets the prefix. Windows does not normalise a prefixed path, so a long
    // localPath has to be absolute and written with backslashes.
    const std::wstring part = localPath + L".vfpart";
    return part.size() > kMaxPath ? L"\\\\?\\" + part : part;
}

bool IsFinal(DWORD state)
{
    return state == kAcknowledged || state == kCancelled;
}

}  // namespace

HANDLE TransferSlot()
{
    // One permit, created on the first call and shared by the jobs of the process. A semaphore has
    // no owning thread, so TransferOne itself has to give the permit back once it holds it,
    // whatever the outcome.
    static HANDLE slot = CreateSemaphoreW(nullptr, 1, 1, nullptr);
    return slot;
}

Job::Job(HANDLE handle, HINTERNET session, const JobSettings& settings)
    : handle_(handle), session_(session), settings_(settings)
{
    stop_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

Job::~Job()
{
    // The worker uses this object and waits on stop_, so it has to be gone before the handle is
    // closed and the members are destroyed.
    Stop();
    CloseHandle(stop_);
}

LONG Job::RegisterNotify(HWND window, UINT message, DWORD minimumInterval)
{
    if (window && !IsWindow(window))
        return kBadArgument;
    lock::Guard hold(lock_);
    window_ = window;
    message_ = message;
    interval_ = minimumInterval;
    return 0;
}

LONG Job::SetNotifyFlags(DWORD flags)
{
    if (flags & ~(kNotifyTransferred | kNotifyError | kNotifyDisable | kNotifyModification | kNotifyFileTransferred))
        return kBadArgument;
    lock::Guard hold(lock_);
    flags_ = flags;
    return 0;
}

LONG Job::SetPriority(DWORD priority)
{
    if (priority > 3)
        return kBadArgument;
    priority_ = priority;
    return 0;
}

LONG Job::SetCredentials(const Credentials& credentials)
{
    if ((credentials.target != kCredentialTargetServer && credentials.target != kCredentialTargetProxy) ||
        credentials.scheme < kSchemeBasic || credentials.scheme > kSchemeNegotiate || !credentials.user)
        return kBadArgument;
    auto login = std::make_unique<Login>();
    login->target = credentials.target;
    login->user = credentials.user;
    login->password = credentials.password ? credentials.password : L"";
    lock::Guard hold(lock_);
    // A running HttpTransfer holds plain pointers to the two logins; replacing one under it would
    // leave it pointing to freed memory.
    if (Running())
        return kWrongState;
    (credentials.target == kCredentialTargetProxy ? proxyLogin_ : serverLogin_) = std::move(login);
    return 0;
}

LONG Job::AddFiles(DWORD count, const FileInfo* files)
{
    if (count == 0 || !files)
        return kBadArgument;
    std::vector<FileSlot> added;
    for (DWORD i = 0; i < count; ++i) {
        // The length check reads at most 260 characters, so the longest path accepted has 259 and
        // one without a terminator among them is refused. One bad entry refuses the whole set,
        // because added joins files_ only after the loop.
        if (!files[i].url || !*files[i].url || wcsnlen(files[i].localPath, 260) >= 260 || !files[i].localPath[0])
            return kBadArgument;
        FileSlot slot;
        slot.url = files[i].url;
        slot.localPath = files[i].localPath;
        slot.partPath = PartPathFor(slot.localPath);
        slot.progress.total = kUnknownSize;
        added.push_back(std::move(slot));
    }
    lock::Guard hold(lock_);
    if (state_ != kSuspended)
        return kWrongState;
    files_.insert(files_.end(), added.begin(), added.end());
    return 0;
}

bool Job::Running() const
{
    return thread_ != nullptr && WaitForSingleObject(thread_, 0) == WAIT_TIMEOUT;
}

LONG Job::Start()
{
    lock::Guard hold(lock_);
    // kError is let through: current_ still names the failed file, so a new start tries that one
    // again and keeps the finished ones.
    if (files_.empty() || IsFinal(state_) || state_ == kTransferred)
        return kWrongState;
    if (Running())
        return 0;  // already under way (or queued behind another job)
    if (thread_)
        CloseHandle(thread_);
    ResetEvent(stop_);
    thread_ = CreateThread(nullptr, 0, WorkerEntry, this, 0, nullptr);
    if (!thread_)
        return static_cast<LONG>(HRESULT_FROM_WIN32(GetLastError()));
    // Set after the thread exists, yet before the worker can change the state: its first step
    // takes lock_, which is held here until the return.
    state_ = kQueued;
    return 0;
}

DWORD WINAPI Job::WorkerEntry(void* job)
{
    static_cast<Job*>(job)->Work();
    return 0;
}

void Job::Work()
{
    for (;;) {
        size_t index;
        {
            lock::Guard hold(lock_);
            index = current_;
        }
        // files_ can be read without the lock here and in TransferOne: AddFiles takes files only
        // in kSuspended, and nothing sets that state again once Start has left it.
        if (index >= files_.size()) {
            SetState(kTransferred);
            lock::Guard hold(lock_);
            Notify(kNotifyTransferred, false);
            return;
        }
        if (!TransferOne(index))
            return;
    }
}

// False when the worker has to end (stopped, or the job failed for good).
bool Job::TransferOne(size_t index)
{
    if (!TakeTransferSlot())
        return false;
    SetState(kConnecting);
    TransferOutcome outcome;
    {
        HttpTransfer transfer(session_, serverLogin_.get(), proxyLogin_.get(), settings_.silenceLimit);
        {
            lock::Guard hold(transferLock_);
            transfer_ = &transfer;
        }
        // transfer_ is published before this check, and Stop sets stop_ before it looks at
        // transfer_. So either the check sees the event or Stop finds the transfer and aborts it;
        // checking first and publishing later would leave a gap in which a stop is missed.
        if (WaitForSingleObject(stop_, 0) != WAIT_OBJECT_0)
            outcome = transfer.Run(files_[index].url, files_[index].partPath,
                                   [this, index](ULONGLONG received, ULONGLONG total) { OnProgress(index, received, total); });
        else
            outcome.end = TransferEnd::Cancelled;
        {
            lock::Guard hold(transferLock_);
            transfer_ = nullptr;
        }
        lock::Guard hold(lock_);
        httpStatus_ = outcome.httpStatus;
    }
    ReleaseSemaphore(TransferSlot(), 1, nullptr);
    switch (outcome.end) {
    case TransferEnd::Done: {
        lock::Guard hold(lock_);
        files_[index].progress.completed = 1;
        files_[index].progress.total = files_[index].progress.received;
        ++current_;
        Notify(kNotifyFileTransferred, false);
        return true;
    }
    case TransferEnd::Cancelled:
        return false;
    case TransferEnd::Failed: {
        SetState(kError, static_cast<DWORD>(outcome.error));
        lock::Guard hold(lock_);
        Notify(kNotifyError, false);
        return false;
    }
    case TransferEnd::Transient:
        SetState(kTransientError, static_cast<DWORD>(outcome.error));
        {
            lock::Guard hold(lock_);
            ++transientErrors_;
            Notify(kNotifyModification, false);
        }
        // After the full pause this is true and Work comes round with current_ unchanged, so Run
        // continues the same partial file. A stop during the pause ends the worker instead.
        // transientErrors_ only counts; it sets no limit to the tries.
        return Pause(kRetryPause);
    }
    return false;
}

bool Job::TakeTransferSlot()
{
    HANDLE waits[] = {stop_, TransferSlot()};
    if (WaitForSingleObject(TransferSlot(), 0) == WAIT_OBJECT_0)
        return true;
    SetState(kQueued);
    // When both are signalled the wait reports the lower index, so a stop wins and the permit is
    // not taken.
    return WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
}

bool Job::Pause(DWORD milliseconds)
{
    return WaitForSingleObject(stop_, milliseconds) == WAIT_TIMEOUT;
}

void Job::SetState(DWORD state, DWORD error)
{
    lock::Guard hold(lock_);
    state_ = state;
    if (state == kError || state == kTransientError)
        error_ = error;
    if (state != kTransientError && state != kError)
        Notify(kNotifyModification, false);
}

void Job::OnProgress(size_t index, ULONGLONG received, ULONGLONG total)
{
    lock::Guard hold(lock_);
    FileProgress& progress = files_[index].progress;
    progress.received = received;
    progress.total = total;
    const bool first = state_ != kTransferring;
    state_ = kTransferring;
    Notify(kNotifyModification, !first);
}

// Posted, never sent: the caller's window may belong to a thread that is waiting on this job.
// Called with the job's lock held.
void Job::Notify(DWORD kind, bool throttled)
{
    if (!window_ || (flags_ & kNotifyDisable) || !(flags_ & kind))
        return;
    const DWORD now = GetTickCount();
    // The unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 it
    // gives 32 ms.
    if (throttled && interval_ > 0 && now - lastNotify_ < interval_)
        return;
    lastNotify_ = now;
    PostMessageW(window_, message_, static_cast<WPARAM>(state_), reinterpret_cast<LPARAM>(handle_));
}

// The entries follow the record in the caller's buffer, or stay in the job's memory (valid until
// the job's next state reading or its deletion) when the job keeps them apart.
LONG Job::ReadState(void* buffer, DWORD* size)
{
    if (!size)
        return kBadArgument;
    lock::Guard hold(lock_);
    const DWORD entryBytes = static_cast<DWORD>(files_.size() * sizeof(FileProgress));
    const DWORD needed = static_cast<DWORD>(sizeof(DownloadState)) + (settings_.entriesApart ? 0 : entryBytes);
    if (!buffer || *size < needed) {
        *size = needed;
        return kNeedBuffer;
    }
    auto* record = static_cast<DownloadState*>(buffer);
    std::memset(record, 0, needed);
    record->size = needed;
    record->state = state_;
    record->error = error_;
    record->httpStatus = httpStatus_;
    record->transientErrors = transientErrors_;
    record->fileCount = static_cast<LONG>(files_.size());
    if (settings_.entriesApart) {
        entries_.resize(files_.size());
        record->files = files_.empty() ? nullptr : entries_.data();
    } else {
        record->files = reinterpret_cast<FileProgress*>(record + 1);
    }
    for (size_t i = 0; i < files_.size(); ++i) {
        const FileProgress& progress = files_[i].progress;
        record->files[i] = progress;
        record->bytesTransferred += progress.received;
        // One unknown size makes the sum unknown for good. Adding to it would wrap: ~0 plus 50
        // gives 49.
        if (progress.total == kUnknownSize || record->bytesTotal == kUnknownSize)
            record->bytesTotal = kUnknownSize;
        else
            record->bytesTotal += progress.total;
        record->filesTransferred += progress.completed;
    }
    return 0;
}

// Hands the transferred files over under their own names. A job that did not transfer everything
// keeps only what was complete.
LONG Job::Finish()
{
    Stop();
    lock::Guard hold(lock_);
    if (IsFinal(state_))
        return kWrongState;
    bool all = true;
    for (FileSlot& file : files_) {
        if (!file.progress.completed) {
            all = false;
            DeleteFileW(file.partPath.c_str());
            continue;
        }
        // A failed move does not end the loop: error_ keeps the code of the last failure and the
        // remaining files are still handed over.
        if (!MoveFileExW(file.partPath.c_str(), file.localPath.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED)) {
            error_ = static_cast<DWORD>(HRESULT_FROM_WIN32(GetLastError()));
            all = false;
        }
    }
    state_ = kAcknowledged;
    Notify(kNotifyModification, false);
    return all ? 0 : 0x00200017;  // partly complete
}

LONG Job::Cancel()
{
    Stop();
    lock::Guard hold(lock_);
    if (IsFinal(state_))
        return kWrongState;
    DeleteParts();
    state_ = kCancelled;
    Notify(kNotifyModification, false);
    return 0;
}

void Job::DeleteParts()
{
    for (const FileSlot& file : files_)
        DeleteFileW(file.partPath.c_str());
}

void Job::Stop()
{
    HANDLE thread;
    {
        lock::Guard hold(lock_);
        SetEvent(stop_);
        // Taking the handle out under the lock keeps two callers from both waiting on it and
        // closing it. The wait itself comes after both locks are released, since the worker needs
        // them on its way to its end.
        thread = std::exchange(thread_, nullptr);
    }
    {
        lock::Guard hold(transferLock_);
        if (transfer_)
            transfer_->Abort();
    }
    if (thread) {
        WaitForSingleObject(thread, INFINITE);
        CloseHandle(thread);
    }
}

}  // namespace velfetch
