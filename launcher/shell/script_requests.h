// The engine-to-window requests of the main window.
#pragma once
#include <windows.h>

namespace shell {

// No screen requested yet.
void ResetScriptRequests();
// Handles a WM_SCRIPT_* request; handled is false for any other message.
LRESULT OnScriptRequest(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool& handled);

}  // namespace shell
