// The launcher's main window: the one place where the engine changes the interface.
#pragma once
#include <windows.h>

#include "engine_protocol.h"

namespace shell {

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void BringWindowToFront(HWND window, bool front);
void LoadMessageCharset();

}  // namespace shell
