// The window side that every control kind shares.
#pragma once
#include <windows.h>

#include "disp_ctrl_record.h"

namespace controls {

// WM_COMMAND with DCN_STATE, the control id and window, sent to the main window.
void SendStateNotification(const DispCtrlRecord& record);
void InvalidateCtrl(const DispCtrlRecord& record);
// InvalidateRect for a window that is shown (its own style and its parents'). A window that is
// not shown is painted whole when it is (a window being created, a screen being built under the
// main window's held drawing): asking before would cost a wineserver round trip for nothing.
void InvalidateIfShown(HWND window, const RECT* rect, BOOL erase);
// Draws the record through its kind (the drawn kinds only); 1 when the kind draws.
int RedrawDispCtrl(DispCtrlRecord& record);

// The common tail of every control's window procedure: texts, close, the swallowed system keys
// and commands, and the input-method messages under [KELVOR] IMECTRL.
LRESULT DispCtrlDefProc(UINT message, HWND window, WPARAM wParam, LPARAM lParam, int kind);
// What every control's window procedure ends with: the messages of DispCtrlDefProc (WM_DESTROY
// too, except for radio buttons), 1 for "QueryCancelAutoPlay", the default handling for the rest.
LRESULT ControlWindowTail(HWND window, UINT message, WPARAM wParam, LPARAM lParam, int kind);
int GetDispCtrlText(HWND window, int kind, wchar_t* buffer, int size);
int SetDispCtrlText(HWND window, int kind, const wchar_t* text);
bool RegisterSkinClass(WNDPROC proc, UINT style, WNDCLASSEXW& description);
// The system's arrow cursor, the cursor of every control class that names no other.
HCURSOR ArrowCursor();
// Registers "Druvex Child-window%d" with the next class number and copies the name into the record.
bool RegisterCtrlClass(DispCtrlRecord& record, WNDPROC proc, UINT style, HCURSOR cursor, HBRUSH brush);
void TrackMouseHover(HWND window);
// WM_NCPAINT of a control window: nothing to do for a window whose client area is all of it (the
// default handling would still take a window DC, a wineserver round trip for nothing).
bool NonClientPaintNeeded(HWND window);
// Every window of the launcher answers the registered "QueryCancelAutoPlay" with 1.
bool IsQueryCancelAutoPlay(UINT message);
void GetCtrlClientRect(DispCtrlRecord& record);
// Sets the window's size again without moving it, when it does not have that size already.
void SetWindowSizeAgain(HWND window, int width, int height);
// The record's back buffer, compatible with the display.
void CreateBackBuffer(DispCtrlRecord& record, int width, int height);
void ReleaseBackBuffer(DispCtrlRecord& record);

}  // namespace controls
