// Pictures are copied into a 32-bit top-down DIB so that every pixel is read from memory.
#include "pixel_probe.h"
#include <cstdio>
#include <cstdlib>

namespace controlstest {
namespace {

std::vector<COLORREF> CopyPixels(HDC source, int x, int y, int width, int height)
{
    std::vector<COLORREF> pixels;
    if (width <= 0 || height <= 0)
        return pixels;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB};
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC memory = CreateCompatibleDC(source);
    if (!dib || !memory) {
        if (dib)
            DeleteObject(dib);
        if (memory)
            DeleteDC(memory);
        return pixels;
    }
    HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY);
    GdiFlush();
    const DWORD* raw = static_cast<const DWORD*>(bits);
    pixels.reserve(static_cast<size_t>(width) * height);
    for (int i = 0; i < width * height; ++i)
        pixels.push_back(RGB((raw[i] >> 16) & 0xFF, (raw[i] >> 8) & 0xFF, raw[i] & 0xFF));
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(dib);
    return pixels;
}

}  // namespace

bool Near(COLORREF a, COLORREF b, int tolerance)
{
    return abs(GetRValue(a) - GetRValue(b)) <= tolerance && abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

PixelGrid PixelGrid::FromDC(HDC dc, const RECT& area)
{
    PixelGrid grid;
    grid.width_ = area.right - area.left;
    grid.height_ = area.bottom - area.top;
    grid.pixels_ = CopyPixels(dc, area.left, area.top, grid.width_, grid.height_);
    if (grid.pixels_.empty())
        grid.width_ = grid.height_ = 0;
    return grid;
}

PixelGrid PixelGrid::FromWindow(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    HDC screen = GetDC(nullptr);
    PixelGrid grid = FromDC(screen, RECT{origin.x, origin.y, origin.x + client.right, origin.y + client.bottom});
    ReleaseDC(nullptr, screen);
    return grid;
}

COLORREF PixelGrid::At(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        return CLR_INVALID;
    return pixels_[static_cast<size_t>(y) * width_ + x];
}

int PixelGrid::CountNear(const RECT& area, COLORREF colour, int tolerance) const
{
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            COLORREF c = At(x, y);
            if (c != CLR_INVALID && Near(c, colour, tolerance))
                ++count;
        }
    return count;
}

int PixelGrid::CountOther(const RECT& area, const std::vector<COLORREF>& colours, int tolerance) const
{
    int count = 0;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            COLORREF c = At(x, y);
            if (c == CLR_INVALID)
                continue;
            bool known = false;
            for (COLORREF k : colours)
                known = known || Near(c, k, tolerance);
            if (!known)
                ++count;
        }
    return count;
}

RECT PixelGrid::BoundsOf(COLORREF colour, int tolerance) const
{
    RECT bounds{width_, height_, 0, 0};
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            if (Near(At(x, y), colour, tolerance)) {
                bounds.left = x < bounds.left ? x : bounds.left;
                bounds.top = y < bounds.top ? y : bounds.top;
                bounds.right = x + 1 > bounds.right ? x + 1 : bounds.right;
                bounds.bottom = y + 1 > bounds.bottom ? y + 1 : bounds.bottom;
            }
    if (bounds.right <= bounds.left)
        return RECT{};
    return bounds;
}

bool PixelGrid::SaveBmp(const std::wstring& path) const
{
    int row = (width_ * 3 + 3) & ~3;
    std::vector<BYTE> data(static_cast<size_t>(row) * height_);
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            COLORREF c = At(x, y);
            BYTE* p = &data[static_cast<size_t>(height_ - 1 - y) * row + x * 3];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(54 + data.size()), 0, 0, 54};
    BITMAPINFOHEADER info{sizeof(info), width_, height_, 1, 24, BI_RGB, static_cast<DWORD>(data.size())};
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f)
        return false;
    bool ok = fwrite(&file, sizeof(file), 1, f) == 1 && fwrite(&info, sizeof(info), 1, f) == 1 &&
              (data.empty() || fwrite(data.data(), data.size(), 1, f) == 1);
    fclose(f);
    return ok;
}

}  // namespace controlstest
