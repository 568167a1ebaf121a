// The text control and the text drawing shared by the other kinds.
#pragma once
#include <windows.h>
#include "disp_ctrl_record.h"

namespace shell {

// Builds the record's font and selects it into the record's current DC.
void SelectDispFont(DispCtrlRecord& record);
void DeselectDispFont(DispCtrlRecord& record);
// Paints the record's text into its current DC (windowDC), growing the AREA when needed.
void DrawTextCtrl(DispCtrlRecord& record);
RECT TextFocusRect(DispCtrlRecord& record, bool rtl);
UINT MeasureFlags(int align);
UINT DrawFlags(int align);
SIZE MeasureText(DispCtrlRecord& record, RECT bounds);

}  // namespace shell
