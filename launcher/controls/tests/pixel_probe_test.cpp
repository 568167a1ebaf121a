// The probes read back what a window of the test's own painted.
#include <gtest/gtest.h>
#include "pixel_probe.h"
#include "test_support.h"

using namespace controlstest;

namespace {

// Paints a 40 by 30 popup white with a red and a blue rectangle on it, then checks BoundsOf and
// CountOther against those known shapes. The window procedure does the painting, while the test
// body creates the window, captures its client area and probes the capture. White has to be filled
// first, because later fills cover earlier ones.
LRESULT CALLBACK PaintProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcW(window, message, wParam, lParam);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    auto fill = [dc](RECT r, COLORREF c) {
        HBRUSH brush = CreateSolidBrush(c);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    };
    fill(RECT{0, 0, 40, 30}, RGB(255, 255, 255));
    fill(RECT{5, 6, 15, 10}, RGB(200, 10, 10));
    fill(RECT{20, 20, 22, 21}, RGB(10, 10, 200));
    EndPaint(window, &ps);
    return 0;
}

TEST(PixelProbe, BoundsAndCountsOfAPaintedWindow)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = PaintProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"PixelProbeTest";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(WS_EX_TOPMOST, wc.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 50, 50, 40, 30, nullptr,
                                  nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window, nullptr);
    UpdateWindow(window);
    testsupport::ScreenCapture picture = testsupport::ScreenCapture::ClientArea(window);
    // A single capture could come before the paint is visible, so new ones are taken until the red
    // rectangle's top left pixel shows its colour.
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        picture = testsupport::ScreenCapture::ClientArea(window);
        return picture.At(5, 6) == RGB(200, 10, 10);
    }));
    RECT red = BoundsOf(picture, RGB(200, 10, 10));
    EXPECT_EQ(red.left, 5);
    EXPECT_EQ(red.top, 6);
    EXPECT_EQ(red.right, 15);
    EXPECT_EQ(red.bottom, 10);
    RECT none = BoundsOf(picture, RGB(0, 255, 0));
    EXPECT_TRUE(IsRectEmpty(&none));
    EXPECT_EQ(CountOther(picture, RECT{0, 0, 40, 30}, {RGB(255, 255, 255), RGB(200, 10, 10)}), 2);
    // Every channel given here is 5 away from the painted one, as 250 is from 255: a tolerance of
    // 5 leaves just the 2 blue pixels, one of 4 leaves all 1200.
    EXPECT_EQ(CountOther(picture, RECT{0, 0, 40, 30}, {RGB(250, 250, 250), RGB(205, 5, 15)}, 5), 2);
    EXPECT_EQ(CountOther(picture, RECT{0, 0, 40, 30}, {RGB(250, 250, 250), RGB(205, 5, 15)}, 4), 40 * 30);
    DestroyWindow(window);
    UnregisterClassW(wc.lpszClassName, wc.hInstance);
}

}  // namespace
