// Keyboard focus and the key rules of the current screen.
#pragma once
#include <windows.h>

#include "disp_ctrl_record.h"

namespace shell {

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
// Focuses the control whose section is named in the shell's name buffer.
bool SetFocusByName();
int OnCtrlKeyDown(WPARAM key);
int OnCtrlKeyUp(WPARAM key);
void ReleasePushedButtons();
void ReleaseRadioGroup(controls::DispCtrlRecord& radio);
void FlushInputMessages();

}  // namespace shell
