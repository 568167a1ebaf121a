// The bitmap control: one skin bitmap of the image table stretched over its AREA or tiled from
// its top-left corner.
#pragma once
#include <windows.h>
#include "disp_ctrl_record.h"

namespace controls {

// Draws the record's FILE into the DC: stretched over the paint rectangle, corners included, on
// the background the control stands on; or tiled at the bitmap's own size.
void DrawBitmapImage(const DispCtrlRecord& record, HDC dc);

}  // namespace controls
