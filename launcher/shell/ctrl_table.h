// The control table of the current screen: look-ups, destruction, background painting and the
// windows being destroyed. The kinds and their shared window side live in the controls library.
#pragma once
#include <windows.h>

#include "control_kinds.h"
#include "control_window.h"
#include "disp_ctrl_record.h"
#include "focus_keys.h"
#include "shell_state.h"

namespace shell {

controls::DispCtrlRecord* FirstDispCtrl();
controls::DispCtrlRecord* NextInScreen(controls::DispCtrlRecord* record);  // wraps
controls::DispCtrlRecord* PrevInScreen(controls::DispCtrlRecord* record);  // wraps
controls::DispCtrlRecord* FindDispCtrl(HWND window, int id);
controls::DispCtrlRecord* FindDispCtrlByHwnd(HWND window);
controls::DispCtrlRecord* FindNextDispCtrlOfKind(controls::DispCtrlRecord* after, int kind);
HWND GetAnimationCtrlWindow();
// Pauses (false) or resumes (true) the screen's animation, when it has one: the ANIMATION action,
// and the wait-for-medium dialog while it is shown.
void RunScreenAnimation(bool running);
// The standard-control wrapper whose child (the standard control) is the window.
controls::DispCtrlRecord* FindStandardCtrlByChild(HWND child);

controls::DispCtrlRecord* DestroyDispCtrl(controls::DispCtrlRecord* record, bool freeRecord);
void FreeDispCtrlTable();
// The background under the control: the colour of a background-colour control that holds it
// (inside a frame or not), else the main window's picture.
void PaintCtrlBackground(const controls::DispCtrlRecord& record, HDC dc);

void ClearWindowFlags();
void SetWindowFlag(HWND window);
int GetWindowFlag(HWND window);

// Calls fn for every record of the screen in screen order.
template <typename Fn>
void ForEachCtrl(Fn fn)
{
    for (controls::PainRecord* pane = Shell().panes; pane; pane = pane->next)
        for (controls::DispCtrlRecord* r = pane->first; r; r = r->next)
            fn(*r);
}

}  // namespace shell
