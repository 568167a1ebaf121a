// The probe reads back what GDI drew into a memory bitmap, and its BMP file loads as drawn.
#include <gtest/gtest.h>
#include "pixel_probe.h"
#include "test_support.h"

using controlstest::PixelGrid;

namespace {

struct Canvas {
    Canvas(int w, int h)
    {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, w, h);
        ReleaseDC(nullptr, screen);
        old = SelectObject(dc, bitmap);
        RECT all{0, 0, w, h};
        HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        FillRect(dc, &all, white);
        DeleteObject(white);
    }
    ~Canvas()
    {
        SelectObject(dc, old);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    void Fill(RECT r, COLORREF c)
    {
        HBRUSH brush = CreateSolidBrush(c);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

TEST(PixelProbe, ReadsColoursBoundsAndCountsOfADrawnPicture)
{
    Canvas canvas(40, 30);
    canvas.Fill(RECT{5, 6, 15, 10}, RGB(200, 10, 10));
    canvas.Fill(RECT{20, 20, 22, 21}, RGB(10, 10, 200));
    PixelGrid grid = PixelGrid::FromDC(canvas.dc, RECT{0, 0, 40, 30});
    ASSERT_EQ(grid.width(), 40);
    ASSERT_EQ(grid.height(), 30);
    EXPECT_EQ(grid.At(5, 6), RGB(200, 10, 10));
    EXPECT_EQ(grid.At(15, 6), RGB(255, 255, 255));
    EXPECT_EQ(grid.At(40, 0), CLR_INVALID);
    RECT red = grid.BoundsOf(RGB(200, 10, 10));
    EXPECT_EQ(red.left, 5);
    EXPECT_EQ(red.top, 6);
    EXPECT_EQ(red.right, 15);
    EXPECT_EQ(red.bottom, 10);
    EXPECT_EQ(grid.CountNear(RECT{0, 0, 40, 30}, RGB(205, 5, 15), 5), 40);
    EXPECT_EQ(grid.CountNear(RECT{0, 0, 40, 30}, RGB(205, 5, 15), 4), 0);
    EXPECT_EQ(grid.CountOther(RECT{0, 0, 40, 30}, {RGB(255, 255, 255), RGB(200, 10, 10)}), 2);
    EXPECT_TRUE(IsRectEmpty(&(red = grid.BoundsOf(RGB(0, 255, 0)))));
}

TEST(PixelProbe, SavedPictureLoadsBackWithTheSamePixels)
{
    Canvas canvas(13, 7);  // an odd width exercises the row padding
    canvas.Fill(RECT{0, 0, 3, 2}, RGB(1, 2, 3));
    canvas.Fill(RECT{12, 6, 13, 7}, RGB(250, 128, 0));
    PixelGrid grid = PixelGrid::FromDC(canvas.dc, RECT{0, 0, 13, 7});
    testsupport::TempDir dir;
    std::wstring path = dir.file(L"picture.bmp");
    ASSERT_TRUE(grid.SaveBmp(path));
    HBITMAP loaded = static_cast<HBITMAP>(LoadImageW(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0,
                                                     LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    ASSERT_NE(loaded, nullptr);
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, loaded);
    PixelGrid back = PixelGrid::FromDC(dc, RECT{0, 0, 13, 7});
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(loaded);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 13; ++x)
            ASSERT_EQ(back.At(x, y), grid.At(x, y)) << x << "," << y;
    EXPECT_EQ(back.At(12, 6), RGB(250, 128, 0));
}

}  // namespace
