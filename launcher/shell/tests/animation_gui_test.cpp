// The animation control on a launcher screen: its frames advance at the interval in the order of
// the frame section, a pause holds the frame shown, a resume goes on from it; an animation that
// cannot play leaves an empty control; either way the screen arms the device-arrival reaction.
#include <gtest/gtest.h>
#include <windows.h>
#include <dbt.h>
#include <vector>
#include "ctrl_table.h"
#include "control_media.h"
#include "engine_protocol.h"
#include "launcher_driver.h"
#include "medium_fixture.h"
#include "device_arrival.h"
#include "test_support.h"

using namespace shelltest;

namespace {

std::wstring Screen(const std::wstring& file)
{
    return OneScreen(L"Animation", L"ANIM", L"[ANIM]\nCLASS=KELVOR_ANIMETION\nAREA=10,10,39,39\nFILE=" + file + L"\n");
}

int FrameIndex(COLORREF c)
{
    for (int i = 0; i < 3; ++i)
        if (c == kFrames[i])
            return i;
    return -1;
}

struct Change {
    int frame;
    DWORD at;
};

// The frames shown at the control's centre while watching, one entry per change.
std::vector<Change> Watch(HWND window, DWORD ms)
{
    std::vector<Change> changes;
    DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        int frame = FrameIndex(Capture::ClientArea(window).At(25, 25));
        if (changes.empty() || changes.back().frame != frame)
            changes.push_back({frame, GetTickCount() - start});
        Sleep(10);
    }
    return changes;
}

class AnimationGui : public ::testing::Test {
protected:
    void Write(const std::wstring& file)
    {
        WriteOneScreenMedium(dir_.path(), OneScreenIni(), Screen(file));
    }
    testsupport::TempDir dir_{L"kvanimgui"};
};

TEST_F(AnimationGui, FramesAdvanceAtTheIntervalAndHoldWhilePaused)
{
    Write(L"%SRC%\\res\\anime\\anime.ini");
    LauncherRun run(dir_.path());
    HWND window = run.WaitForVisibleWindow(15000);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return FrameIndex(Capture::ClientArea(window).At(25, 25)) >= 0; }, 5000));

    std::vector<Change> playing = Watch(window, 1500);
    ASSERT_GE(playing.size(), 5u);
    for (size_t i = 1; i < playing.size(); ++i) {
        EXPECT_EQ(playing[i].frame, (playing[i - 1].frame + 1) % 3) << "frames 1, 2, 3, 1, ... (the comment skipped)";
        if (i >= 2) {
            DWORD gap = playing[i].at - playing[i - 1].at;
            EXPECT_GE(gap, 120u) << i;
            EXPECT_LE(gap, 450u) << i;
        }
    }

    // The ANIMATION action reaches the control through the main window: 0 pauses, 1 resumes.
    SendMessageW(window, WM_SCRIPT_ANIMATION, 0, 0);
    SendMessageW(window, WM_SCRIPT_ANIMATION, 0, 0);  // pausing twice is harmless
    std::vector<Change> paused = Watch(window, 800);
    EXPECT_EQ(paused.size(), 1u) << "a paused animation keeps its frame";
    SendMessageW(window, WM_SCRIPT_ANIMATION, 1, 0);
    std::vector<Change> resumed = Watch(window, 700);
    ASSERT_GE(resumed.size(), 2u);
    EXPECT_EQ(resumed[1].frame, (paused.back().frame + 1) % 3) << "resuming goes on from the frame shown";

    // The entry point of the wait-for-medium dialog does the same.
    ASSERT_NE(ControlWindow(window, L"ANIM"), nullptr);
    shell::RunScreenAnimation(false);
    EXPECT_EQ(Watch(window, 600).size(), 1u);
    shell::RunScreenAnimation(true);
    EXPECT_GE(Watch(window, 600).size(), 2u);
    EXPECT_TRUE(shell::DeviceArrivalArmed()) << "the animation armed the device-arrival reaction";
}

TEST_F(AnimationGui, AnAnimationThatCannotPlayLeavesAnEmptyControlAndStillArms)
{
    Write(L"%SRC%\\res\\anime\\missing.ini");
    LauncherRun run(dir_.path());
    HWND window = run.WaitForVisibleWindow(15000);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitForPixel(window, 700, 300, kBackground, 5000));
    HWND animation = ControlWindow(window, L"ANIM");
    EXPECT_NE(animation, nullptr) << "the control exists";
    SendMessageW(window, WM_SCRIPT_ANIMATION, 1, 0);  // ignored without animation data
    Sleep(300);
    EXPECT_EQ(Capture::ClientArea(window).At(25, 25), kBackground) << "nothing painted";
    EXPECT_TRUE(testsupport::WaitUntil([] { return shell::DeviceArrivalArmed(); }, 2000));
}

// An animation created hidden (IF false) is the screen's animation all the same: the ANIMATION
// action, the wait for the medium and a device arrival pause it, and the arrival it armed is
// answered and reported to the script.
struct Pauser {
    const char* name;
    void (*pause)(HWND main);
};

LRESULT ArriveDevice(HWND main)
{
    DEV_BROADCAST_DEVICEINTERFACE_W arrival = {};
    arrival.dbcc_size = sizeof arrival;
    arrival.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    return SendMessageW(main, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&arrival));
}

const Pauser kPausers[] = {
    {"AnimationAction", [](HWND main) { SendMessageW(main, WM_SCRIPT_ANIMATION, 0, 0); }},
    {"MediumWait", [](HWND) { shell::RunScreenAnimation(false); }},
    {"DeviceArrival",
     [](HWND main) {
         EXPECT_EQ(ArriveDevice(main), 1) << "the armed arrival is answered";
         EXPECT_EQ(WaitForTestValue(L"Device", 5000), L"01") << "DETECTDEVICE_EVENT with the flags set";
     }},
};

void PrintTo(const Pauser& p, std::ostream* os)
{
    *os << p.name;
}

class HiddenAnimation : public AnimationGui, public ::testing::WithParamInterface<Pauser> {};

TEST_P(HiddenAnimation, IsPausedLikeAShownOne)
{
    DeleteTestValue(L"Device");
    WriteOneScreenMedium(dir_.path(),
                         OneScreenIni(L"DETECTDEVICE_EVENT=ON_DEVICE\n",
                                      L"[ON_DEVICE]\nLET=REC_DEVICE\n[REC_DEVICE]\n"
                                      L"@SOFTWARE\\KelvorShellTests;Device@=%DETECTWARNINGFLAG%%DETECTDEVICEFLAG%\n"),
                         OneScreen(L"Animation", L"ANIM",
                                   L"[ANIM]\nCLASS=KELVOR_ANIMETION\nAREA=10,10,39,39\nIF=FALSE\n"
                                   L"FILE=%SRC%\\res\\anime\\anime.ini\n"));
    LauncherRun run(dir_.path());
    HWND window = run.WaitForVisibleWindow(15000);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitForPixel(window, 700, 300, kBackground, 5000));
    HWND animation = ControlWindow(window, L"ANIM");
    ASSERT_NE(animation, nullptr);
    EXPECT_FALSE(IsWindowVisible(animation));
    ASSERT_TRUE(testsupport::WaitUntil([] { return shell::DeviceArrivalArmed(); }, 2000)) << "it armed the arrival";

    GetParam().pause(window);
    SendMessageW(animation, WM_NULL, 0, 0);  // a pause posted to the control has been taken
    ShowWindow(animation, SW_SHOWNA);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return FrameIndex(Capture::ClientArea(window).At(25, 25)) >= 0; }, 3000));
    EXPECT_EQ(Watch(window, 800).size(), 1u) << "the animation holds its frame";
    SendMessageW(window, WM_SCRIPT_ANIMATION, 1, 0);
    EXPECT_GE(Watch(window, 700).size(), 2u) << "and plays again when resumed";
}

INSTANTIATE_TEST_SUITE_P(Pausers, HiddenAnimation, ::testing::ValuesIn(kPausers),
                         [](const ::testing::TestParamInfo<Pauser>& info) { return std::string(info.param.name); });

}  // namespace
