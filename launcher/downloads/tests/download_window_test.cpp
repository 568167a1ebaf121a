// The download window on an interface thread of the test's own: its layout in both reading
// orders, its fonts and place, the system commands and keys it swallows, and the list it reads
// until it closes, also after its worker let go and a builder replaced the engine's list.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "action_dispatch.h"
#include "control_host.h"
#include "disp_ctrl_record.h"
#include "download_actions.h"
#include "download_list.h"
#include "download_window.h"
#include "image_table.h"
#include "ini_cache.h"
#include "screen_capture.h"
#include "script_engine.h"
#include "test_support.h"
#include "variables.h"

namespace {

constexpr int kWidth = 500;  // the background image; the layout's own extent is 478
constexpr int kHeight = 170;
// Posted to the thread and not to a window, so the loop recognises it by its null window handle
// together with this number.
constexpr UINT kRunTask = WM_APP + 7;

// What the download window asks of the launcher, answered by the test: the engine's expansion
// and an image table; nothing of a screen.
class TestHost : public controls::DetachedControlHost {
public:
    controls::CImageRCCtrl* Images() const override { return &images_; }
    std::wstring Expand(const std::wstring& text) const override { return GetScriptEngine()->ExpandMacro(text); }

    // Mutable because Images() is const but hands out a pointer through which the table can be
    // changed.
    mutable controls::CImageRCCtrl images_;
};

// The interface thread: a message loop with a stand-in main window; work runs on it in turn.
class InterfaceThread {
public:
    InterfaceThread()
    {
        // The constructor waits for this promise, so id_ and main_ are set before another thread
        // reads them, and the local promise outlives the thread's use of it.
        std::promise<void> ready;
        thread_ = std::thread([this, &ready] {
            id_ = GetCurrentThreadId();
            main_ = CreateWindowExW(0, L"STATIC", L"Main", WS_POPUP, 100, 300, 400, 200, nullptr, nullptr,
                                    GetModuleHandleW(nullptr), nullptr);
            MSG msg;
            // A thread has no message queue until it first asks for messages, and
            // PostThreadMessageW fails without one. This call creates the queue before the
            // constructor returns.
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);
            ready.set_value();
            while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
                // DispatchMessageW drops messages that have no window, so tasks must be picked out
                // here. A nested loop, such as a menu's, would lose them, and Run then answers -1.
                if (msg.hwnd == nullptr && msg.message == kRunTask) {
                    // Takes back ownership of the heap copy that Run put into the message, so it
                    // is freed after the task has run.
                    std::unique_ptr<std::shared_ptr<std::packaged_task<int()>>> task(
                        reinterpret_cast<std::shared_ptr<std::packaged_task<int()>>*>(msg.lParam));
                    (**task)();
                    continue;
                }
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            // A window can only be destroyed by the thread that created it, hence here and not in
            // the destructor.
            DestroyWindow(main_);
        });
        ready.get_future().wait();
    }
    ~InterfaceThread()
    {
        // The dialog goes first, on its own thread and while the loop still runs; only then is the
        // loop told to quit and the thread joined.
        Run([] {
            DeleteDownloadDialog();
            return 0;
        });
        PostThreadMessageW(id_, WM_QUIT, 0, 0);
        thread_.join();
    }
    // The work's result; -1 when the thread does not come to it in time (a menu loop that should
    // never have opened, say).
    int Run(std::function<int()> work)
    {
        // Shared between Run and the message: if the wait times out, the thread may still run the
        // task after Run has returned.
        auto task = std::make_shared<std::packaged_task<int()>>(std::move(work));
        std::future<int> done = task->get_future();
        PostThreadMessageW(id_, kRunTask, 0, reinterpret_cast<LPARAM>(new std::shared_ptr<std::packaged_task<int()>>(task)));
        return done.wait_for(std::chrono::seconds(10)) == std::future_status::ready ? done.get() : -1;
    }
    HWND main() const { return main_; }

private:
    std::thread thread_;
    DWORD id_ = 0;
    HWND main_ = nullptr;
};

// The five texts of the window's request, one after another.
const wchar_t kBundle[] = L"Downloading the software\0Brivane XY-100 Setup\0Cancel\0" L"0\0\0";

class DownloadWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host, the files and the variables must be in place before a test opens the window,
        // which takes its background, font and texts from them.
        controls::ControlHostSlot::Install(&host_);
        host_.images_.Create();
        ASSERT_TRUE(testsupport::WriteBmp(dir_.file(L"PROGRESS_BG.BMP"), kWidth, kHeight,
                                          [](int, int) { return RGB(224, 232, 240); }));
        testsupport::WriteUtf16Ini(dir_.file(L"message.ini"),
                                   L"[STRING]\nFONTNAME=Tahoma\nKVM1307=%s MB\nKVM1711=Downloading from the web\n"
                                   L"KVM1712=Estimating the time left\nKVM1713=About %d minutes left\n");
        testsupport::WriteUtf16Ini(dir_.file(L"Kelvor4.ini"), L"[KELVOR]\nSCRIPT=MAIN\n");
        Set(L"SRC", dir_.path());
        Set(L"BITMAP", dir_.path());
        Set(L"MESSAGE", dir_.file(L"message.ini"));
        Set(L"INI", dir_.file(L"Kelvor4.ini"));
        Set(L"RTLREADING", L"0");
        Set(L"DL_CANCEL_EVENT", L"0");
        // Makes the engine read the ini files written above and not entries cached earlier.
        engine_.IniCache().Clear();
    }
    void TearDown() override
    {
        // The window and its thread end first, because they still use the list, the engine and the
        // host that are taken away next.
        ui_.reset();
        ReplaceCurrentDownloadList(engine_, nullptr);
        controls::ControlHostSlot::Install(nullptr);
    }
    void Set(const wchar_t* name, const std::wstring& value) { engine_.Variables().SetString(name, value); }

    // A list that its worker has nothing to fetch for: every item arrived already.
    DownloadList* ArrivedList(DWORD count)
    {
        DownloadList* list = CreateDownloadList(count);
        list->workFolder = CreateCountedString(dir_.file(L"DL_FOLDER").c_str());
        for (DWORD i = 0; i < count; ++i) {
            list->items[i] = CreateDownloadItem(L"http://127.0.0.1:9/none.zip", L"App_DL", 1, 6);
            list->items[i]->needsDownload = 0;
            list->items[i]->result = 0;
            // 2 MB, which matches the expected size of 6 thirds, so a list of two items shows a
            // total of 4 MB.
            list->items[i]->bytesReceived = 2 << 20;
        }
        // From here the list belongs to the engine. Tests keep only the pointer and do not release
        // it.
        ReplaceCurrentDownloadList(engine_, list);
        return list;
    }
    HWND Open(DownloadList* list)
    {
        ui_ = std::make_unique<InterfaceThread>();
        HWND main = ui_->main();
        const int made = ui_->Run([=] {
            InitDownloadDialog();
            // The length is given explicitly because the bundle has zeros between its texts; a
            // string built from the pointer alone would end after the first one.
            return CreateDownloadDialog(std::wstring(kBundle, _countof(kBundle)).c_str(), list, main, 5000) ? 1 : 0;
        });
        EXPECT_EQ(1, made);
        // The handle travels as an int, the result type of Run. Windows handles carry only 32
        // significant bits, so widening with the sign restores them in a 64-bit process.
        return reinterpret_cast<HWND>(
            static_cast<INT_PTR>(ui_->Run([] { return static_cast<int>(reinterpret_cast<INT_PTR>(DownloadDialogWindow())); })));
    }
    void Close()
    {
        ui_->Run([] {
            DeleteDownloadDialog();
            return 0;
        });
    }
    static std::wstring TextOf(HWND window)
    {
        wchar_t text[256] = {};
        // The control lives on another thread, so a plain send would block the test if that thread
        // hung. After two seconds, or at once for a hung window, the text stays empty and the
        // comparison fails.
        SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
        return text;
    }
    void Shot(HWND window, const wchar_t* name)
    {
        Sleep(300);  // painted
        testsupport::ScreenCapture::WindowArea(window).SaveBmp(testsupport::JoinPath(testsupport::ProgramDir(), name));
    }

    TestHost host_;
    CScriptEngine engine_;
    testsupport::TempDir dir_{L"kvdlwindow"};
    std::unique_ptr<InterfaceThread> ui_;
};

RECT ChildRect(HWND window, int id)
{
    RECT rect{};
    GetWindowRect(GetDlgItem(window, id), &rect);
    // Mapping both points in one call makes Windows treat them as a rectangle and keep left and
    // right in order when the window is mirrored.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

LOGFONTW FontOf(HWND control)
{
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(font), &font);
    return font;
}

// In the two rectangles right and bottom hold width and height, not edges, and the test compares
// them with differences. A font height of 0 skips the font check, as for the bar.
struct ControlPlace {
    int id;
    RECT leftToRight;  // left, top, width, height
    RECT rightToLeft;
    DWORD exLeftToRight;  // reading and alignment styles expected
    DWORD exRightToLeft;
    int fontHeight;
    int fontWeight;
};

// Left to right, the controls end at 458, 20 short of the layout's own extent of 478. Right to
// left they follow the real width: 20 + 403 = 423 leaves 77 free on the right, the column that the
// animation has on the left in the other order.
const ControlPlace kPlaces[] = {
    {IDC_DOWNLOAD_CANCEL, {195, 120, 92, 23}, {195, 120, 92, 23}, WS_EX_RIGHT, WS_EX_RTLREADING, -13, FW_NORMAL},
    {IDC_DOWNLOAD_AMOUNT, {77, 63, 381, 24}, {20, 63, kWidth - 97, 24}, 0, WS_EX_RTLREADING | WS_EX_RIGHT, -13,
     FW_NORMAL},
    {IDC_DOWNLOAD_REMAINING, {77, 77, 381, 20}, {20, 77, kWidth - 97, 20}, WS_EX_RIGHT, WS_EX_RTLREADING, -13,
     FW_NORMAL},
    {IDC_DOWNLOAD_TITLE, {20, 13, 438, 22}, {20, 13, kWidth - 40, 22}, WS_EX_RIGHT, 0, -13, FW_NORMAL},
    {IDC_DOWNLOAD_HEADLINE, {20, 35, 438, 25}, {20, 35, kWidth - 40, 25}, WS_EX_RIGHT, WS_EX_RTLREADING, -19, FW_BOLD},
    {IDC_DOWNLOAD_BAR, {77, 101, 381, 13}, {20, 101, kWidth - 97, 13}, 0, WS_EX_LAYOUTRTL, 0, 0},
};

TEST_F(DownloadWindowTest, LayoutFontsAndTextsInBothReadingOrders)
{
    for (const bool rtl : {false, true}) {
        // Must be set before the window is opened, since the layout is made for one reading order
        // at its creation.
        Set(L"RTLREADING", rtl ? L"1" : L"0");
        HWND window = Open(ArrivedList(0));
        ASSERT_NE(nullptr, window);
        const char* order = rtl ? "right to left" : "left to right";
        RECT frame{};
        GetWindowRect(window, &frame);
        EXPECT_EQ(kWidth, frame.right - frame.left) << order << ": the size of the background image";
        EXPECT_EQ(kHeight, frame.bottom - frame.top) << order;
        for (const ControlPlace& place : kPlaces) {
            HWND control = GetDlgItem(window, place.id);
            ASSERT_NE(nullptr, control) << order << " " << place.id;
            const RECT at = ChildRect(window, place.id);
            const RECT& want = rtl ? place.rightToLeft : place.leftToRight;
            EXPECT_EQ(want.left, at.left) << order << " " << place.id;
            EXPECT_EQ(want.top, at.top) << order << " " << place.id;
            EXPECT_EQ(want.right, at.right - at.left) << order << " " << place.id;
            EXPECT_EQ(want.bottom, at.bottom - at.top) << order << " " << place.id;
            // Only these three bits are compared; other extended styles that a control carries do
            // not matter here.
            const DWORD styles = WS_EX_RIGHT | WS_EX_RTLREADING | WS_EX_LAYOUTRTL;
            EXPECT_EQ(rtl ? place.exRightToLeft : place.exLeftToRight,
                      static_cast<DWORD>(GetWindowLongW(control, GWL_EXSTYLE)) & styles)
                << order << " " << place.id;
            if (place.fontHeight != 0) {
                const LOGFONTW font = FontOf(control);
                EXPECT_EQ(place.fontHeight, font.lfHeight) << order << " " << place.id;
                EXPECT_EQ(place.fontWeight, font.lfWeight) << order << " " << place.id;
                EXPECT_STREQ(L"Tahoma", font.lfFaceName) << order << " " << place.id;
            }
        }
        const RECT animation = ChildRect(window, IDC_DOWNLOAD_ANIMATION);
        EXPECT_EQ(rtl ? kWidth - 70 : 22, animation.left) << order;
        EXPECT_EQ(65, animation.top) << order;
        // The type of a static control is a number in the low bits and not a set of flags, so it
        // is masked out and compared as a whole.
        EXPECT_EQ(rtl, (GetWindowLongW(GetDlgItem(window, IDC_DOWNLOAD_AMOUNT), GWL_STYLE) & SS_TYPEMASK) == SS_RIGHT)
            << order;
        EXPECT_EQ(L"Brivane XY-100 Setup", TextOf(window)) << order;
        EXPECT_EQ(L"Brivane XY-100 Setup", TextOf(GetDlgItem(window, IDC_DOWNLOAD_TITLE))) << order;
        EXPECT_EQ(L"Cancel", TextOf(GetDlgItem(window, IDC_DOWNLOAD_CANCEL))) << order;
        EXPECT_EQ(L"Downloading from the web", TextOf(GetDlgItem(window, IDC_DOWNLOAD_HEADLINE))) << order;
        EXPECT_EQ(L"Estimating the time left", TextOf(GetDlgItem(window, IDC_DOWNLOAD_REMAINING))) << order;
        Shot(window, rtl ? L"download_window_rtl.bmp" : L"download_window.bmp");
        Close();
        // Ends the old thread before the next round. Assigning a new one in Open would build it
        // first and only then run the old destructor, which deletes the download dialog.
        ui_.reset();
    }
}

TEST_F(DownloadWindowTest, CentredOnTheDesktopAboveTheMainWindow)
{
    // Both rows fit a top edge 60 pixels above the main window's, held at the screen's top: 300
    // gives 240, while 40 would give -20 and gives 0.
    const struct {
        int mainTop;
        int top;
    } cases[] = {{300, 240}, {40, 0}};
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    for (const auto& c : cases) {
        // Open is not used here because the main window has to be moved before the download window
        // is created and places itself by it.
        ui_ = std::make_unique<InterfaceThread>();
        ASSERT_TRUE(SetWindowPos(ui_->main(), nullptr, 37, c.mainTop, 300, 200, SWP_NOZORDER | SWP_NOACTIVATE));
        HWND main = ui_->main();
        DownloadList* list = ArrivedList(0);
        ASSERT_EQ(1, ui_->Run([=] {
            InitDownloadDialog();
            return CreateDownloadDialog(std::wstring(kBundle, _countof(kBundle)).c_str(), list, main, 5000) ? 1 : 0;
        }));
        HWND window = reinterpret_cast<HWND>(static_cast<INT_PTR>(
            ui_->Run([] { return static_cast<int>(reinterpret_cast<INT_PTR>(DownloadDialogWindow())); })));
        RECT frame{};
        GetWindowRect(window, &frame);
        // The main window stands off centre at 37, so a window centred on it instead of on the
        // desktop would be noticed.
        EXPECT_EQ(desktop.left + (desktop.right - desktop.left) / 2 - kWidth / 2, frame.left) << c.mainTop;
        EXPECT_EQ(c.top, frame.top) << c.mainTop;
        EXPECT_EQ(0, ui_->Run([=] { return CreateDownloadDialog(kBundle, list, main, 5001) ? 1 : 0; }))
            << "one download window at a time";
        ui_.reset();
    }
}

// Presses the keys in order and lets them go in reverse, as a hand does with a chord: Alt down, F4
// down, F4 up, Alt up. One SendInput call keeps other input from slipping in between. The keys go
// to whichever window has the foreground.
void Press(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        INPUT down{INPUT_KEYBOARD};
        down.ki.wVk = key;
        inputs.push_back(down);
    }
    for (auto it = keys.end(); it != keys.begin();) {
        INPUT up{INPUT_KEYBOARD};
        up.ki.wVk = *--it;
        up.ki.dwFlags = KEYEVENTF_KEYUP;
        inputs.push_back(up);
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

bool SystemMenuShows()
{
    // #32768 is the window class that Windows uses for menus.
    HWND menu = FindWindowW(L"#32768", nullptr);
    return menu && IsWindowVisible(menu);
}

TEST_F(DownloadWindowTest, CloseAltF4AndAltSpaceAreSwallowed)
{
    HWND window = Open(ArrivedList(0));
    ASSERT_NE(nullptr, window);
    // SetFocus works only for windows of the calling thread's own queue, so it has to run on the
    // interface thread.
    ui_->Run([=] {
        SetForegroundWindow(window);
        SetFocus(window);
        return 0;
    });
    ASSERT_TRUE(testsupport::WaitUntil([&] { return GetForegroundWindow() == window; }, 2000));
    Press({VK_MENU, VK_F4});
    Press({VK_MENU, VK_SPACE});
    // Sends the commands directly as well, so the swallowing is tested without depending on how
    // the keys are translated.
    for (const WPARAM command : {SC_CLOSE, SC_KEYMENU, SC_MINIMIZE})
        PostMessageW(window, WM_SYSCOMMAND, command, 0);
    // The keys arrive in order: a Space on the Cancel button, pressed last, shows that the others
    // reached the window too.
    EXPECT_EQ(0, ui_->Run([=] {
        SetFocus(GetDlgItem(window, IDC_DOWNLOAD_CANCEL));
        return 0;
    })) << "no menu loop holds the window's thread";
    Press({VK_SPACE});
    EXPECT_TRUE(testsupport::WaitUntil([&] { return engine_.Variables().GetString(L"DL_CANCEL_EVENT") == L"1"; }, 3000));
    // An empty task shows that the window's own loop still answers; inside a menu loop it would be
    // lost and Run would give -1.
    EXPECT_EQ(0, ui_->Run([] { return 0; }));
    EXPECT_TRUE(IsWindow(window));
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_FALSE(IsIconic(window));
    EXPECT_FALSE(SystemMenuShows());
    Shot(window, L"download_window_keys.bmp");
    // WM_CLOSE sent directly is not a system command and so is not swallowed. SendMessageW returns
    // only after it is handled, so the window can be checked at once.
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(window)) << "the window's own close destroys it";
}

TEST_F(DownloadWindowTest, TheWindowReadsItsListUntilItClosesAfterAReplacingBuilder)
{
    DownloadList* list = ArrivedList(2);
    HWND window = Open(list);
    ASSERT_NE(nullptr, window);
    // The worker finds nothing to fetch, writes the list into the variables and lets go.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return DownloadListHolds(list) == 1; }, 10000));
    // The one hold left is the window's. The engine's ownership of its current list does not count
    // as a hold.
    EXPECT_EQ(L"2", engine_.Variables().GetString(L"DL_LIST.LISTNUM"));
    // A builder runs before the script closes the window: it replaces the engine's list.
    RegisterDownloadActions();
    const std::wstring script = dir_.file(L"script.ini");
    testsupport::WriteUtf16Ini(script, L"[MAIN]\nVESSARIDOWNLOAD=TRUE\n");
    engine_.IniCache().Clear();
    ExecuteAction(engine_, script, L"MAIN");
    // The old list is still held and thus not freed, so the new one cannot have got the same
    // address and the pointers can be compared.
    ASSERT_NE(list, GetCurrentDownloadList(engine_));
    EXPECT_TRUE(IsDownloadListHeld(list)) << "the window still holds the list it shows";
    // A late notification: the second item reports a megabyte, the first arrived with two.
    PostMessageW(window, 0x8002, 1 << 20, 1);
    // The first item's 2 MB and the reported 1 MB make 3 of 4. The value ends in a space and the
    // message text has one before MB, hence the two spaces.
    EXPECT_TRUE(testsupport::WaitUntil(
        [&] { return TextOf(GetDlgItem(window, IDC_DOWNLOAD_AMOUNT)) == L"3/4  MB"; }, 3000))
        << TextOf(GetDlgItem(window, IDC_DOWNLOAD_AMOUNT));
    // The window's hold was the last one on a list the engine had already given up, so closing
    // ends the list too.
    Close();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsDownloadListHeld(list)) << "released with the window";
}

}  // namespace
