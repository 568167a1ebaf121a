// The download window: a skinned popup with the headline, the taskbar title, the amount received,
// the remaining minutes, a progress bar, an animation and a Cancel button. Creating it starts the
// download worker, which runs the list and posts DL_FINISH_EVENT; the script then closes it. At
// most one exists; everything here runs on the interface thread.
#pragma once
#include <windows.h>

#include "download_list.h"

// Child ids. The headline has an id of its own (the remaining-time text keeps 1024).
enum : int {
    IDC_DOWNLOAD_CANCEL = 1001,
    IDC_DOWNLOAD_ANIMATION = 1010,
    IDC_DOWNLOAD_BAR = 1011,
    IDC_DOWNLOAD_TITLE = 1022,
    IDC_DOWNLOAD_AMOUNT = 1023,
    IDC_DOWNLOAD_REMAINING = 1024,
    IDC_DOWNLOAD_HEADLINE = 1025,
};

constexpr wchar_t kDownloadWindowTitle[] = L"Druvex Progress Dialog";

// Forgets the state of an earlier window (no window, no list, no start time).
void InitDownloadDialog();
// The window for the five-text bundle and the list, placed above the main window; false when a
// download window exists already, the list is missing or the window cannot be made (no worker
// then runs). controlIdBase is the launcher's next control id.
bool CreateDownloadDialog(const wchar_t* bundle, DownloadList* list, HWND mainWindow, int controlIdBase);
// Destroys the window and releases what it held; the run's cancel flag stays the worker's.
void DeleteDownloadDialog();
HWND DownloadDialogWindow();
