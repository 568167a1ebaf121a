// Pixels of a drawn control read back for checks: a picture taken from a DC or from the screen
// under a window, colour samples with a tolerance, the bounds of a colour, and a BMP file of the
// picture to look at.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace controlstest {

class PixelGrid {
public:
    // The rectangle of a DC (a memory DC with a bitmap selected, or a window's DC).
    static PixelGrid FromDC(HDC dc, const RECT& area);
    // The client area of a window as the screen shows it (child windows included).
    static PixelGrid FromWindow(HWND window);

    int width() const { return width_; }
    int height() const { return height_; }
    COLORREF At(int x, int y) const;  // CLR_INVALID outside the picture
    // Pixels of the rectangle (right and bottom excluded) within tolerance of colour in each channel.
    int CountNear(const RECT& area, COLORREF colour, int tolerance = 0) const;
    // Smallest rectangle (right and bottom excluded) holding every pixel near colour; empty when none.
    RECT BoundsOf(COLORREF colour, int tolerance = 0) const;
    // Pixels of the rectangle that are near none of the given colours.
    int CountOther(const RECT& area, const std::vector<COLORREF>& colours, int tolerance = 0) const;
    bool SaveBmp(const std::wstring& path) const;

private:
    std::vector<COLORREF> pixels_;
    int width_ = 0;
    int height_ = 0;
};

bool Near(COLORREF a, COLORREF b, int tolerance);

}  // namespace controlstest
