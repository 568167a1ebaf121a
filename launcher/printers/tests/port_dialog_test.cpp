// The port dialog as the user meets it: a real modal dialog on this thread, driven from a second
// thread with posted keys, read back from its controls and captured from the screen.
#include "port_dialog.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "port_select.h"
#include "printers_resource.h"
#include "screen_capture.h"
#include "script_engine.h"
#include "test_support.h"
#include "variables.h"

namespace {

PortDialogTexts Texts(const wchar_t* caption)
{
    PortDialogTexts texts;
    texts.caption = caption;
    texts.label = L"Choose the port of your printer.";
    texts.back = L"< Back";
    texts.next = L"Next >";
    texts.fontName = L"Tahoma";
    texts.charset = DEFAULT_CHARSET;
    return texts;
}

PortList Ports(std::initializer_list<PortInfo> ports)
{
    PortList list = BuildPortList(ports);
    SortPortList(list);
    return list;
}

std::vector<std::wstring> ListTexts(HWND list)
{
    std::vector<std::wstring> texts;
    const LRESULT count = SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t text[300] = {};
        SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
        texts.push_back(text);
    }
    return texts;
}

std::wstring ItemText(HWND dialog, int id)
{
    wchar_t text[300] = {};
    GetDlgItemTextW(dialog, id, text, 300);
    return text;
}

HWND Focused(HWND dialog)
{
    GUITHREADINFO info = {sizeof info};
    GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info);
    return info.hwndFocus;
}

// The dialog's owner lives on the dialog's thread: a marker posted to it after the keys is handled
// once the keys have been, as the thread takes posted messages in order.
constexpr UINT kMarker = WM_APP + 17;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kMarker) {
        SetEvent(reinterpret_cast<HANDLE>(lParam));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// A key as the keyboard gives it to the focused control; the dialog's own loop sees it first.
void PressKey(HWND dialog, WPARAM key)
{
    HWND target = Focused(dialog);
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    // One event per press. A key that ends the dialog leaves its marker queued until the owner is
    // destroyed; that event stays open, so the marker can never set a closed (reused) handle.
    HANDLE handled = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    PostMessageW(GetWindow(dialog, GW_OWNER), kMarker, 0, reinterpret_cast<LPARAM>(handled));
    // A key that ends the dialog leaves the marker queued until the test thread runs a loop again.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return WaitForSingleObject(handled, 0) == WAIT_OBJECT_0 || !IsWindow(dialog); }, 5000));
    if (WaitForSingleObject(handled, 0) == WAIT_OBJECT_0)
        CloseHandle(handled);
}

// Saves the dialog as it is on the screen beside the test program (for looking at it).
void SaveScreenPicture(HWND window, const wchar_t* name)
{
    testsupport::ScreenCapture::WindowArea(window).SaveBmp(testsupport::JoinPath(testsupport::ProgramDir(), name));
}

class PortDialogTest : public testing::Test {
protected:
    // Runs the dialog here while drive() works on it from another thread.
    PortDialogResult Run(const wchar_t* caption, const PortList& ports, bool rtl, const std::function<void(HWND)>& drive)
    {
        PortDialogResult result = PortDialogResult::Back;
        Drive(caption, [&] { result = RunPortSelectDialog(owner_, GetModuleHandleW(nullptr), rtl, Texts(caption), ports,
                                                          selected_); },
              drive);
        return result;
    }

    // show() opens the dialog here; drive() works on it from another thread.
    void Drive(const wchar_t* caption, const std::function<void()>& show, const std::function<void(HWND)>& drive)
    {
        std::thread driver([&] {
            HWND dialog = nullptr;
            testsupport::WaitUntil([&] { return (dialog = FindWindowW(L"#32770", caption)) != nullptr; }, 10000);
            if (!dialog) {
                ADD_FAILURE() << "no dialog";
                return;
            }
            drive(dialog);
            // A dialog that the steps left open would wait for ever.
            if (testsupport::WaitUntil([&] { return !IsWindow(dialog); }, 2000))
                return;
            ADD_FAILURE() << "the dialog is still open";
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_PORTSELECT_BACK, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_PORTSELECT_BACK)));
        });
        show();
        driver.join();
    }

    void SetUp() override
    {
        WNDCLASSW type = {};
        type.lpfnWndProc = OwnerProc;
        type.hInstance = GetModuleHandleW(nullptr);
        type.lpszClassName = L"KvPortDialogOwner";
        RegisterClassW(&type);
        owner_ = CreateWindowW(L"KvPortDialogOwner", L"port dialog owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               type.hInstance, nullptr);
    }
    void TearDown() override { DestroyWindow(owner_); }

    HWND owner_ = nullptr;
    std::wstring selected_ = L"earlier";
};

TEST_F(PortDialogTest, ShowsTheSpoolersPortsWithLpt1Preselected)
{
    const PortList ports = EnumPrinterPorts();
    std::vector<std::wstring> shown;
    const PortDialogResult result = Run(L"KV port test 1", ports, false, [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_PORTSELECT_LIST);
        shown = ListTexts(list);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0);
        EXPECT_EQ(ItemText(dialog, IDC_PORTSELECT_LABEL), L"Choose the port of your printer.");
        EXPECT_EQ(ItemText(dialog, IDC_PORTSELECT_BACK), L"< Back");
        EXPECT_EQ(ItemText(dialog, IDC_PORTSELECT_NEXT), L"Next >");
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_PORTSELECT_NEXT)));
        EXPECT_EQ(Focused(dialog), GetDlgItem(dialog, IDC_PORTSELECT_NEXT));
        LOGFONTW font = {};
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)), sizeof font, &font);
        EXPECT_STREQ(font.lfFaceName, L"Tahoma");
        HDC screen = GetDC(nullptr);
        EXPECT_EQ(font.lfHeight, -MulDiv(12, GetDeviceCaps(screen, LOGPIXELSY), 72));
        ReleaseDC(nullptr, screen);
        Sleep(200);
        SaveScreenPicture(dialog, L"port_dialog.bmp");
        PressKey(dialog, VK_RETURN);
    });
    EXPECT_EQ(result, PortDialogResult::Next);
    EXPECT_EQ(selected_, L"LPT1:");
    ASSERT_EQ(shown.size(), ports.entries.size());
    EXPECT_EQ(shown.front(), L"LPT1:  (Local Port)");
    EXPECT_EQ(shown[1], L"LPT2:  (Local Port)");
}

TEST_F(PortDialogTest, KeyboardChoosesAnotherPort)
{
    const PortList ports = Ports({{L"COM1:", L"Local Port"}, {L"FILE:", L""}, {L"LPT2:", L"x"}, {L"LPT1:", L"y"}});
    const PortDialogResult result = Run(L"KV port test 2", ports, false, [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_PORTSELECT_LIST);
        EXPECT_EQ(ListTexts(list),
                  (std::vector<std::wstring>{L"LPT1:  (y)", L"LPT2:  (x)", L"COM1:  (Local Port)", L"FILE:  ()"}));
        PressKey(dialog, VK_TAB);  // from Next round to the list
        EXPECT_EQ(Focused(dialog), list);
        PressKey(dialog, VK_DOWN);
        PressKey(dialog, VK_DOWN);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 2);
        PressKey(dialog, VK_ESCAPE);  // does nothing
        EXPECT_TRUE(IsWindow(dialog));
        PressKey(dialog, VK_RETURN);
    });
    EXPECT_EQ(result, PortDialogResult::Next);
    EXPECT_EQ(selected_, L"COM1:");
}

TEST_F(PortDialogTest, BackKeepsTheEarlierPort)
{
    const PortList ports = Ports({{L"COM1:", L"c"}, {L"FILE:", L"f"}});
    const PortDialogResult result = Run(L"KV port test 3", ports, false, [&](HWND dialog) {
        HWND list = GetDlgItem(dialog, IDC_PORTSELECT_LIST);
        EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 1) << "FILE: without LPT1:";
        PressKey(dialog, VK_TAB);
        PressKey(dialog, VK_UP);
        PressKey(dialog, VK_TAB);  // to Back
        EXPECT_EQ(Focused(dialog), GetDlgItem(dialog, IDC_PORTSELECT_BACK));
        PressKey(dialog, VK_SPACE);
    });
    EXPECT_EQ(result, PortDialogResult::Back);
    EXPECT_EQ(selected_, L"earlier");
}

TEST_F(PortDialogTest, WithoutPortsOnlyBackLeads)
{
    const PortList ports = Ports({{L"USB001", L"Virtual printer port for USB"}});
    const PortDialogResult result = Run(L"KV port test 4", ports, false, [&](HWND dialog) {
        EXPECT_EQ(SendDlgItemMessageW(dialog, IDC_PORTSELECT_LIST, LB_GETCOUNT, 0, 0), 0);
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_PORTSELECT_NEXT)));
        PressKey(dialog, VK_RETURN);  // the default button is disabled
        EXPECT_TRUE(IsWindow(dialog));
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_PORTSELECT_BACK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_PORTSELECT_BACK)));
    });
    EXPECT_EQ(result, PortDialogResult::Back);
    EXPECT_EQ(selected_, L"earlier");
}

TEST_F(PortDialogTest, RightToLeftTwinSwapsTheButtons)
{
    const PortList ports = Ports({{L"LPT1:", L"l"}});
    const PortDialogResult result = Run(L"KV port test 5", ports, true, [&](HWND dialog) {
        RECT back, next;
        GetWindowRect(GetDlgItem(dialog, IDC_PORTSELECT_BACK), &back);
        GetWindowRect(GetDlgItem(dialog, IDC_PORTSELECT_NEXT), &next);
        EXPECT_LT(next.left, back.left);
        Sleep(200);
        SaveScreenPicture(dialog, L"port_dialog_rtl.bmp");
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_PORTSELECT_NEXT, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_PORTSELECT_NEXT)));
    });
    EXPECT_EQ(result, PortDialogResult::Next);
    EXPECT_EQ(selected_, L"LPT1:");
}

// The dialog as PORTSELECT opens it: texts and font from the message file as it is now (read
// afresh, not expanded), the twin template when RTLREADING is set, and the answer in LPARAM and
// PORTSELECT; Back gives back the port chosen in the earlier dialog of the run.
TEST_F(PortDialogTest, PortSelectTakesItsTextsFromTheMessageFileAndAnswersInVariables)
{
    testsupport::TempDir folder{L"kvpsel"};
    const std::wstring messages = folder.file(L"message.ini");
    auto writeMessages = [&](const wchar_t* caption, const wchar_t* back, const wchar_t* next) {
        testsupport::WriteUtf16Ini(messages, std::wstring(L"[STRING]\nFONTNAME=Courier New\nCHARSET=186\nKVM2101=") +
                                                 caption + L"\nKVM2102=Choose %WHAT%.\nKVM0005=" + back +
                                                 L"\nKVM0006=" + next + L"\n");
    };
    writeMessages(L"KV port select 1", L"Back 1", L"Next 1");
    CScriptEngine engine;
    engine.Variables().SetString(L"MESSAGE", messages);
    engine.Variables().SetString(L"WHAT", L"a port");
    engine.Variables().SetString(L"RTLREADING", L"0");
    auto show = [&] { ShowPortSelectDialog(engine, owner_, GetModuleHandleW(nullptr)); };

    Drive(L"KV port select 1", show, [&](HWND dialog) {
        EXPECT_EQ(ItemText(dialog, IDC_PORTSELECT_LABEL), L"Choose %WHAT%.");
        EXPECT_EQ(ItemText(dialog, IDC_PORTSELECT_BACK), L"Back 1");
        EXPECT_EQ(ItemText(dialog, IDC_PORTSELECT_NEXT), L"Next 1");
        LOGFONTW font = {};
        GetObjectW(reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, IDC_PORTSELECT_LABEL, WM_GETFONT, 0, 0)),
                   sizeof font, &font);
        EXPECT_STREQ(font.lfFaceName, L"Courier New");
        EXPECT_EQ(font.lfCharSet, 186);
        EXPECT_EQ(font.lfWeight, FW_NORMAL);
        RECT back, next;
        GetWindowRect(GetDlgItem(dialog, IDC_PORTSELECT_BACK), &back);
        GetWindowRect(GetDlgItem(dialog, IDC_PORTSELECT_NEXT), &next);
        EXPECT_LT(back.left, next.left);
        PressKey(dialog, VK_TAB);
        PressKey(dialog, VK_DOWN);  // LPT1: preselected, LPT2: below it
        PressKey(dialog, VK_RETURN);
    });
    EXPECT_EQ(engine.Variables().GetString(L"LPARAM"), L"0");
    EXPECT_EQ(engine.Variables().GetString(L"PORTSELECT"), L"LPT2:");

    writeMessages(L"KV port select 2", L"Back 2", L"Next 2");
    engine.Variables().SetString(L"RTLREADING", L"1");
    engine.Variables().SetString(L"PORTSELECT", L"set by the script");
    Drive(L"KV port select 2", show, [&](HWND dialog) {
        EXPECT_EQ(ItemText(dialog, IDC_PORTSELECT_BACK), L"Back 2");
        RECT back, next;
        GetWindowRect(GetDlgItem(dialog, IDC_PORTSELECT_BACK), &back);
        GetWindowRect(GetDlgItem(dialog, IDC_PORTSELECT_NEXT), &next);
        EXPECT_LT(next.left, back.left) << "the right-to-left twin";
        SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_PORTSELECT_BACK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_PORTSELECT_BACK)));
    });
    EXPECT_EQ(engine.Variables().GetString(L"LPARAM"), L"1");
    EXPECT_EQ(engine.Variables().GetString(L"PORTSELECT"), L"LPT2:");
}

}  // namespace
