// The shell's side of its dialogs and child windows: the dialog host answered from the engine, the
// machine table and the main window; the message loop's dialog target; the window that
// SETWINDOWZPOS moves and how; the child windows closed at exit.
#pragma once
#include <windows.h>

namespace shell {

// Installs the shell's dialog host (the dialogs expand through the engine).
void ConnectDialogs();
// The install-progress window, else the timed notice, else the download window.
HWND DialogTarget();
// The install-progress window, else the timed notice, else the main window.
HWND FrontWindowTarget(HWND mainWindow);
// A shown window to the front of every window (taking the foreground), or to the back.
void BringWindowToFront(HWND window, bool front);
void CloseChildWindows();

}  // namespace shell
