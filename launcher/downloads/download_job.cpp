// The download thread works one job: it loads the library, sets the job up from the hidden
// window's creation, follows the job's state on its notifications and a timer, and closes it by
// finishing (the file is complete) or cancelling. The library is never called again with a job
// that it was told to delete. Every call into the library is guarded: after a fault nothing more
// is asked of it, the thread leaves its message loop and ends the item as a failed thread.
#include "download_job.h"

#include <objbase.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "code_trust.h"
#include "debug_log.h"
#include "download_engine.h"
#include "download_log.h"
#include "download_results.h"
#include "machine_table.h"
#include "macro_expand.h"
#include "velfetch_library.h"

namespace {

constexpr UINT_PTR kPollTimer = 1;
constexpr DWORD kNotifyInterval = 100;
constexpr DWORD kNotifyFlags = 27;
constexpr DWORD kMaxStateSize = 0x100000;
constexpr DWORD kPollPeriod = 2000;
// A job that transfers nothing for this long is given up (about the 179 one-second rounds of the
// download thread's message count).
constexpr DWORD kNoProgressLimit = 179000;

// The state of the one download thread and its job.
struct DownloadSession {
    DownloadThreadParam param{};
    VelfetchLibrary library;
    HANDLE job = nullptr;
    bool closed = false;
    std::unique_ptr<DownloadFileInfo> fileSet;
    bool transferSeen = false;
    ULONGLONG lastBytes = 0;
    HWND window = nullptr;
};

void Notify(const DownloadSession& s, UINT message, WPARAM wParam)
{
    if (s.param.window)
        PostMessageW(s.param.window, message, wParam, static_cast<LPARAM>(s.param.index));
}

void SetResult(DownloadSession& s, DWORD result)
{
    s.param.item->result = result;
}

// Destroys the hidden window with its timer and what is still queued for it; its destruction
// posts the quit message that ends the loop.
void DestroyJobWindow(DownloadSession& s)
{
    HWND window = s.window;
    s.window = nullptr;
    KillTimer(window, kPollTimer);
    MSG msg;
    while (PeekMessageW(&msg, window, 0, 0, PM_REMOVE)) {
    }
    DestroyWindow(window);
}

// Closes the job (finish keeps the file, cancel drops it) and the window, which ends the loop.
void CloseSecretWindowFunc(DownloadSession& s, bool finish)
{
    WriteDownloadLog(L"    CloseSecretWindowFunc");
    if (s.job) {
        if (finish) {
            WriteDownloadLog(L"    m_fpFinishJob");
            s.library.Call(&VelfetchApi::finishJob, s.job);
        } else {
            WriteDownloadLog(L"    m_fpCancel");
            s.library.Call(&VelfetchApi::cancel, s.job);
        }
        s.job = nullptr;
    }
    s.closed = true;
    if (!s.window)
        return;
    WriteDownloadLog(L"    DestroyWindow");
    DestroyJobWindow(s);
}

void CancelDownload(DownloadSession& s)
{
    WriteDownloadLog(L"    CancelDownload");
    SetResult(s, kDownloadCancelled);
    CloseSecretWindowFunc(s, false);
}

// Every later call would name a job that the library has let go.
void DropAllJobs(DownloadSession& s)
{
    s.library.Call(&VelfetchApi::cancel, s.job);
    s.library.Call(&VelfetchApi::deleteAllJobs);
    s.job = nullptr;
}

// True when a set-up step did not go through: the library refused it (its line is logged) or
// faulted (nothing is logged here; the thread reports the fault).
bool Refused(const DownloadSession& s, LONG result, const wchar_t* failure)
{
    if (s.library.Faulted())
        return true;
    if (result >= 0)
        return false;
    WriteDownloadLog(failure);
    return true;
}

// The job's set-up, one call at a time, up to the first that does not go through.
bool StartDownloadJob(DownloadSession& s)
{
    VelfetchLibrary& library = s.library;
    if (Refused(s, library.Call(&VelfetchApi::createJob, L"VPX_DOWNLOAD_JOB", &s.job), L"  m_fpCreateJob:faile")) {
        s.job = nullptr;
        return false;
    }
    const struct {
        LONG (*call)(DownloadSession& s);
        const wchar_t* failure;
    } steps[] = {
        {[](DownloadSession& s) {
             return s.library.Call(&VelfetchApi::registerNotifyWnd, s.job, s.window, WM_NOTIFYDOWNLOADSTATE,
                                   kNotifyInterval);
         },
         L"  m_fpRegisterNotifyWnd:faile"},
        {[](DownloadSession& s) { return s.library.Call(&VelfetchApi::setNotifyFlags, s.job, kNotifyFlags); },
         L"  m_fpSetNotifyFlags:faile"},
        {[](DownloadSession& s) { return s.library.Call(&VelfetchApi::setPriority, s.job, DWORD(0)); },
         L"  m_fpSetPriority:faile"},
    };
    for (const auto& step : steps)
        if (Refused(s, step.call(s), step.failure)) {
            library.Call(&VelfetchApi::deleteAllJobs);
            s.job = nullptr;
            return false;
        }
    if (s.param.credentials)
        library.Call(&VelfetchApi::setCredentials, s.job, static_cast<const ProxyCredentials*>(s.param.credentials));
    if (library.Faulted())
        return false;
    s.fileSet.reset(new (std::nothrow) DownloadFileInfo{});
    if (!s.fileSet) {
        WriteDownloadLog(L"  lpdfiFileInfo alloc:faile");
        return false;
    }
    if (!s.param.item->url)
        return false;
    s.fileSet->url = DownloadText(s.param.item->url);
    wcsncpy(s.fileSet->localPath, DownloadText(s.param.item->localPath), kMaxDownloadPath);
    if (Refused(s, library.Call(&VelfetchApi::addFileSet, s.job, DWORD(1), static_cast<const DownloadFileInfo*>(s.fileSet.get())),
                L"  m_fpAddFileSet:faile")) {
        s.fileSet.reset();
        return false;
    }
    return !Refused(s, library.Call(&VelfetchApi::startJob, s.job), L"  m_fpStartJob:faile");
}

// Progress of a transferring or transferred job; only growth counts as a transfer seen, so a
// stalled transfer is given up like one that never started.
void NoteBytes(DownloadSession& s, ULONGLONG bytes, bool complete)
{
    s.param.item->bytesReceived = bytes > 0xFFFFFFFFULL ? 0xFFFFFFFF : static_cast<DWORD>(bytes);
    if (complete || bytes > s.lastBytes)
        s.transferSeen = true;
    s.lastBytes = bytes;
}

// The state record, read in the two calls the library answers: its size, then the record. Empty
// when the reading failed or the library faulted.
std::vector<BYTE> ReadStateRecord(DownloadSession& s)
{
    DWORD size = 0;
    const LONG asked = s.library.Call(&VelfetchApi::getDownloadState, s.job, static_cast<void*>(nullptr), &size);
    if ((asked < 0 && asked != kStateBufferWanted) || size > kMaxStateSize || s.library.Faulted())
        return {};
    // The fields read lie within the first 48 bytes, whatever size the library asked for.
    std::vector<BYTE> record(size < kDownloadStateSize ? kDownloadStateSize : size, 0);
    if (s.library.Call(&VelfetchApi::getDownloadState, s.job, static_cast<void*>(record.data()), &size) < 0)
        return {};
    return record;
}

// The job's state as one result: 0, 6 (transferred) or a failure code; 0 after a fault.
DWORD CheckDownloadState(DownloadSession& s)
{
    if (!s.job)
        return 0;
    VelfetchLibrary& library = s.library;
    const std::vector<BYTE> record = ReadStateRecord(s);
    if (library.Faulted())
        return 0;
    if (record.empty())
        return kDownloadJobError;
    const DownloadStateView view = ViewDownloadState(record.data());
    if ((view.state == kJobError || view.state == kJobTransientError) &&
        (view.error == kHttpError401 || view.error == kHttpError407)) {
        DropAllJobs(s);
        return view.error == kHttpError401 ? kDownloadServerLogin : kDownloadProxyLogin;
    }
    // The entries are where the record points, in its buffer or in the library's own memory.
    const LONG entries = view.files ? view.fileCount : 0;
    DWORD result = 0;
    for (LONG i = 0; i < entries && !library.Faulted(); ++i) {
        ULONGLONG bytes = 0;
        const bool counts = view.state == kJobTransferring || view.state == kJobTransferred;
        if (counts && !library.ReadEntryBytes(view.files, i, bytes))
            break;
        const WPARAM shown = bytes > 0xFFFFFFFFULL ? 0xFFFFFFFF : static_cast<WPARAM>(bytes);
        switch (view.state) {
        case kJobConnecting:
            WriteDownloadLog(L"    BG_JOB_STATE_CONNECTING");
            break;
        case kJobTransferring:
            NoteBytes(s, bytes, false);
            Notify(s, WM_DLSTATUS_TRANSFERRING, shown);
            break;
        case kJobSuspended:
            WriteDownloadLog(L"    BG_JOB_STATE_SUSPENDED");
            Notify(s, WM_DLSTATUS_QUEUED, 0);
            break;
        case kJobError:
            WriteDownloadLog(L"    BG_JOB_STATE_ERROR:%08x", view.error);
            result = kDownloadJobError;
            if (s.job) {
                library.Call(&VelfetchApi::finishJob, s.job);
                library.Call(&VelfetchApi::deleteJob, s.job);
                s.job = nullptr;
            }
            Notify(s, WM_DLSTATUS_ERROR, view.error);
            break;
        case kJobTransientError:
            WriteDownloadLog(L"    BG_JOB_STATE_TRANSIENT_ERROR");
            Notify(s, WM_DLSTATUS_TRANSIENT, 0);
            break;
        case kJobTransferred:
            NoteBytes(s, bytes, true);
            SetResult(s, kDownloadTransferred);
            result = kDownloadTransferred;
            Notify(s, WM_DLSTATUS_COMPLETE, shown);
            break;
        case kJobAcknowledged:
            WriteDownloadLog(L"    BG_JOB_STATE_ACKNOWLEDGED");
            Notify(s, WM_DLSTATUS_ACKNOWLEDGED, 0);
            break;
        case kJobCancelled:
            WriteDownloadLog(L"    BG_JOB_STATE_CANCELLED");
            Notify(s, WM_DLSTATUS_CANCELLED, 0);
            break;
        case kJobQueued:
            WriteDownloadLog(L"    WM_DOWNLOAD_QUEUED");
            if (s.job)
                library.Call(&VelfetchApi::startJob, s.job);
            Notify(s, WM_DLSTATUS_QUEUED, 0);
            break;
        default:
            WriteDownloadLog(L"    BG_OTHER");
            break;
        }
    }
    return library.Faulted() ? 0 : result;
}

// A package whose byte count differs from the manage document's size is not what the maker
// offers (cut off, or something else): it is deleted and the item fails.
void CheckReceivedSize(DownloadSession& s)
{
    const DownloadItem& item = *s.param.item;
    if (item.expectedBytes == 0 || HasExpectedSize(DownloadText(item.localPath), item.expectedBytes))
        return;
    WriteDownloadLog(L"    DOWNLOAD_SIZE_MISMATCH");
    KVDebugLog(L"Download of %ls: size differs from the %I64u bytes announced; deleted", DownloadText(item.name),
               item.expectedBytes);
    DeleteFileW(DownloadText(item.localPath));
    SetResult(s, kDownloadJobError);
}

void OnDownloadState(DownloadSession& s)
{
    const DWORD state = CheckDownloadState(s);
    if (s.library.Faulted())
        return;
    if (state == kDownloadServerLogin || state == kDownloadProxyLogin) {
        WriteDownloadLog(L"    COMMON_EC_DOWNLOAD_401ERROR");
        SetResult(s, state);
        CloseSecretWindowFunc(s, false);
    } else if (state == kDownloadTransferred) {
        WriteDownloadLog(L"    COMMON_EC_DOWNLOAD_COMPLETE");
        SetResult(s, kDownloadOk);
        CloseSecretWindowFunc(s, true);
        CheckReceivedSize(s);
    } else if (state == kDownloadJobError) {
        WriteDownloadLog(L"    COMMON_EC_DOWNLOAD_FAIL");
        SetResult(s, kDownloadJobError);
        CloseSecretWindowFunc(s, false);
    }
}

bool CancelEventSignalled(const DownloadSession& s)
{
    return s.param.cancelEvent && WaitForSingleObject(s.param.cancelEvent, 0) == WAIT_OBJECT_0;
}

}  // namespace

LRESULT CALLBACK DownloadNotifyWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* s = reinterpret_cast<DownloadSession*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!s)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        WriteDownloadLog(L"  WM_CREATE");
        s->window = window;
        if (StartDownloadJob(*s)) {
            SetTimer(window, kPollTimer, Machine().waitLength(kPollPeriod), nullptr);
            WriteDownloadLog(L"  WM_CREATE:SetTimer success");
        } else if (!s->library.Faulted()) {
            CloseSecretWindowFunc(*s, false);
        }
        break;
    case WM_TIMER:
        WriteDownloadLog(L"  WM_TIMER:%08x", static_cast<DWORD>(reinterpret_cast<UINT_PTR>(s->param.cancelEvent)));
        if (CancelEventSignalled(*s)) {
            WriteDownloadLog(L"  WM_TIMER:Cancel ON");
            CancelDownload(*s);
        } else {
            OnDownloadState(*s);
        }
        break;
    case WM_NOTIFYDOWNLOADSTATE:
        WriteDownloadLog(L"  WM_NOTIFYDOWNLOADSTATE");
        OnDownloadState(*s);
        break;
    case WM_CLOSE:
        WriteDownloadLog(L"  WM_CLOSE");
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        WriteDownloadLog(L"  WM_DESTROY");
        PostQuitMessage(0);
        return 0;
    default:
        WriteDownloadLog(L"  WM_OTHER:%08x", message);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    // After a fault the thread takes over at once: the loop ends and the window goes with it.
    if (!s->closed && !s->library.Faulted() && GetVariableMacroInt(L"DL_CANCEL_EVENT") == 1)
        CancelDownload(*s);
    return 1;
}

namespace {

// Runs the thread's messages until the quit message that the window's destruction posts, a failed
// retrieval or a fault of the library, or gives up when nothing was transferred for the
// no-progress limit (a stalled transfer as well as one that never starts). True when it gave up.
bool RunJobLoop(DownloadSession& s)
{
    const DWORD limit = Machine().waitLength(kNoProgressLimit);
    DWORD lastProgress = GetTickCount();
    for (;;) {
        const DWORD idle = GetTickCount() - lastProgress;
        if (idle >= limit)
            return true;
        MSG msg{};
        if (!PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, limit - idle, QS_ALLINPUT);
            continue;
        }
        // Something is queued, so the retrieval does not wait.
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == -1) {
            WriteDownloadLog(L"  LOOP-1:%08x", msg.message);
            return false;
        }
        if (got == 0) {
            WriteDownloadLog(L"  LOOP 0:%08x", msg.message);
            return false;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        if (s.library.Faulted())
            return false;
        if (s.transferSeen) {
            s.transferSeen = false;
            lastProgress = GetTickCount();
        }
    }
}

void GiveUpStalledJob(DownloadSession& s)
{
    if (s.window)
        CloseSecretWindowFunc(s, false);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    SetVariableMacroInt(L"DL_CANCEL_EVENT", 1);
    SetVariableMacroInt(L"NO_WEBCONECTED", 1);
}

std::wstring LogPathOf(const DownloadItem& item)
{
    wchar_t path[260];
    if (_snwprintf(path, 259, L"%ls\\%ls.log", item.folder, DownloadText(item.name)) < 0)
        return std::wstring();
    path[259] = L'\0';
    return path;
}

void WorkItem(DownloadSession& s)
{
    wchar_t libraryPath[260];
    if (MacroExpand(libraryPath, L"%SRC%\\Velfetch.DLL", 260) != 0 || s.library.Load(libraryPath) != 0) {
        if (s.library.Faulted())
            return;
        SetResult(s, kDownloadNoLibrary);
        s.library.Unload();
        return;
    }
    HWND window = CreateWindowExW(0, kDownloadWindowClass, kDownloadWindowClass, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                  GetModuleHandleW(nullptr), &s);
    // The loop ends without giving up when the library faulted.
    const bool gaveUp = (window || s.closed) && !s.library.Faulted() && RunJobLoop(s);
    if (gaveUp)
        GiveUpStalledJob(s);
    s.library.Unload();
}

// What an exception in the thread's work leaves: no window, the line in the log and the result.
// A library that faulted stays loaded and is not called again.
void EndWithException(DownloadSession& s)
{
    if (s.window)
        DestroyJobWindow(s);
    WriteDownloadLog(L"  VPX_DLThread Exception");
    SetResult(s, kDownloadThreadFailed);
}

}  // namespace

DWORD WINAPI VPX_DLThread(void* parameter)
{
    DownloadSession session;
    session.param = *static_cast<DownloadThreadParam*>(parameter);
    OpenDownloadLog(LogPathOf(*session.param.item));
    WriteDownloadLog(L"START LOG");
    const HRESULT com = CoInitialize(nullptr);
    if (FAILED(com)) {
        SetResult(session, kDownloadFailed);
    } else {
        bool threw = false;
        try {
            WorkItem(session);
        } catch (...) {
            threw = true;
        }
        if (threw || session.library.Faulted())
            EndWithException(session);
        CoUninitialize();
    }
    CloseDownloadLog();
    return 1;
}
