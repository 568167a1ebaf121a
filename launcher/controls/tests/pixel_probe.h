// Checks on pictures of drawn controls beyond single samples: where a colour lies, and how many
// pixels are of none of the expected colours.
#pragma once
#include <windows.h>
#include <functional>
#include <vector>
#include "screen_capture.h"

namespace controlstest {

bool Near(COLORREF a, COLORREF b, int tolerance);
// Smallest rectangle (right and bottom excluded) holding every pixel near the colour; empty when none.
RECT BoundsOf(const testsupport::ScreenCapture& picture, COLORREF colour, int tolerance = 0);
// Pixels of the area (right and bottom excluded) that are near none of the colours.
int CountOther(const testsupport::ScreenCapture& picture, const RECT& area, const std::vector<COLORREF>& colours,
               int tolerance = 0);

// The window's client area once two pictures 100 milliseconds apart are the same (every control
// has painted), or the last picture when that does not happen within the time. betweenPictures
// runs before each picture (the messages of windows on the test's own thread, say).
testsupport::ScreenCapture SettledPicture(HWND window, DWORD ms = 3000,
                                          const std::function<void()>& betweenPictures = nullptr);

}  // namespace controlstest
