/*
 * Judges captured pictures pixel by pixel and waits for a window to stop changing. Near is the
 * measure by which BoundsOf and CountOther match colours, while SettledPicture compares whole
 * pictures exactly through Same, so even a change of one level in one pixel counts as still
 * drawing.
 */
#include "pixel_probe.h"
#include <algorithm>
#include <cstdlib>

namespace controlstest {

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    // Each channel has to be within the tolerance by itself: at 8, red 250 matches red 255, but a
    // difference of 9 in one channel fails.
    return abs(GetRValue(a) - GetRValue(b)) <= tolerance && abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

RECT BoundsOf(const testsupport::ScreenCapture& picture, COLORREF colour, int tolerance)
{
    // Starts inside out, so the first match sets all four sides: a single match at (3, 5) gives 3,
    // 5, 4, 6. Without a match right stays 0 and the result is empty.
    RECT bounds{picture.width(), picture.height(), 0, 0};
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (Near(picture.At(x, y), colour, tolerance)) {
                bounds.left = std::min<LONG>(bounds.left, x);
                bounds.top = std::min<LONG>(bounds.top, y);
                bounds.right = std::max<LONG>(bounds.right, x + 1);
                bounds.bottom = std::max<LONG>(bounds.bottom, y + 1);
            }
    return bounds.right > bounds.left ? bounds : RECT{};
}

int CountOther(const testsupport::ScreenCapture& picture, const RECT& area, const std::vector<COLORREF>& colours,
               int tolerance)
{
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            COLORREF c = picture.At(x, y);
            // An invalid sample is left out of the count.
            if (c == CLR_INVALID)
                continue;
            bool known = std::any_of(colours.begin(), colours.end(),
                                     [&](COLORREF k) { return Near(c, k, tolerance); });
            count += known ? 0 : 1;
        }
    return count;
}

namespace {

bool Same(const testsupport::ScreenCapture& a, const testsupport::ScreenCapture& b)
{
    // Comparing sizes first keeps the loops within both pictures.
    if (a.width() != b.width() || a.height() != b.height())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.At(x, y) != b.At(x, y))
                return false;
    return true;
}

}  // namespace

testsupport::ScreenCapture SettledPicture(HWND window, DWORD ms, const std::function<void()>& betweenPictures)
{
    if (betweenPictures)
        betweenPictures();
    testsupport::ScreenCapture last = testsupport::ScreenCapture::ClientArea(window);
    DWORD start = GetTickCount();
    // The unsigned difference stays right when the tick count wraps to 0. The time is checked only
    // between rounds, so the last one may run past it.
    while (GetTickCount() - start < ms) {
        Sleep(100);
        if (betweenPictures)
            betweenPictures();
        testsupport::ScreenCapture next = testsupport::ScreenCapture::ClientArea(window);
        bool settled = Same(last, next);
        // The comparison has to come before this move, which replaces the older picture; the
        // newest one is returned either way.
        last = std::move(next);
        if (settled)
            break;
    }
    return last;
}

}  // namespace controlstest
