// The install-progress window: layout in both directions, texts, the bar after updates, the
// cancel button and its event, one window at a time.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include "control_host.h"
#include "dialog_harness.h"
#include "image_table.h"
#include "install_progress.h"
#include "ctrl_table.h"
#include "launcher_module.h"
#include "test_support.h"

using namespace dialogtest;

namespace {

// The tests make the install-progress window inside a DialogHarness and check its children, place,
// cancel event and cleanup. Calls that touch the window's state go through the harness's Run,
// which executes them on its interface thread and hands back a future; the test thread then
// inspects the window by its handle. The window borrows its background from the shared image
// table, so the table's count shows whether a closed or failed window gave it back. The bitmap
// written here also sets the window's size, which is why the layout checks use these two
// constants.
constexpr int kWidth = 480;
constexpr int kHeight = 170;

void WriteBackground(const std::wstring& path)
{
    // Bitmap rows are padded to a multiple of four bytes. Here 480 * 3 = 1440 already is one, so
    // nothing is added, but another width could need it.
    const int row = (kWidth * 3 + 3) & ~3;
    // The pixels start after 54 bytes of headers, 14 for the file and 40 for the image. With 170
    // rows of 1440 bytes the file is 244854 bytes long.
    std::string data(54 + static_cast<size_t>(row) * kHeight, '\0');
    BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(data.size()), 0, 0, 54};
    BITMAPINFOHEADER info{sizeof(info), kWidth, kHeight, 1, 24, BI_RGB};
    memcpy(&data[0], &file, sizeof(file));
    memcpy(&data[14], &info, sizeof(info));
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            char* p = &data[54 + static_cast<size_t>(y) * row + x * 3];
            const bool corner = x < 6 && y < 6;  // bottom-up rows: a magenta corner at the bottom left
            // A 24-bit pixel is stored as blue, green, red, so FF 00 FF is magenta.
            p[0] = corner ? '\xFF' : '\xE0';
            p[1] = corner ? '\x00' : '\xC8';
            p[2] = corner ? '\xFF' : '\xB4';
        }
    testsupport::WriteBytes(path, data.data(), data.size());
}

struct ProgressFixture {
    DialogHarness h;
    testsupport::TempDir dir{L"kvprogress"};
    ProgressFixture(bool rtl = false)
    {
        shell::SetLauncherInstance(GetModuleHandleW(nullptr));
        // The table must exist before a window is requested, because the window takes its
        // background from it.
        shell::CreateImageTable();
        WriteBackground(dir.file(L"PROGRESS_BG.BMP"));
        h.variables[L"BITMAP"] = dir.path();
        h.variables[L"SRC"] = dir.path();
        // Read when the window is laid out, so the direction is chosen here and not changed later
        // in a test.
        h.variables[L"RTLREADING"] = rtl ? L"1" : L"0";
        h.variables[L"ITEMNAME"] = L"Printer driver";
    }
    ~ProgressFixture()
    {
        // A window can be destroyed only by the thread that made it, hence the harness. The wait
        // matters: the window must have returned its background before the table is freed.
        h.Run([] {
            shell::DestroyInstProgress();
            return 0;
        }).wait();
        shell::FreeImageTable();
    }
    int Create(std::vector<std::wstring> texts, HANDLE event = nullptr)
    {
        // The texts and the handle are captured by value, and get() waits for the result, so the
        // window exists or has been refused when this returns.
        return h.Run([texts, event] { return shell::CreateInstProgressWindow(texts, event) ? 1 : 0; }).get();
    }
    HWND Window()
    {
        // The harness hands back an int. A window handle has only 32 significant bits even in a
        // 64-bit process, so it survives the trip and is widened again here.
        return reinterpret_cast<HWND>(h.Run([] { return static_cast<int>(
                                                     reinterpret_cast<INT_PTR>(shell::InstProgressWindow())); })
                                          .get());
    }
    int BarPosition(HWND window) { return static_cast<int>(SendMessageW(GetDlgItem(window, shell::IDC_PROGRESS_BAR),
                                                                        PBM_GETPOS, 0, 0)); }
};

// The order is fixed: upper line, status text (also the caption), cancel label, percentage as
// text, lower line.
const std::vector<std::wstring> kTexts = {L"Installing %ITEMNAME%", L"Step 1 of 2", L"Cancel", L"42",
                                          L"Please wait"};

POINT ChildPosition(HWND window, int id)
{
    // GetWindowRect answers in screen coordinates. They are converted so that the expected values
    // do not depend on where the window stands.
    RECT rect;
    GetWindowRect(GetDlgItem(window, id), &rect);
    POINT at{rect.left, rect.top};
    ScreenToClient(window, &at);
    return at;
}

TEST(InstProgress, TextsLayoutAndBar)
{
    ProgressFixture f;
    ASSERT_EQ(1, f.Create(kTexts));
    HWND window = f.Window();
    ASSERT_TRUE(window);
    RECT rect;
    GetWindowRect(window, &rect);
    // The size comes from the background bitmap, not from a dialog template.
    EXPECT_EQ(kWidth, rect.right - rect.left);
    EXPECT_EQ(kHeight, rect.bottom - rect.top);
    EXPECT_EQ(L"Step 1 of 2", Text(window)) << "the caption is the status text";
    EXPECT_EQ(L"Installing Printer driver", ItemText(window, shell::IDC_PROGRESS_UPPER));
    EXPECT_EQ(L"Please wait", ItemText(window, shell::IDC_PROGRESS_LOWER));
    EXPECT_EQ(L"Step 1 of 2", ItemText(window, shell::IDC_PROGRESS_STATUS));
    // The name line holds this default until SetInstProgressText is called.
    EXPECT_EQ(L"Application Name", ItemText(window, shell::IDC_PROGRESS_NAME));
    EXPECT_NE(GetDlgItem(window, shell::IDC_PROGRESS_NAME), GetDlgItem(window, shell::IDC_PROGRESS_LOWER))
        << "every child has an id of its own";
    EXPECT_EQ(42, f.BarPosition(window));
    EXPECT_EQ(77, ChildPosition(window, shell::IDC_PROGRESS_UPPER).x);
    EXPECT_EQ(22, ChildPosition(window, shell::IDC_PROGRESS_ANIMATION).x);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, shell::IDC_PROGRESS_CANCEL)));
    EXPECT_NE(0u, GetClassLongPtrW(window, GCLP_HICON)) << "the program's icon, large";
    EXPECT_NE(0u, GetClassLongPtrW(window, GCLP_HICONSM)) << "and small";
    EXPECT_EQ(1, AskCancelAutoPlay(window));
    // The refused request must not touch the window that is already there, which the unchanged
    // caption below confirms.
    EXPECT_EQ(0, f.Create({L"Other", L"Other"})) << "a second window is not made";
    EXPECT_EQ(L"Step 1 of 2", Text(window));

    // The name is set by a call of its own, with its variable replaced, while the update carries
    // the other texts and the percentage.
    f.h.Run([] {
        shell::SetInstProgressText(L"%ITEMNAME% 2.0");
        return shell::UpdateInstProgress({L"Copying", L"Step 2 of 2", L"Cancel", L"75", L"Almost done"}, nullptr);
    }).wait();
    // The bar may reach its position some time after the update has returned, so it is polled.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return f.BarPosition(window) == 75; }, 2000));
    EXPECT_EQ(L"Printer driver 2.0", ItemText(window, shell::IDC_PROGRESS_NAME));
    EXPECT_EQ(L"Step 2 of 2", ItemText(window, shell::IDC_PROGRESS_STATUS));
    EXPECT_EQ(L"Almost done", ItemText(window, shell::IDC_PROGRESS_LOWER));
    SaveScreenshot(window, L"install_progress");
    f.h.Run([] { return shell::UpdateInstProgress({L"x", L"y", L"z", L"many"}, nullptr) ? 1 : 0; }).wait();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return f.BarPosition(window) == 0; }, 2000)) << "a text that is no number is 0";
}

TEST(InstProgress, RightToLeftLayout)
{
    ProgressFixture f(true);
    ASSERT_EQ(1, f.Create(kTexts));
    HWND window = f.Window();
    ASSERT_TRUE(window);
    SaveScreenshot(window, L"install_progress_rtl");
    // The layout is mirrored: the upper line starts at 20 instead of 77, and the animation moves
    // from 22 to 480 - 70 = 410, near the right edge.
    EXPECT_EQ(20, ChildPosition(window, shell::IDC_PROGRESS_UPPER).x);
    EXPECT_EQ(kWidth - 70, ChildPosition(window, shell::IDC_PROGRESS_ANIMATION).x);
    RECT bar;
    GetWindowRect(GetDlgItem(window, shell::IDC_PROGRESS_BAR), &bar);
    // The bar is 480 - 97 = 383 pixels wide.
    EXPECT_EQ(kWidth - 97, bar.right - bar.left);
    // This style mirrors the control itself, so the bar fills from the right.
    EXPECT_NE(0, GetWindowLongW(GetDlgItem(window, shell::IDC_PROGRESS_BAR), GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
}

// Which texts turn to right-to-left reading: the upper line alone; the status text is right-aligned
// in both directions.
struct TextStyleCase {
    const char* name;
    int id;
    bool rightAligned;
    bool rtlReading;
};

class InstProgressRtlText : public ::testing::TestWithParam<TextStyleCase> {};

TEST_P(InstProgressRtlText, AlignmentAndReadingOrder)
{
    ProgressFixture f(true);
    ASSERT_EQ(1, f.Create(kTexts));
    HWND text = GetDlgItem(f.Window(), GetParam().id);
    ASSERT_TRUE(text);
    // The alignment is a number within the type bits and not a flag of its own, so the whole field
    // is masked out and compared. Reading order, checked next, is a single bit.
    EXPECT_EQ(GetParam().rightAligned, (GetWindowLongW(text, GWL_STYLE) & SS_TYPEMASK) == SS_RIGHT) << GetParam().name;
    EXPECT_EQ(GetParam().rtlReading, (GetWindowLongW(text, GWL_EXSTYLE) & WS_EX_RTLREADING) != 0) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Texts, InstProgressRtlText,
                         ::testing::Values(TextStyleCase{"Upper", shell::IDC_PROGRESS_UPPER, true, true},
                                           TextStyleCase{"Lower", shell::IDC_PROGRESS_LOWER, false, false},
                                           TextStyleCase{"Status", shell::IDC_PROGRESS_STATUS, true, false},
                                           TextStyleCase{"Name", shell::IDC_PROGRESS_NAME, false, false}),
                         [](const ::testing::TestParamInfo<TextStyleCase>& info) { return std::string(info.param.name); });

// Centred on the screen, its top 60 pixels above the main window's bottom edge, never above the
// top of the screen and never below the bottom of the work area (its cancel button must stay
// within reach).
constexpr int kAtWorkAreaBottom = -1;

struct PlaceCase {
    const char* name;
    int mainTop, mainHeight;
    int top;  // or kAtWorkAreaBottom
};

RECT PrimaryWorkArea()
{
    // The size field must be filled in before the call, or GetMonitorInfoW refuses the structure.
    MONITORINFO monitor{sizeof(monitor)};
    GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &monitor);
    return monitor.rcWork;
}

class InstProgressPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(InstProgressPlace, BelowTheMainWindowCentredOnTheScreen)
{
    ProgressFixture f;
    // The main window is put off-centre on purpose. Centring on it would give a left edge of 37 +
    // 150 - 240 = -53, which cannot be mistaken for the centre of the screen. It is moved before
    // the progress window is made, so the new place is the one that counts.
    ASSERT_TRUE(SetWindowPos(f.h.mainWindow(), nullptr, 37, GetParam().mainTop, 300, GetParam().mainHeight,
                             SWP_NOZORDER | SWP_NOACTIVATE));
    ASSERT_EQ(1, f.Create(kTexts));
    RECT rect, screen;
    GetWindowRect(f.Window(), &rect);
    GetClientRect(GetDesktopWindow(), &screen);
    EXPECT_EQ(screen.right / 2 - kWidth / 2, rect.left);
    const int top = GetParam().top == kAtWorkAreaBottom ? PrimaryWorkArea().bottom - kHeight : GetParam().top;
    EXPECT_EQ(top, rect.top);
    // The narrow case name is widened character by character, which is enough for its plain ASCII
    // letters.
    SaveScreenshot(f.Window(), L"install_progress_place_" + std::wstring(GetParam().name, GetParam().name + strlen(GetParam().name)));
}

// The main window's bottom edge less 60 gives the top. Below: 300 + 200 - 60 = 440.
// NotAboveTheScreen: 0 + 40 - 60 = -20, raised to 0. NotBelowTheWorkArea: 600 + 560 - 60 = 1100,
// and with a work area ending at 768 it becomes 768 - 170 = 598. The last case tests the limit
// only while the work area ends above 1100 + 170 = 1270.
INSTANTIATE_TEST_SUITE_P(Places, InstProgressPlace,
                         ::testing::Values(PlaceCase{"Below", 300, 200, 440}, PlaceCase{"NotAboveTheScreen", 0, 40, 0},
                                           PlaceCase{"NotBelowTheWorkArea", 600, 560, kAtWorkAreaBottom}),
                         [](const ::testing::TestParamInfo<PlaceCase>& info) { return std::string(info.param.name); });

TEST(InstProgress, CancelButtonSetsTheInstallersEvent)
{
    ProgressFixture f;
    // Created unsignalled and auto-reset, so the successful wait below can only come from the
    // click.
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, L"KELVOR4_CANCEL_EVENT");
    ASSERT_TRUE(event);
    ASSERT_EQ(1, f.Create(kTexts, event));
    HWND window = f.Window();
    HWND cancel = GetDlgItem(window, shell::IDC_PROGRESS_CANCEL);
    // A second handle, opened while the first is still valid, lets the test see the signal later.
    // It asks only for the right to wait.
    HANDLE kept = OpenEventW(SYNCHRONIZE, FALSE, L"KELVOR4_CANCEL_EVENT");
    CloseHandle(event);  // the engine may close its handle while the window shows
    f.h.Run([] {
        shell::UpdateInstProgress({L"Copying", L"Step 2 of 2", L"Cancel", L"50"}, nullptr);
        // The argument reads the opposite way to the function's name: 0 shows and enables the
        // button, 1 hides and disables it again.
        shell::SetInstProgressCancellable(0);
        return 0;
    }).wait();
    EXPECT_TRUE(IsWindowVisible(cancel)) << "an update without an event keeps the installer's";
    EXPECT_TRUE(IsWindowEnabled(cancel));
    EXPECT_EQ(L"Cancel", Text(cancel));
    SaveScreenshot(window, L"install_progress_cancel");
    ClickButton(window, shell::IDC_PROGRESS_CANCEL);
    // The click has to reach the event through a handle the window holds itself, since the one
    // passed to Create is already closed.
    EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(kept, 2000));
    f.h.Run([] {
        shell::SetInstProgressCancellable(1);
        return 0;
    }).wait();
    EXPECT_FALSE(IsWindowVisible(cancel));
    EXPECT_FALSE(IsWindowEnabled(cancel));
    CloseHandle(kept);
}

// The same call that shows the button in the test above must leave it hidden here, because a click
// would have no event to set.
TEST(InstProgress, NoCancelButtonWithoutAnEvent)
{
    ProgressFixture f;
    ASSERT_EQ(1, f.Create(kTexts));
    HWND window = f.Window();
    f.h.Run([] {
        shell::SetInstProgressCancellable(0);
        return 0;
    }).wait();
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(window, shell::IDC_PROGRESS_CANCEL)));
}

TEST(InstProgress, DestroyReleasesTheBackground)
{
    ProgressFixture f;
    ASSERT_EQ(1, f.Create(kTexts));
    HWND window = f.Window();
    // The one entry is the window's background, the only image this test asks for.
    EXPECT_EQ(1, shell::ImageTable()->count());
    f.h.Run([] {
        shell::DestroyInstProgress();
        return 0;
    }).wait();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(nullptr, f.Window());
    EXPECT_EQ(0, shell::ImageTable()->count());
    // With no window there is nothing to update, and the call reports that by returning false.
    EXPECT_EQ(0, f.h.Run([] { return shell::UpdateInstProgress({L"a"}, nullptr) ? 1 : 0; }).get());
}

// A window that could not be made leaves nothing behind: the background it took from the image
// table goes back, and the next request makes the window.
class Obstacle {
public:
    // Virtual because a test holds an obstacle by its base type, and removing the obstacle is the
    // work of the derived destructor.
    virtual ~Obstacle() = default;
};

// The next "Druvex Child-window%d" class already exists, so the window's class cannot be registered.
class TakenClassName : public Obstacle {
public:
    TakenClassName()
    {
        // The name must be the one the window is about to ask for, so no other numbered class may
        // be registered between this and the create request.
        name_ = L"Druvex Child-window" + std::to_wstring(controls::Host().NextClassNumber() + 1);
        WNDCLASSEXW wc{sizeof(wc)};
        wc.lpfnWndProc = DefWindowProcW;
        // Window classes belong to a module. The name collides only if it is registered for the
        // same instance the controls use.
        wc.hInstance = controls::Host().Instance();
        wc.lpszClassName = name_.c_str();
        EXPECT_NE(0, RegisterClassExW(&wc));
    }
    // Frees the name, so that the second create request in the test is not stopped by a leftover
    // class.
    ~TakenClassName() override { UnregisterClassW(name_.c_str(), controls::Host().Instance()); }

private:
    std::wstring name_;
};

// A computer-based-training hook of the interface thread refuses the window's creation.
class RefusedCreation : public Obstacle {
public:
    explicit RefusedCreation(DialogHarness& h) : h_(h)
    {
        // The hook is set from inside the harness so that GetCurrentThreadId names the interface
        // thread, where the window will be made. Waiting for the task also makes hook_ ready for
        // the check below.
        h_.Run([] {
            hook_ = SetWindowsHookExW(WH_CBT, Refuse, nullptr, GetCurrentThreadId());
            return 0;
        }).wait();
        EXPECT_NE(nullptr, hook_);
    }
    ~RefusedCreation() override
    {
        // Waits until the hook is gone, because the next create request would otherwise still be
        // refused.
        h_.Run([] { return UnhookWindowsHookEx(hook_) ? 1 : 0; }).wait();
    }

private:
    static LRESULT CALLBACK Refuse(int code, WPARAM wParam, LPARAM lParam)
    {
        // Only the progress window is refused, by its creation name. Other windows made on this
        // thread go on to the next hook.
        if (code == HCBT_CREATEWND) {
            const CREATESTRUCTW* create = reinterpret_cast<CBT_CREATEWNDW*>(lParam)->lpcs;
            // The name may be null or a resource number instead of a pointer, and both must be
            // ruled out before a string is built from it.
            if (create->lpszName && !IS_INTRESOURCE(create->lpszName) &&
                std::wstring(create->lpszName) == L"Druvex Progress Dialog")
                return 1;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    DialogHarness& h_;
    // Static because Windows calls the hook procedure without any object, and the tasks run on the
    // harness's thread need it too.
    static inline HHOOK hook_ = nullptr;
};

struct FailureCase {
    const char* name;
    // Makes the obstacle at the moment the test wants it, since it must exist only around the
    // first request.
    std::function<std::unique_ptr<Obstacle>(DialogHarness&)> make;
};

class InstProgressFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(InstProgressFailure, GivesTheBackgroundBackAndLeavesNoRecord)
{
    ProgressFixture f;
    {
        // The inner block ends the obstacle before the second request. The fixture is declared
        // outside it, so the harness an obstacle refers to outlives it.
        std::unique_ptr<Obstacle> obstacle = GetParam().make(f.h);
        EXPECT_EQ(0, f.Create(kTexts));
        EXPECT_EQ(nullptr, f.Window());
        // The background may have been taken before the failure, so a failed creation has to give
        // it back as well.
        EXPECT_EQ(0, shell::ImageTable()->count()) << "the background is no longer held";
    }
    ASSERT_EQ(1, f.Create(kTexts)) << "the next request makes the window";
    EXPECT_TRUE(IsWindow(f.Window()));
    EXPECT_EQ(1, shell::ImageTable()->count());
}

INSTANTIATE_TEST_SUITE_P(
    Causes, InstProgressFailure,
    ::testing::Values(
        FailureCase{"ClassNotRegistered", [](DialogHarness&) { return std::make_unique<TakenClassName>(); }},
        FailureCase{"WindowNotCreated", [](DialogHarness& h) { return std::make_unique<RefusedCreation>(h); }}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Closed from outside, the window is gone for the shell too: nothing routes dialog keys to a dead
// handle, the background goes back and the next create request makes a new window.
TEST(InstProgress, ClosedFromOutsideIsForgotten)
{
    ProgressFixture f;
    ASSERT_EQ(1, f.Create(kTexts));
    HWND window = f.Window();
    ASSERT_TRUE(window);
    // Posted, so the close is handled on the window's own thread and not through
    // DestroyInstProgress. The shell must notice it all the same.
    PostMessageW(window, WM_CLOSE, 0, 0);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !IsWindow(window); }, 5000));
    EXPECT_EQ(nullptr, f.Window());
    EXPECT_EQ(0, shell::ImageTable()->count());
    EXPECT_EQ(0, f.h.Run([] { return shell::UpdateInstProgress({L"a"}, nullptr) ? 1 : 0; }).get());
    ASSERT_EQ(1, f.Create(kTexts)) << "a later request is not refused";
    EXPECT_TRUE(IsWindow(f.Window()));
    // A new handle shows that the second request made a window and did not return the dead one.
    EXPECT_NE(window, f.Window());
}

// Leading digits count and the rest is dropped, so "7%" is 7, while a text without a number gives
// 0. The result is held between 0 and 100: "250" becomes 100 and "-5" becomes 0.
TEST(InstProgress, PercentText)
{
    EXPECT_EQ(42, shell::ProgressPercent(L"42"));
    EXPECT_EQ(0, shell::ProgressPercent(L"many"));
    EXPECT_EQ(0, shell::ProgressPercent(L""));
    EXPECT_EQ(100, shell::ProgressPercent(L"250"));
    EXPECT_EQ(0, shell::ProgressPercent(L"-5"));
    EXPECT_EQ(7, shell::ProgressPercent(L"7%"));
}

}  // namespace
