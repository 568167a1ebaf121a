// Builds a screen from its screen INI: caption, background, panes and control records.
#pragma once
#include "disp_ctrl_record.h"

namespace shell {

constexpr UINT WM_VIEW_SCREENBUILT = 0x8C09;
constexpr UINT WM_VIEW_SCREENFAILED = 0x8C0A;

int ScriptAnalysis();
int RedrawPain();
bool ReadDispCtrlKeys(DispCtrlRecord& record);
int CreateDispCtrl(DispCtrlRecord& record);
DispCtrlRecord* ResetDispCtrl(DispCtrlRecord* record);
// Draws a bitmap record (the screen background) into a DC, stretched or tiled.
void DrawBitmapRecord(const DispCtrlRecord& record, HDC dc);

}  // namespace shell
