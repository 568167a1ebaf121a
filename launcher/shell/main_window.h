// The launcher's main window: the one place where the engine changes the interface.
#pragma once
#include <windows.h>

#include "main_window_ids.h"

namespace shell {

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace shell
