// Builds a screen from its screen INI: caption, background, panes and control records.
#pragma once
#include "disp_ctrl_record.h"
#include "engine_protocol.h"

namespace shell {

int ScriptAnalysis();
int RedrawPain();
bool ReadDispCtrlKeys(DispCtrlRecord& record);
int CreateDispCtrl(DispCtrlRecord& record);
// keptFocusId: the control of the pane whose focus the rebuild gives back (0: none).
DispCtrlRecord* ResetDispCtrl(DispCtrlRecord* record, int keptFocusId = 0);

}  // namespace shell
