// The runner of a download list: the items one after another, each checked for a connection, given
// its local path and run on a download thread of its own (download_job.cpp), and the run's
// cancel flag that the download window's Cancel button sets.
#include "download_engine.h"

#include <objbase.h>
#include <wininet.h>

#include <string>

#include "debug_log.h"
#include "download_job.h"
#include "download_list.h"
#include "download_results.h"
#include "file_actions.h"
#include "machine_table.h"
#include "win_handles.h"

namespace {

// RunDownloadList tests these codes only for nonzero and stores kDownloadFailed in the item, so
// the exact cause reaches only a direct caller of MakeDownloadFilePath.
constexpr DWORD kPathNotMade = 0x80000300;
constexpr DWORD kPathTooLong = 0x80000003;
constexpr DWORD kPathNoMemory = 0x80000005;

// Both flags are read and written only through Interlocked calls, as the canceller and the runner
// may be on different threads.
volatile LONG g_cancelFlag = 0;
volatile LONG g_runActive = 0;

constexpr DWORD kConnectionPause = 1000;

bool IsConnected()
{
    DWORD flags = 0;
    return Machine().internetGetConnectedState(&flags) != FALSE;
}

// Clearing needsDownload makes a later run over the same list skip the item.
void Settle(DownloadItem& item)
{
    if (IsSettledResult(item.result))
        item.needsDownload = 0;
}

}  // namespace

void BeginDownloadRun()
{
    // The flag is cleared before the run counts as active; in the other order, a cancel arriving
    // between the two steps would be wiped out.
    InterlockedExchange(&g_cancelFlag, 0);
    InterlockedExchange(&g_runActive, 1);
}

void EndDownloadRun()
{
    InterlockedExchange(&g_runActive, 0);
}

bool DownloadRunCancelled()
{
    // Exchanging 0 for 0 is an atomic read that leaves the flag unchanged.
    return InterlockedCompareExchange(&g_cancelFlag, 0, 0) == 1;
}

void SignalDownloadCancel()
{
    // Outside a run the flag stays untouched, but the event below is still signalled if it exists.
    if (InterlockedCompareExchange(&g_runActive, 0, 0) == 1)
        InterlockedExchange(&g_cancelFlag, 1);
    if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, kDownloadCancelEventName)) {
        SetEvent(event);
        CloseHandle(event);
    }
}

bool RegisterDownloadWindowClass()
{
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = DownloadNotifyWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kDownloadWindowClass;
    // The class outlives a run, so finding it already registered counts as success.
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool WaitInternetConnection()
{
    // The first try is immediate and a pause precedes each other one, so five failures cost four
    // pauses.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0)
            Machine().sleep(kConnectionPause);
        if (IsConnected())
            return true;
    }
    return false;
}

DWORD MakeDownloadFilePath(DownloadThreadParam& param)
{
    DownloadItem* item = param.item;
    if (!item || !param.workFolder || item->folder[0] == L'\0' || CreateDirectoryRetry(item->folder) == kFileActionFailed)
        return kPathNotMade;
    const wchar_t* extensions[] = {L"", L".zip", L".xml", L".txt"};
    // Kind 2 with name "a" in folder "C:\d" gives "C:\d\a.xml"; kinds of 4 and above get no
    // extension.
    const wchar_t* extension = item->kind < 4 ? extensions[item->kind] : L"";
    const std::wstring path = std::wstring(item->folder) + L"\\" + DownloadText(item->name) + extension;
    // The download thread copies at most kMaxDownloadPath characters, so a longer path would be
    // cut there.
    if (path.size() > kMaxDownloadPath)
        return kPathTooLong;
    CountedString* text = CreateCountedString(path.c_str());
    if (!text)
        return kPathNoMemory;
    // The old path is released only once its replacement exists, so a failed allocation leaves the
    // item's path intact.
    FreeCountedString(item->localPath);
    item->localPath = text;
    // A file of an earlier run must not pass for this run's download.
    DeleteFileW(path.c_str());
    return 0;
}

DWORD RunDownloadThread(DownloadThreadParam& param)
{
    const HRESULT com = CoInitialize(nullptr);
    if (FAILED(com))
        return 0;
    // The thread receives the address of the caller's param, which the endless wait keeps alive.
    // The outcome travels in item->result.
    win::UniqueHandle thread(CreateThread(nullptr, 0, VPX_DLThread, &param, 0, nullptr));
    if (thread)
        WaitForSingleObject(thread.get(), INFINITE);
    else
        KVDebugLog(L"RunDownloadThread: CreateThread failed:%lu", GetLastError());
    CoUninitialize();
    return 0;
}

DWORD RunDownloadList(DownloadList* list)
{
    if (!list || !list->items || list->count == 0 || !RegisterDownloadWindowClass())
        return kDownloadFailed;
    DWORD stop = 0;
    for (DWORD i = 0; i < list->count && stop == 0; ++i) {
        // Posted for skipped items too, so the window sees every index the loop reaches.
        if (list->window)
            PostMessageW(list->window, WM_DLSTATUS_START, 0, static_cast<LPARAM>(i));
        DownloadItem* item = list->items[i];
        if (!item || !item->needsDownload)
            continue;
        if (!item->url) {
            // Nothing to fetch: a failure of the item, not a missing connection.
            KVDebugLog(L"RunDownloadList: %ls has no download address", DownloadText(item->name));
            item->result = kDownloadJobError;
            Settle(*item);
            continue;
        }
        if (!WaitInternetConnection()) {
            stop = DownloadRunCancelled() ? kDownloadCancelled : kDownloadNoConnection;
            item->result = stop;
            break;
        }
        DownloadThreadParam param{i, item, list->cancelEvent, list->window, list->credentials, list->workFolder};
        // A path failure costs only this item; the list goes on.
        if (MakeDownloadFilePath(param) != 0) {
            item->result = kDownloadFailed;
            continue;
        }
        RunDownloadThread(param);
        // A cancel overrides whatever result the thread stored, even a completed download.
        if (DownloadRunCancelled()) {
            item->result = kDownloadCancelled;
            stop = kDownloadCancelled;
            break;
        }
        // A nonzero stop ends the loop at its next test, after this item is settled.
        if (StopsTheList(item->result))
            stop = item->result;
        Settle(*item);
    }
    return stop;
}
