// Control kinds on a window of the test's own, the test their host: each draws from the keys it
// read from its section of the screen file.
#include <gtest/gtest.h>
#include <string>
#include "control_kinds.h"
#include "control_test_host.h"
#include "pixel_probe.h"
#include "shot.h"
#include "test_support.h"

using namespace controls;
using namespace controlstest;

namespace {

constexpr COLORREF kMain = RGB(0, 160, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr int kTolerance = 8;

// Both skins have three pieces: the left and right ones 10 by 20, the middle one 60 by 20.
struct SkinPieces {
    const wchar_t* word;
    COLORREF left, middle, right;
};
const SkinPieces kRedSkin{L"RED", RGB(160, 0, 0), RGB(250, 0, 0), RGB(100, 0, 0)};
const SkinPieces kBlueSkin{L"BLUE", RGB(0, 0, 160), RGB(0, 0, 250), RGB(0, 0, 100)};

const wchar_t kScreen[] = LR"([FRAME]
FRAMECOLOR=255,0,0
FRAMESHADOW=0000FF
FRAMEWIDTH=6
FRAMESHADOWPOS=6
FRAMERGNWIDTH=40
FRAMERGNHEIGHT=40
[BUTTON]
BUTTONCOLOR=%SKIN%
BUTTONSIZE=W
)";

class KindsOnTestWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(testsupport::WriteUtf16Ini(screen_, kScreen));
        for (const SkinPieces& skin : {kRedSkin, kBlueSkin}) {
            WritePiece(L'L', skin.word, 10, skin.left);
            WritePiece(L'M', skin.word, 60, skin.middle);
            WritePiece(L'R', skin.word, 10, skin.right);
        }
        host_.SetVariable(L"BITMAP", dir_.path());
        host_.SetVariable(L"SKIN", L"BLUE");
        ASSERT_NE(host_.ShowMainWindow(400, 200, kMain), nullptr);
    }
    void WritePiece(wchar_t piece, const wchar_t* word, int width, COLORREF colour)
    {
        std::wstring name = std::wstring(L"BTN_") + piece + L"_OFF_" + word + L"_W.BMP";
        ASSERT_TRUE(testsupport::WriteBmp(dir_.file(name), width, 20, [colour](int, int) { return colour; }));
    }

    testsupport::TempDir dir_{L"kvkindsgui"};
    std::wstring screen_ = dir_.file(L"screen.ini");
    TestControlHost host_;
};

// The frame at 20, 20 in the main window, 200 by 120: lines of six pixels centred three pixels
// inside the edges, the shadow line six pixels further in on the top and left sides.
TEST_F(KindsOnTestWindow, FrameDrawsTheLinesAndCornersItsKeysGive)
{
    const DispCtrlRecord& frame = host_.AddControl(screen_, L"FRAME", kKindFrame, RECT{20, 20, 220, 140});
    ASSERT_NE(frame.window, nullptr);
    testsupport::ScreenCapture picture = host_.Picture();
    SaveShot(picture, L"kinds_frame");
    auto at = [&](int x, int y) { return picture.At(20 + x, 20 + y); };
    EXPECT_TRUE(Near(at(100, 2), kRed, kTolerance)) << "the top line, in FRAMECOLOR";
    EXPECT_TRUE(Near(at(2, 60), kRed, kTolerance)) << "the left line";
    EXPECT_TRUE(Near(at(100, 9), kBlue, kTolerance)) << "the shadow below the top line, in FRAMESHADOW";
    EXPECT_TRUE(Near(at(9, 60), kBlue, kTolerance)) << "the shadow beside the left line";
    EXPECT_TRUE(Near(at(100, 60), kWhite, kTolerance)) << "inside the frame";
    EXPECT_TRUE(Near(at(0, 0), kMain, kTolerance)) << "the corners are outside the frame's 40 by 40 ellipse";
    EXPECT_TRUE(Near(at(199, 119), kMain, kTolerance));
    EXPECT_TRUE(Near(at(100, 0), kRed, kTolerance)) << "the edges between the corners are inside";
}

// The button at 240, 20, 80 by 20: its three pieces side by side, from the skin its BUTTONCOLOR
// names through a variable.
TEST_F(KindsOnTestWindow, BitmapButtonDrawsTheSkinItsKeysName)
{
    const DispCtrlRecord& button = host_.AddControl(screen_, L"BUTTON", kKindButton, RECT{240, 20, 320, 40});
    ASSERT_NE(button.window, nullptr);
    testsupport::ScreenCapture picture = host_.Picture();
    SaveShot(picture, L"kinds_button");
    auto at = [&](int x, int y) { return picture.At(240 + x, 20 + y); };
    EXPECT_TRUE(Near(at(5, 10), kBlueSkin.left, kTolerance));
    EXPECT_TRUE(Near(at(40, 10), kBlueSkin.middle, kTolerance));
    EXPECT_TRUE(Near(at(75, 10), kBlueSkin.right, kTolerance));
    const RECT area{240, 20, 320, 40};
    EXPECT_EQ(CountOther(picture, area, {kBlueSkin.left, kBlueSkin.middle, kBlueSkin.right}, kTolerance), 0)
        << "nothing of the other skin";
}

}  // namespace
