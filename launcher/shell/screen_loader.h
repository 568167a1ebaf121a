// Builds a screen from its screen INI: caption, background, panes and control records.
#pragma once
#include "disp_ctrl_record.h"
#include "engine_protocol.h"

namespace shell {

int ScriptAnalysis();
int RedrawPain();
bool ReadDispCtrlKeys(controls::DispCtrlRecord& record);
int CreateDispCtrl(controls::DispCtrlRecord& record);
// keptFocusId: the control of the pane whose focus the rebuild gives back (0: none).
controls::DispCtrlRecord* ResetDispCtrl(controls::DispCtrlRecord* record, int keptFocusId = 0);

}  // namespace shell
