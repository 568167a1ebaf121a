// The text control and the text drawing shared by the other kinds.
#pragma once
#include <windows.h>
#include "disp_ctrl_record.h"

namespace controls {

// Builds the record's font and selects it into the record's current DC.
void SelectDispFont(DispCtrlRecord& record);
void DeselectDispFont(DispCtrlRecord& record);
// Paints the record's text into its current DC (windowDC), growing the AREA when needed.
void DrawTextCtrl(DispCtrlRecord& record);
RECT TextFocusRect(DispCtrlRecord& record, bool rtl);
// DrawTextExW with right-to-left reading when rtl.
int DrawTextRtl(HDC dc, bool rtl, const wchar_t* text, int count, RECT* rect, UINT format, DRAWTEXTPARAMS* params);
// A logical font of the given points (at 96 dpi), smoothed when the system smooths fonts.
void InitLogFont(int points, bool smoothing, LOGFONTW& font, bool bold);
UINT MeasureFlags(int align);
UINT DrawFlags(int align);
SIZE MeasureText(DispCtrlRecord& record, RECT bounds);

}  // namespace controls
