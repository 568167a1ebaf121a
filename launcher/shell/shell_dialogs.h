// The shell's side of its dialogs and child windows: the dialog host answered from the engine, the
// machine table and the shell state; the message loop's dialog target; the window that
// SETWINDOWZPOS moves; the child windows closed at exit.
#pragma once
#include <windows.h>

namespace shell {

// Installs the shell's dialog host (the dialogs expand through the engine).
void ConnectDialogs();
// The install-progress window, else the timed notice, else the download window.
HWND DialogTarget();
// The install-progress window, else the timed notice, else the main window.
HWND FrontWindowTarget(HWND mainWindow);
void CloseChildWindows();

}  // namespace shell
