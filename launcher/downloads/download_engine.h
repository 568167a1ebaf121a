// The per-file download engine: runs the items of a list one after another through the download
// library, one download thread per item with a hidden window that the library notifies, and stops
// the list on a cancel, a missing connection, a login answer or a failed thread.
#pragma once
#include <windows.h>

#include "download_list.h"

struct ProxyCredentials;

// Notifications posted to the download window: wParam as noted, lParam the item index.
enum : UINT {
    WM_DLSTATUS_START = 0x8001,         // 0
    WM_DLSTATUS_TRANSFERRING = 0x8002,  // bytes received
    WM_DLSTATUS_COMPLETE = 0x8003,      // bytes received
    WM_DLSTATUS_ACKNOWLEDGED = 0x8004,
    WM_DLSTATUS_ERROR = 0x8005,         // the job's error code
    WM_DLSTATUS_TRANSIENT = 0x8006,
    WM_DLSTATUS_CANCELLED = 0x8007,
    WM_DLSTATUS_QUEUED = 0x8008,        // suspended or queued
    WM_DLSTATUS_LAST = 0x800A,
    WM_DLSTATUS_OTHER = 0x8014,
};
// What the download library sends to the hidden window when a job changes.
constexpr UINT WM_NOTIFYDOWNLOADSTATE = 0x83E7;

constexpr wchar_t kDownloadCancelEventName[] = L"BrivaneZK VPX DL CancelEvent";
constexpr wchar_t kDownloadWindowClass[] = L"VPXSetupDownloadWindowClass";

// What one download thread works with, filled from the list for each item.
struct DownloadThreadParam {
    DWORD index;
    DownloadItem* item;
    HANDLE cancelEvent;
    HWND window;
    ProxyCredentials* credentials;
    CountedString* workFolder;
};

// The cancel flag of the run under way: made by the runner (0), set by the Cancel button, read by
// the runner and its download threads.
void BeginDownloadRun();
void EndDownloadRun();
bool DownloadRunCancelled();
// Sets the run's cancel flag and signals the named cancel event.
void SignalDownloadCancel();

// The stop code of the run (0 when it went through), or 0x80000000 for a list without items or
// when the hidden window class cannot be registered.
DWORD RunDownloadList(DownloadList* list);
// Makes the item's folder and its local path (the file of an earlier run is removed): 0,
// 0x80000300, 0x80000003 (path too long) or 0x80000005 (no memory).
DWORD MakeDownloadFilePath(DownloadThreadParam& param);
// True when the system reports a connection now or at one of four further tries.
bool WaitInternetConnection();
bool RegisterDownloadWindowClass();
// Runs one item on its own download thread and waits for it.
DWORD RunDownloadThread(DownloadThreadParam& param);
