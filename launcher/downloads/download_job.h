// One item's download thread and its job over the download library, on a hidden window that the
// library notifies (download_job.cpp); the runner (download_engine.h) starts one at a time.
#pragma once
#include <windows.h>

#include "download_list.h"

// The longest local path of an item, in characters without the NUL.
constexpr size_t kMaxDownloadPath = 259;

// The download thread; its parameter is the item's DownloadThreadParam. Ends with exit code 1
// and the item's result stored.
DWORD WINAPI VPX_DLThread(void* parameter);
// The procedure of the hidden window class "VPXSetupDownloadWindowClass".
LRESULT CALLBACK DownloadNotifyWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

inline const wchar_t* DownloadText(const CountedString* text)
{
    return text && text->buffer ? text->buffer : L"";
}
