// Keyboard focus and the key rules of the current screen.
#pragma once
#include <windows.h>

#include <string>

#include "disp_ctrl_record.h"

namespace shell {

// The keyboard focus that the main window hands on: the standard control that took it while the
// window did not have it (handed on when the window gets it), the standard button it handed it
// to last, and whether the screen has standard controls at all. All empty after a reset.
void ResetFocusState();
void SetPendingFocus(HWND window);
void ForgetFocusWindow(HWND window);
HWND LastFocusWindow();
void SetLastFocusWindow(HWND window);
void SetStandardCtrlPresent(bool present);
// WM_SETFOCUS of the main window: the pending control, else the control that holds the focus.
void OnMainWindowFocus();

// 1 skin control, 2 standard control, 0 not focusable (hidden, disabled, or another kind).
int GetFocusKind(const controls::DispCtrlRecord& record);
// The control holding the focus: the first with the focus mark, or a standard control whose focus
// flag is set or whose child has the keyboard focus.
controls::DispCtrlRecord* GetFocusDispCtrl();
// The same look-up passing over one control (NULL: none).
controls::DispCtrlRecord* FindFocusHolder(const controls::DispCtrlRecord* except);
// Clears the mark of the marked skin control; with no mark anywhere, every standard focus flag.
void ClearFocusMarks();
// Gives the keyboard focus back to the standard button the main window focused last, when no skin
// control holds the mark.
void RestoreStandardButtonFocus();
// Gives the keyboard focus back to the standard control with the focus flag when no skin control
// holds the mark: 1 a mark exists, 2 restored, -1 none to restore, -2 no screen.
int RestoreStandardCtrlFocus();
void SetFocusMarkByHwnd(HWND window);
void FocusCheckedRadio(controls::DispCtrlRecord* radio);
void FocusNextCtrl(controls::DispCtrlRecord* current);
void FocusPrevCtrl(controls::DispCtrlRecord* current);
void FocusAwayFromCtrl(controls::DispCtrlRecord* record);
// Marks and focuses the control whose section is the name given (without regard to case).
bool SetFocusByName(const std::wstring& section);
int OnCtrlKeyDown(WPARAM key);
int OnCtrlKeyUp(WPARAM key);
void ReleasePushedButtons();
void ReleaseRadioGroup(controls::DispCtrlRecord& radio);
void FlushInputMessages();

}  // namespace shell
