// The launcher's main window: the one place where the engine changes the interface.
#pragma once
#include <windows.h>

#include "engine_protocol.h"

namespace shell {

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Closes the window as WM_CLOSE does (the IME status window is reopened first under IMECTRL).
void CloseMainWindow(HWND window);
void BringWindowToFront(HWND window, bool front);
void LoadMessageCharset();

}  // namespace shell
