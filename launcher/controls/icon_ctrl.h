// The icon control: an icon file shown at 16, 32 or 48 pixels.
#pragma once
#include "disp_ctrl_record.h"

namespace controls {

// 48 for ICONSIZE large (2), 32 for medium (1), 16 otherwise.
int IconPixels(int iconSize);

}  // namespace controls
