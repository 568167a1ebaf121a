/*
 * Copies a rectangle of the screen into memory once, then answers questions about its pixels. The
 * two factories work out the rectangle in screen coordinates and the constructor copies it, so
 * later changes to the window do not show. Counting and saving both read through At, which holds
 * the bounds check and the colour conversion.
 */
#include "screen_capture.h"

#include <cstdlib>

#include "test_support.h"

namespace testsupport {

ScreenCapture ScreenCapture::ClientArea(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    // A client rectangle starts at 0,0, so its right and bottom are already the size; just the
    // origin needs turning into screen coordinates.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    return ScreenCapture(origin.x, origin.y, client.right, client.bottom);
}

ScreenCapture ScreenCapture::WindowArea(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return ScreenCapture(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

ScreenCapture::ScreenCapture(int left, int top, int width, int height)
{
    // An empty area leaves a picture of size 0, for which At gives CLR_INVALID and SaveBmp false.
    if (width <= 0 || height <= 0)
        return;
    width_ = width;
    height_ = height;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The negative height puts the top row first, and 32-bit pixels need no row padding, so pixel
    // x,y lies at y * width + x.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width_, -height_, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memory, dib);
    // Wine copies nothing at all when the source reaches past the screen: only the part on the
    // screen is copied, the rest stays black.
    RECT wanted{left, top, left + width, top + height}, onScreen{};
    // The virtual screen spans every monitor, and its left and top may be negative.
    const RECT screenRect{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                          GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                          GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    // The target offset keeps pixels in place: for left = -10 and width 100 on a screen starting
    // at 0, 90 columns go to x = 10.
    if (IntersectRect(&onScreen, &wanted, &screenRect))
        BitBlt(memory, onScreen.left - left, onScreen.top - top, onScreen.right - onScreen.left,
               onScreen.bottom - onScreen.top, screen, onScreen.left, onScreen.top, SRCCOPY);
    // GDI may batch drawing calls, so they are flushed before the bits are read directly.
    GdiFlush();
    if (bits)
        pixels_.assign(static_cast<DWORD*>(bits), static_cast<DWORD*>(bits) + width_ * height_);
    else
        pixels_.assign(static_cast<size_t>(width_) * height_, 0);
    // The bitmap must leave the DC before it is deleted, and its bits go with it, which is why
    // they were copied first.
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
}

COLORREF ScreenCapture::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return CLR_INVALID;
    // COLORREF keeps red in the low byte, the reverse of the stored pixel: 0x00FF8000 comes back
    // as 0x000080FF.
    const DWORD p = pixels_[static_cast<size_t>(y) * width_ + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

int ScreenCapture::CountNear(const RECT& area, COLORREF colour, int tolerance) const
{
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            const COLORREF c = At(x, y);
            // CLR_INVALID has all bits set, so without this test a point outside the picture would
            // count as white.
            if (c == CLR_INVALID)
                continue;
            if (std::abs(GetRValue(c) - GetRValue(colour)) <= tolerance &&
                std::abs(GetGValue(c) - GetGValue(colour)) <= tolerance &&
                std::abs(GetBValue(c) - GetBValue(colour)) <= tolerance)
                ++count;
        }
    return count;
}

bool ScreenCapture::SaveBmp(const std::wstring& path) const
{
    if (width_ <= 0 || height_ <= 0)
        return false;
    return WriteBmp(path, width_, height_, [this](int x, int y) { return At(x, y); });
}

void SaveShot(const ScreenCapture& picture, const std::wstring& name)
{
    const wchar_t* folder = _wgetenv(L"KV_TEST_SHOTS");
    if (!folder || !*folder)
        return;
    picture.SaveBmp(std::wstring(folder) + L"\\" + name + L".bmp");
}

}  // namespace testsupport
