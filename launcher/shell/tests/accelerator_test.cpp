// The launcher's accelerator table as the program carries it: one entry, Alt+"?" giving command
// 9999, whatever keys make the character; typed for real and fed as single messages.
#include <gtest/gtest.h>
#include <windows.h>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>
#include "main_window_ids.h"
#include "test_support.h"

namespace {

HACCEL LauncherAccelerators()
{
    return LoadAcceleratorsW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(shell::kAcceleratorTable));
}

// A top-level window that records the accelerator commands it is sent.
class CommandWindow {
public:
    CommandWindow()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KelvorAcceleratorTest";
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, wc.lpszClassName, L"Accelerator test", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50,
                                  200, 100, nullptr, nullptr, wc.hInstance, nullptr);
        commands().clear();
    }
    ~CommandWindow()
    {
        DestroyWindow(window_);
        UnregisterClassW(L"KelvorAcceleratorTest", GetModuleHandleW(nullptr));
    }
    HWND hwnd() const { return window_; }
    static std::vector<WPARAM>& commands()
    {
        static std::vector<WPARAM> seen;
        return seen;
    }

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_COMMAND)
            commands().push_back(wParam);
        return DefWindowProcW(window, message, wParam, lParam);
    }
    HWND window_ = nullptr;
};

TEST(LauncherAccelerators, OneEntry)
{
    HACCEL table = LauncherAccelerators();
    ASSERT_NE(nullptr, table);
    ASSERT_EQ(1, CopyAcceleratorTableW(table, nullptr, 0));
}

// The modifier keys held while a message is translated: the translation reads the thread's key
// state, as it is when the keys are really down.
class HeldKeys {
public:
    explicit HeldKeys(std::initializer_list<int> keys)
    {
        GetKeyboardState(saved_);
        BYTE state[256];
        memcpy(state, saved_, sizeof(state));
        for (int key : keys)
            state[key] = 0x80;
        SetKeyboardState(state);
    }
    ~HeldKeys() { SetKeyboardState(saved_); }

private:
    BYTE saved_[256] = {};
};

struct KeyCase {
    const char* name;
    bool alt, shift;  // held
    UINT message;
    WPARAM key;
    bool command;
};

class LauncherAccelerator : public ::testing::TestWithParam<KeyCase> {};

TEST_P(LauncherAccelerator, GivesItsCommandOnlyForAltQuestionMark)
{
    const KeyCase& c = GetParam();
    CommandWindow target;
    ASSERT_NE(nullptr, target.hwnd());
    bool translated = false;
    {
        std::initializer_list<int> none{}, alt{VK_MENU}, both{VK_MENU, VK_SHIFT}, shift{VK_SHIFT};
        HeldKeys held(c.alt ? (c.shift ? both : alt) : (c.shift ? shift : none));
        const LPARAM context = c.alt ? 0x20000001 : 0x00000001;  // bit 29: Alt is down
        MSG msg{target.hwnd(), c.message, c.key, context};
        translated = TranslateAcceleratorW(target.hwnd(), LauncherAccelerators(), &msg) != 0;
    }
    EXPECT_EQ(c.command, translated);
    const std::vector<WPARAM> expected =
        c.command ? std::vector<WPARAM>{MAKEWPARAM(shell::kAcceleratorCommand, 1)} : std::vector<WPARAM>{};
    EXPECT_EQ(expected, CommandWindow::commands());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LauncherAccelerator,
    ::testing::Values(KeyCase{"AltQuestionMark", true, true, WM_SYSCHAR, L'?', true},
                      KeyCase{"QuestionMarkWithoutAlt", false, true, WM_CHAR, L'?', false},
                      KeyCase{"AltSlash", true, false, WM_SYSCHAR, L'/', false},
                      KeyCase{"AltOtherCharacter", true, false, WM_SYSCHAR, L'a', false},
                      // the key that makes "?" on one layout is no accelerator of its own
                      KeyCase{"AltShiftSlashKey", true, true, WM_SYSKEYDOWN, VK_OEM_2, false},
                      KeyCase{"AltSlashKey", true, false, WM_SYSKEYDOWN, VK_OEM_2, false}),
    [](const ::testing::TestParamInfo<KeyCase>& info) { return std::string(info.param.name); });

void Key(WORD key, bool up)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof(input));
}

// Alt, Shift and the key of "/" and "?" on the test display's US layout, typed into a focused window
// whose loop translates accelerators as the launcher's does.
TEST(LauncherAccelerators, TypedAltQuestionMarkGivesTheCommand)
{
    CommandWindow target;
    ASSERT_NE(nullptr, target.hwnd());
    SetForegroundWindow(target.hwnd());
    SetFocus(target.hwnd());
    HACCEL table = LauncherAccelerators();
    const WORD keys[] = {VK_MENU, VK_SHIFT, VK_OEM_2};
    for (WORD key : keys)
        Key(key, false);
    for (int i = 2; i >= 0; --i)
        Key(keys[i], true);
    const bool seen = testsupport::WaitUntil(
        [&] {
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
                if (TranslateAcceleratorW(msg.hwnd, table, &msg))
                    continue;
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
            return !CommandWindow::commands().empty();
        },
        3000);
    ASSERT_TRUE(seen) << "no command from the typed keys";
    EXPECT_EQ(std::vector<WPARAM>{MAKEWPARAM(shell::kAcceleratorCommand, 1)}, CommandWindow::commands());
}

}  // namespace
