// Pictures of windows as they are on the screen, read with BitBlt from the screen DC (PrintWindow
// draws black for windows that do not handle WM_PRINTCLIENT).
#pragma once
#include <windows.h>
#include <string>
#include <vector>

namespace testsupport {

class ScreenCapture {
public:
    // The client area of the window, or the whole window with its frame.
    static ScreenCapture ClientArea(HWND window);
    static ScreenCapture WindowArea(HWND window);

    // CLR_INVALID outside the picture.
    COLORREF At(int x, int y) const;
    // Pixels of the area within tolerance (per channel) of the colour.
    int CountNear(const RECT& area, COLORREF colour, int tolerance) const;
    // A 24-bit BMP file; false for an empty picture.
    bool SaveBmp(const std::wstring& path) const;
    int width() const { return width_; }
    int height() const { return height_; }

private:
    ScreenCapture(int left, int top, int width, int height);
    std::vector<DWORD> pixels_;  // top-down rows of 0x00RRGGBB
    int width_ = 0;
    int height_ = 0;
};

// Saves the picture as a BMP for a person to look at, in the folder that the environment variable
// KV_TEST_SHOTS names; nothing when it is not set.
void SaveShot(const ScreenCapture& picture, const std::wstring& name);

}  // namespace testsupport
