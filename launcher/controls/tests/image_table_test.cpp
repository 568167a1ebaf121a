// Image table: loading once per path, sharing, growth, masks and mirrored drawing, checked on pixels.
#include <gtest/gtest.h>
#include <string>
#include "gdi_objects.h"
#include "image_table.h"
#include "test_support.h"

using namespace controls;

namespace {

// The key colour for the masks; the drawing tests expect grey background wherever this colour sat
// in the bitmap.
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// An 8 by 4 bitmap: column 0 red, column 7 blue, magenta in the top-left corner pixel row 1..
void WritePattern(const std::wstring& path)
{
    // The magenta test comes first, so pixel (0, 0) is magenta although it lies in column 0; red
    // begins at row 1. The drawing tests therefore sample the red and blue columns below the top
    // row.
    testsupport::WriteBmp(path, 8, 4, [](int x, int y) -> COLORREF {
        if (y == 0 && x < 2)
            return kMagenta;
        if (x == 0)
            return RGB(255, 0, 0);
        if (x == 7)
            return RGB(0, 0, 255);
        return RGB(0, 200, 0);
    });
}

// A 32-bit memory picture filled with grey 50, so that a test can tell a pixel nothing has drawn
// on from one that was painted. The member order matters: screen_ must exist before dc_, which is
// made from it.
class Canvas {
public:
    Canvas(int w, int h) : screen_(nullptr), dc_(screen_.get())
    {
        BITMAPINFO info{};
        // The negative height makes the rows run from the top down, so At can index y * width_ + x
        // directly. With 32 bits a pixel the rows need no padding.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB};
        bitmap_.reset(CreateDIBSection(screen_.get(), &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0));
        old_ = SelectObject(dc_.get(), bitmap_.get());
        width_ = w;
        RECT all{0, 0, w, h};
        GdiObject<HBRUSH> grey(CreateSolidBrush(RGB(50, 50, 50)));
        FillRect(dc_.get(), &all, grey.get());
    }
    // This body runs before the members are destroyed, and bitmap_ goes before dc_. GDI does not
    // delete a bitmap that is still selected into a device context, so the old one has to go back
    // first.
    ~Canvas() { SelectObject(dc_.get(), old_); }
    HDC dc() const { return dc_.get(); }
    COLORREF At(int x, int y) const
    {
        // GDI may hold drawing calls in a batch; without the flush the bits read below could be
        // older than the last draw.
        GdiFlush();
        DWORD p = bits_[y * width_ + x];
        // The bitmap stores a pixel as 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so the channels
        // are taken apart and put together again: 0x00FF0000 becomes RGB(255, 0, 0). The index is
        // not checked, so x and y must lie inside the canvas.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

private:
    WindowDC screen_;
    MemoryDC dc_;
    GdiObject<HBITMAP> bitmap_;
    HGDIOBJ old_ = nullptr;
    DWORD* bits_ = nullptr;
    int width_ = 0;
};

class ImageTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        path_ = dir_.file(L"pattern.bmp");
        WritePattern(path_);
        ASSERT_TRUE(table_.Create());
    }
    testsupport::TempDir dir_{L"kvimg"};
    std::wstring path_;
    CImageRCCtrl table_;
    // A record left at its defaults; bitmaps added with it come back without a mask.
    DispCtrlRecord opaque_;
};

TEST_F(ImageTableTest, SamePathInAnotherCaseLoadsOnce)
{
    ASSERT_EQ(1, table_.AddTergetBmpDC(path_.c_str(), opaque_));
    std::wstring upper = path_;
    for (auto& c : upper)
        c = towupper(c);
    ASSERT_EQ(1, table_.AddTergetBmpDC(upper.c_str(), opaque_));
    // Two adds succeeded but there is one entry: count() counts bitmaps, not their users.
    EXPECT_EQ(1, table_.count());
    HBITMAP a = nullptr, b = nullptr;
    ASSERT_EQ(1, table_.GetTergetBmpDC(path_.c_str(), &a, nullptr));
    ASSERT_EQ(1, table_.GetTergetBmpDC(upper.c_str(), &b, nullptr));
    EXPECT_EQ(a, b);
}

TEST_F(ImageTableTest, RefusesPathWithoutBackslashAndMissingFile)
{
    EXPECT_EQ(0, table_.AddTergetBmpDC(L"pattern.bmp", opaque_));
    EXPECT_EQ(0, table_.AddTergetBmpDC(dir_.file(L"missing.bmp").c_str(), opaque_));
    // A refused add must leave no entry behind, or later lookups would find a path without a
    // bitmap.
    EXPECT_EQ(0, table_.count());
    EXPECT_EQ(0, table_.GetTergetBmpDC(dir_.file(L"missing.bmp").c_str(), nullptr, nullptr));
}

TEST_F(ImageTableTest, SharedBitmapStaysLoadedUntilLastUserDeletesIt)
{
    // Each successful add counts as one user. Two adds need two deletes: after the first the path
    // is still found, after the second it is not, and a third delete has nothing to take away and
    // returns 0.
    ASSERT_EQ(1, table_.AddTergetBmpDC(path_.c_str(), opaque_));
    ASSERT_EQ(1, table_.AddTergetBmpDC(path_.c_str(), opaque_));
    ASSERT_EQ(1, table_.DeleteTergetBmpDC(path_.c_str()));
    HBITMAP bitmap = nullptr;
    EXPECT_EQ(1, table_.GetTergetBmpDC(path_.c_str(), &bitmap, nullptr)) << "second user still draws it";
    ASSERT_EQ(1, table_.DeleteTergetBmpDC(path_.c_str()));
    EXPECT_EQ(0, table_.GetTergetBmpDC(path_.c_str(), &bitmap, nullptr));
    EXPECT_EQ(0, table_.count());
    EXPECT_EQ(0, table_.DeleteTergetBmpDC(path_.c_str()));
}

// The mask belongs to the record given at the add. A bitmap taken up again after its last delete
// must follow the new record and not keep the maskless state of its first use.
TEST_F(ImageTableTest, ReAddAfterDeleteBuildsMaskWithNewColour)
{
    ASSERT_EQ(1, table_.AddTergetBmpDC(path_.c_str(), opaque_));
    HBITMAP mask = nullptr;
    table_.GetTergetBmpDC(path_.c_str(), nullptr, &mask);
    EXPECT_EQ(nullptr, mask);
    table_.DeleteTergetBmpDC(path_.c_str());
    DispCtrlRecord keyed;
    keyed.transparent = true;
    keyed.transparentColor = kMagenta;
    ASSERT_EQ(1, table_.AddTergetBmpDC(path_.c_str(), keyed));
    table_.GetTergetBmpDC(path_.c_str(), nullptr, &mask);
    EXPECT_NE(nullptr, mask);
}

TEST_F(ImageTableTest, ADeletedBitmapComesBackUnreadUntilTheNextScreenIsBuilt)
{
    ASSERT_EQ(1, table_.AddTergetBmpDC(path_.c_str(), opaque_));
    HBITMAP first = nullptr;
    table_.GetTergetBmpDC(path_.c_str(), &first, nullptr);
    ASSERT_EQ(1, table_.DeleteTergetBmpDC(path_.c_str()));
    // With the file gone, an add that went to the disk would fail, so the success that follows can
    // only come from the bitmap the table kept.
    ASSERT_TRUE(DeleteFileW(path_.c_str()));
    EXPECT_EQ(1, table_.AddTergetBmpDC(path_.c_str(), opaque_)) << "taken up again without reading the file";
    HBITMAP again = nullptr;
    table_.GetTergetBmpDC(path_.c_str(), &again, nullptr);
    EXPECT_EQ(first, again);
    EXPECT_EQ(1, table_.count());
    ASSERT_EQ(1, table_.DeleteTergetBmpDC(path_.c_str()));
    // This ends the grace period: the bitmap without users is let go, so the next add needs the
    // file, which no longer exists.
    table_.ReleaseRetired();
    EXPECT_EQ(0, table_.AddTergetBmpDC(path_.c_str(), opaque_)) << "released: the file would be read again";
    EXPECT_EQ(0, table_.count());
}

TEST_F(ImageTableTest, GrowsAtCapacityAndKeepsEveryEntry)
{
    std::vector<std::wstring> paths;
    for (int i = 0; i < 130; ++i) {
        paths.push_back(dir_.file(L"p" + std::to_wstring(i) + L".bmp"));
        // The red value is the file's index, so a picture that ended up under another path while
        // the table grew would show the wrong colour.
        testsupport::WriteBmp(paths.back(), 2, 2, [i](int, int) { return RGB(i, 0, 0); });
    }
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ(1, table_.AddTergetBmpDC(paths[i].c_str(), opaque_)) << i;
    // Room for 256 is already there with 128 entries in, before the next add asks for it. The two
    // adds that follow then go past 128, and the loop after them checks the old entries along with
    // the new.
    EXPECT_EQ(256, table_.capacity());
    for (int i = 128; i < 130; ++i)
        ASSERT_EQ(1, table_.AddTergetBmpDC(paths[i].c_str(), opaque_));
    EXPECT_EQ(130, table_.count());
    for (int i = 0; i < 130; ++i) {
        HBITMAP bitmap = nullptr;
        ASSERT_EQ(1, table_.GetTergetBmpDC(paths[i].c_str(), &bitmap, nullptr)) << i;
        Canvas canvas(2, 2);
        DrawPlainBitmap(canvas.dc(), 0, 0, bitmap);
        EXPECT_EQ(RGB(i, 0, 0), canvas.At(1, 1)) << i;
    }
}

TEST_F(ImageTableTest, TransparentDrawKeepsBackgroundUnderKeyColour)
{
    DispCtrlRecord keyed;
    keyed.transparent = true;
    keyed.transparentColor = kMagenta;
    ASSERT_EQ(1, table_.AddTergetBmpDC(path_.c_str(), keyed));
    HBITMAP bitmap = nullptr, mask = nullptr;
    ASSERT_EQ(1, table_.GetTergetBmpDC(path_.c_str(), &bitmap, &mask));
    Canvas canvas(12, 6);
    // Drawn at (2, 1), so canvas (x, y) shows bitmap (x - 2, y - 1). Canvas (2, 1) and (3, 1) are
    // the two magenta pixels, (2, 2) is red (0, 1), (9, 2) is blue (7, 1), and (10, 2) would be
    // column 8, one past the last.
    DrawTransparentBitmap(canvas.dc(), 2, 1, bitmap, mask, true, false);
    EXPECT_EQ(RGB(50, 50, 50), canvas.At(2, 1)) << "magenta pixel shows the background";
    EXPECT_EQ(RGB(50, 50, 50), canvas.At(3, 1));
    EXPECT_EQ(RGB(255, 0, 0), canvas.At(2, 2));
    EXPECT_EQ(RGB(0, 200, 0), canvas.At(4, 1));
    EXPECT_EQ(RGB(0, 0, 255), canvas.At(9, 2));
    EXPECT_EQ(RGB(50, 50, 50), canvas.At(10, 2)) << "nothing drawn beyond the bitmap";
}

TEST_F(ImageTableTest, MirroredDrawCoversSameColumnsFlipped)
{
    ASSERT_EQ(1, table_.AddTergetBmpDC(path_.c_str(), opaque_));
    HBITMAP bitmap = nullptr;
    ASSERT_EQ(1, table_.GetTergetBmpDC(path_.c_str(), &bitmap, nullptr));
    Canvas canvas(12, 6);
    // Mirrored, bitmap column c lands at 2 + 7 - c: column 7 at 2 and column 0 at 9. Columns 1 and
    // 10 are the neighbours just outside, which catch a flip that is off by one. Row 2 is bitmap
    // row 1, clear of the magenta.
    DrawTransparentBitmap(canvas.dc(), 2, 1, bitmap, nullptr, false, true);
    EXPECT_EQ(RGB(50, 50, 50), canvas.At(1, 2));
    EXPECT_EQ(RGB(0, 0, 255), canvas.At(2, 2)) << "right column lands on the left";
    EXPECT_EQ(RGB(255, 0, 0), canvas.At(9, 2)) << "left column lands at x + w - 1";
    EXPECT_EQ(RGB(50, 50, 50), canvas.At(10, 2));
}

TEST_F(ImageTableTest, StretchedDrawFillsGivenSize)
{
    ASSERT_EQ(1, table_.AddTergetBmpDC(path_.c_str(), opaque_));
    HBITMAP bitmap = nullptr;
    table_.GetTergetBmpDC(path_.c_str(), &bitmap, nullptr);
    Canvas canvas(20, 10);
    // Twice the size in both directions, so canvas (1, 4) comes from bitmap (0, 2) and (15, 4)
    // from (7, 2). Column 16 is the first one outside.
    DrawTransparentBitmapEX(canvas.dc(), 0, 0, 16, 8, bitmap, nullptr, false, false);
    EXPECT_EQ(RGB(255, 0, 0), canvas.At(1, 4));
    EXPECT_EQ(RGB(0, 0, 255), canvas.At(15, 4));
    EXPECT_EQ(RGB(50, 50, 50), canvas.At(16, 4));
}

}  // namespace
