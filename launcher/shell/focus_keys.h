// Keyboard focus and the key rules of the current screen.
#pragma once
#include <windows.h>

#include "disp_ctrl_record.h"

namespace shell {

// 1 skin control, 2 standard control, 0 not focusable (hidden, disabled, or another kind).
int GetFocusKind(const DispCtrlRecord& record);
DispCtrlRecord* GetFocusDispCtrl();
void ClearFocusMarks();
void SetFocusMarkByHwnd(HWND window);
void FocusCheckedRadio(DispCtrlRecord* radio);
void FocusNextCtrl(DispCtrlRecord* current);
void FocusPrevCtrl(DispCtrlRecord* current);
void FocusAwayFromCtrl(DispCtrlRecord* record);
// Focuses the control whose section is named in the shell's name buffer.
bool SetFocusByName();
int OnCtrlKeyDown(WPARAM key);
int OnCtrlKeyUp(WPARAM key);
void ReleasePushedButtons();
void ReleaseRadioGroup(DispCtrlRecord& radio);
void FlushInputMessages();

}  // namespace shell
