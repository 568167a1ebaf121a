// Input-method control of the launcher ([KELVOR] IMECTRL=1): the main window then keeps the
// input method's status window closed while it is active and cancels every composition.
#pragma once
#include <windows.h>

namespace shell {

// Off, status window open.
void ResetInputMethod();
// During window creation: the setting is off until the launcher INI has been read.
void ClearImeControl();
void ReadImeControl(const wchar_t* iniPath);
bool ImeControlled();
bool ImeStatusOpen();

// The WM_IME_* messages of the main window.
LRESULT OnImeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// WM_ACTIVATEAPP: the status window closes while the launcher is active, and opens when it is not.
void OnAppActivation(HWND window, bool active);
// WM_VIEW_IMESTATE: the state of the status window as another window of the launcher left it.
void NoteImeStatus(bool open);
// Before the main window closes: the status window is opened again for the programs after it.
void ReopenImeStatus(HWND window);

}  // namespace shell
