#include "gdi_objects.h"

namespace controls {
namespace {

// Bits per pixel of the display, asked once: every such question costs Wine a look at the display
// devices, three wineserver round trips.
int DisplayDepth(HDC display)
{
    static const int depth = GetDeviceCaps(display, BITSPIXEL);
    return depth;
}

class DisplayDC {
public:
    DisplayDC() : dc_(CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr)) {}
    ~DisplayDC() { if (dc_) DeleteDC(dc_); }
    DisplayDC(const DisplayDC&) = delete;
    DisplayDC& operator=(const DisplayDC&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
};

}  // namespace

HDC ScreenDC()
{
    static const DisplayDC display;
    return display.get();
}

// On a display of 24 or 32 bits a 32-bit DIB section, else a bitmap compatible with the DC. Both
// draw the same there, but selecting a device-dependent bitmap into a DC makes Wine compare its
// depth with the display's on every selection, while a DIB section is taken as it is. A memory DC
// passes the format of the bitmap it holds on (a DIB section gives DIB sections).
HBITMAP CreateBufferBitmap(HDC compatible, int width, int height)
{
    if (GetObjectType(compatible) != OBJ_DC || DisplayDepth(compatible) < 24)
        return CreateCompatibleBitmap(compatible, width, height);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    return CreateDIBSection(compatible, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
}

}  // namespace controls
