// Damaged skin files: a bitmap file that does not hold what its headers announce is not loaded,
// through the image table and through an animation's own frames alike; whole files load.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <string>
#include <vector>
#include "animation_frames.h"
#include "bitmap_file.h"
#include "image_table.h"
#include "test_support.h"

using namespace controls;

namespace {

using Bytes = std::vector<unsigned char>;

void Put16(Bytes& b, size_t at, uint16_t v)
{
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

void Put32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

// A whole 10 by 10 bitmap file of the depth: an info header of headerSize bytes (12 is the core
// header), the colour table of the depth, the pixel rows; a grey picture.
Bytes WholeBitmap(int bits, uint32_t headerSize = 40, int height = 10)
{
    const int width = 10;
    const size_t entry = headerSize == 12 ? 3 : 4;
    const size_t table = bits <= 8 ? (size_t{1} << bits) * entry : 0;
    const size_t stride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    const size_t pixelStart = 14 + headerSize + table;
    Bytes b(pixelStart + stride * static_cast<size_t>(height < 0 ? -height : height), 0x80);
    std::memset(b.data(), 0, pixelStart);
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, static_cast<uint32_t>(b.size()));
    Put32(b, 10, static_cast<uint32_t>(pixelStart));
    Put32(b, 14, headerSize);
    if (headerSize == 12) {
        Put16(b, 18, static_cast<uint16_t>(width));
        Put16(b, 20, static_cast<uint16_t>(height));
        Put16(b, 22, 1);
        Put16(b, 24, static_cast<uint16_t>(bits));
    } else {
        Put32(b, 18, static_cast<uint32_t>(width));
        Put32(b, 22, static_cast<uint32_t>(height));
        Put16(b, 26, 1);
        Put16(b, 28, static_cast<uint16_t>(bits));
    }
    for (size_t i = 14 + headerSize; i < pixelStart; ++i)
        b[i] = static_cast<unsigned char>(i);
    return b;
}

Bytes Cut(Bytes b, size_t size)
{
    b.resize(size);
    return b;
}

Bytes With32(Bytes b, size_t at, uint32_t v)
{
    Put32(b, at, v);
    return b;
}

// An 8-bit run-length file: a full colour table, then 42 bytes of runs that paint the rows; the
// info header announces that many.
Bytes RunLengthBitmap(uint32_t announced)
{
    Bytes b = WholeBitmap(8);
    const size_t pixelStart = 14 + 40 + 256 * 4;
    b.resize(pixelStart);
    for (int row = 0; row < 10; ++row) {
        b.insert(b.end(), {10, 7});  // ten pixels of colour 7
        b.insert(b.end(), {0, 0});   // end of line
    }
    b.insert(b.end(), {0, 1});       // end of bitmap
    Put32(b, 30, BI_RLE8);
    Put32(b, 34, announced);
    return b;
}

struct FileCase {
    const char* name;
    Bytes data;
    bool loads;
};

std::vector<FileCase> Cases()
{
    const Bytes rgb = WholeBitmap(24);
    const Bytes paletted = WholeBitmap(8);
    Bytes trailing = rgb;
    trailing.insert(trailing.end(), 5, 0);
    return {
        {"Whole24Bit", rgb, true},
        {"Whole8BitWithColourTable", paletted, true},
        {"WholeTopDown", WholeBitmap(24, 40, -10), true},
        {"WholeWithBytesAfterThePixels", trailing, true},
        {"CutInsideTheInfoHeader", Cut(rgb, 39), false},
        {"CutInsideTheFileHeader", Cut(rgb, 13), false},
        {"Empty", Bytes{}, false},
        {"CutInsideTheColourTable", Cut(paletted, 14 + 40 + 100), false},
        {"OneByteShortOfThePixels", Cut(rgb, rgb.size() - 1), false},
        {"PixelsAnnouncedPastTheEnd", With32(rgb, 10, static_cast<uint32_t>(rgb.size())), false},
        {"PixelsAnnouncedInsideTheHeader", With32(rgb, 10, 20), false},
        {"MoreColoursThanTheDepthHas", With32(paletted, 46, 300), false},
        {"WidthBeyondTheFile", With32(rgb, 18, 0x7FFFFFFF), false},
        {"UnknownInfoHeaderSize", With32(rgb, 14, 20), false},
    };
}

class DamagedBitmap : public ::testing::TestWithParam<FileCase> {
protected:
    testsupport::TempDir dir_{L"kvbmpfile"};
};

TEST_P(DamagedBitmap, IsLoadedOnlyWhenWhole)
{
    const FileCase& c = GetParam();
    const std::wstring path = dir_.file(L"SKIN.BMP");
    ASSERT_TRUE(testsupport::WriteBytes(path, c.data.data(), c.data.size()));

    CImageRCCtrl table;
    ASSERT_TRUE(table.Create());
    DispCtrlRecord plain;
    EXPECT_EQ(c.loads ? 1 : 0, table.AddTergetBmpDC(path.c_str(), plain)) << "image table";
    EXPECT_EQ(c.loads ? 1 : 0, table.count());

    AnimationBitmaps frames;
    ASSERT_EQ(1u, frames.Load(dir_.path()));
    EXPECT_EQ(c.loads, frames.Find(L"SKIN.BMP") != nullptr) << "animation frames";
}

INSTANTIATE_TEST_SUITE_P(Files, DamagedBitmap, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

// Run-length files cannot become the DIB sections the launcher asks for; their rule is checked
// on the headers alone.
TEST(BitmapFileCheck, RunLengthDataMustFitTheFile)
{
    for (uint32_t announced : {42u, 43u, 4000u, 0u}) {
        const Bytes b = RunLengthBitmap(announced);
        EXPECT_EQ(announced == 42u, BitmapFileIsComplete(b.data(), kBitmapHeadBytes, b.size())) << announced;
    }
}

TEST(BitmapFileCheck, ReadsOnlyTheHeadItIsGiven)
{
    const Bytes rgb = WholeBitmap(24);
    EXPECT_TRUE(BitmapFileIsComplete(rgb.data(), kBitmapHeadBytes, rgb.size()));
    EXPECT_FALSE(BitmapFileIsComplete(rgb.data(), 30, rgb.size())) << "a head too short for its info header";
    EXPECT_FALSE(BitmapFileIsComplete(nullptr, 0, rgb.size()));
}

}  // namespace
