// Builds a screen from its screen INI: caption, background, panes and control records.
#pragma once
#include <string>

#include "disp_ctrl_record.h"
#include "engine_protocol.h"

namespace shell {

// Builds the screen of the screen file (a path of 260 characters or more fails).
int ScriptAnalysis(const std::wstring& screenFile);
// Rebuilds the pane of that name (without regard to case) of the screen being shown; 0 when the
// screen has no such pane.
int RedrawPain(const std::wstring& pane);
bool ReadDispCtrlKeys(controls::DispCtrlRecord& record);
int CreateDispCtrl(controls::DispCtrlRecord& record);
// keptFocusId: the control of the pane whose focus the rebuild gives back (0: none).
controls::DispCtrlRecord* ResetDispCtrl(controls::DispCtrlRecord* record, int keptFocusId = 0);

}  // namespace shell
