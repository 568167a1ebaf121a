// The frame: a rounded frame line with a shadow line offset below and beside it, in a window
// clipped to the frame's rounded shape.
#pragma once
#include <windows.h>
#include "kind_keys.h"

namespace controls {

struct FrameRects {
    RECT shadow;
    RECT frame;
};

// The round rectangles of the two lines for a paint rectangle: both are drawn with pens of the
// frame width, centred on these edges.
FrameRects LayoutFrame(const RECT& paint, const FrameKeys& keys, bool rtl);

}  // namespace controls
