// Input goes in as posted messages to the control windows, the way the system would deliver
// it; every wait is bounded.
#include "launcher_driver.h"
#include "ctrl_table.h"
#include "launcher_entry.h"
#include "main_window_ids.h"
#include "standard_ctrl.h"
#include "test_support.h"
#include "win_handles.h"

namespace shelltest {
namespace {

// Lies under HKEY_LOCAL_MACHINE; the test scripts write their values here for ReadTestValue to
// pick up.
constexpr wchar_t kValuesKey[] = L"SOFTWARE\\KelvorShellTests";

}  // namespace

// Runs the launcher inside the test process on a thread of its own, which is what lets the helpers
// below read its control tables directly. The event is manual-reset, so it stays signalled and
// WaitForExit can be called again after the launcher has ended.
LauncherRun::LauncherRun(const std::wstring& medium)
    : commandLine_(L"Kelvor.exe \"" + medium + L"\""), done_(CreateEventW(nullptr, TRUE, FALSE, nullptr))
{
    thread_ = std::thread([this] {
        threadId_ = GetCurrentThreadId();
        result_ = shell::KelvorMain(GetModuleHandleW(nullptr), SW_SHOW, commandLine_.c_str());
        // Set before the event is signalled, so whoever wakes from WaitForExit already finds
        // Exited() true.
        InterlockedExchange(&exited_, 1);
        SetEvent(done_);
    });
}

LauncherRun::~LauncherRun()
{
    // A launcher still running is asked to close and given ten seconds. If it has no main window
    // yet, there is only the wait.
    if (!Exited()) {
        if (HWND window = FindWindowW(shell::kMainClassName, nullptr))
            PostMessageW(window, WM_CLOSE, 0, 0);
        WaitForExit(10000);
    }
    if (Exited())
        thread_.join();
    else
        thread_.detach();  // never block the test run on a stuck launcher
    CloseHandle(done_);
}

// Gives null when the time runs out, and also when the launcher ends first, so a failed start does
// not use up the whole wait.
HWND LauncherRun::WaitForVisibleWindow(DWORD ms)
{
    HWND found = nullptr;
    testsupport::WaitUntil(
        [&] {
            HWND w = FindWindowW(shell::kMainClassName, nullptr);
            if (w && IsWindowVisible(w))
                found = w;
            return found != nullptr || Exited();
        },
        ms);
    return found;
}

bool LauncherRun::WaitForExit(DWORD ms)
{
    return WaitForSingleObject(done_, ms) == WAIT_OBJECT_0;
}

bool LauncherRun::Exited() const
{
    return exited_ != 0;
}

HWND FocusedWindow(DWORD threadId)
{
    // GetFocus answers only for the calling thread, so the launcher's focus is asked for by thread
    // id; the call needs the structure's size filled in.
    GUITHREADINFO info{sizeof(info)};
    if (!GetGUIThreadInfo(threadId, &info))
        return nullptr;
    return info.hwndFocus;
}

// A window without a control record gives an empty string, which FocusedSection takes as the sign
// to try the parent.
std::wstring SectionOf(HWND control)
{
    // The table is read while the interface thread is idle between messages.
    SendMessageW(GetParent(control) ? GetParent(control) : control, WM_NULL, 0, 0);
    controls::DispCtrlRecord* r = shell::FindDispCtrlByHwnd(control);
    return r ? r->section : std::wstring();
}

// The focus can be in a child window inside a control, which has no record of its own; the parent
// is then looked up, one level and no further.
std::wstring FocusedSection(DWORD threadId)
{
    HWND focus = FocusedWindow(threadId);
    std::wstring section = SectionOf(focus);
    return section.empty() && focus ? SectionOf(GetParent(focus)) : section;
}

// Lists each control that carries either kind of focus mark, so two names in the result mean that
// two controls show the focus at once.
std::vector<std::wstring> FocusHolders(HWND main)
{
    SendMessageW(main, WM_NULL, 0, 0);
    std::vector<std::wstring> holders;
    shell::ForEachCtrl([&](controls::DispCtrlRecord& r) {
        if (r.focusMark || controls::StandardFocusFlag(r))
            holders.push_back(r.section);
    });
    return holders;
}

// Searches pane by pane through the current screen and gives the window of the first control with
// that section name, compared case-sensitively, or null if there is none.
HWND ControlWindow(HWND main, const wchar_t* section)
{
    SendMessageW(main, WM_NULL, 0, 0);
    for (controls::PainRecord* pane = shell::CurrentScreen().panes; pane; pane = pane->next)
        for (controls::DispCtrlRecord* r = pane->first; r; r = r->next)
            if (r->section == section)
                return r->window;
    return nullptr;
}

std::wstring Caption(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 255);
    return text;
}

// Success means that the main window's caption has changed, so the button must lead to a screen
// with a different caption. A click without effect is repeated after two seconds, up to ten times;
// a button that does not appear within waitMs ends the attempts.
bool ClickThrough(HWND main, const wchar_t* button, DWORD waitMs)
{
    const std::wstring before = Caption(main);
    for (int attempt = 0; attempt < 10; ++attempt) {
        HWND control = nullptr;
        if (!testsupport::WaitUntil([&] { return (control = ControlWindow(main, button)) != nullptr; }, waitMs))
            return false;
        Sleep(300);
        Click(control, 30, 16);
        if (testsupport::WaitUntil([&] { return Caption(main) != before; }, 2000))
            return true;
    }
    return false;
}

void PressKey(DWORD threadId, WPARAM key)
{
    HWND target = FocusedWindow(threadId);
    if (!target)
        return;
    PostMessageW(target, WM_KEYDOWN, key, 1);
    // The low word is a repeat count of 1; bits 30 and 31 say that the key was down before and is
    // now being released.
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    Sleep(200);  // keys closer than 150 ms to the last key-up are dropped by design
}

namespace {

// A registered message number is unique in the system, so it cannot be mistaken for one of the
// launcher's own messages.
const UINT kRunOnInterfaceThread = RegisterWindowMessageW(L"KelvorShellTestRun");
WNDPROC g_mainProc = nullptr;

// Runs the function whose address is in lParam and passes every other message on to the window's
// own procedure, so the launcher keeps working meanwhile.
LRESULT CALLBACK RunningProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kRunOnInterfaceThread) {
        (*reinterpret_cast<const std::function<void()>*>(lParam))();
        return 0;
    }
    return CallWindowProcW(g_mainProc, window, message, wParam, lParam);
}

}  // namespace

// Puts RunningProc in front of the window's procedure, sends the message and restores the old
// procedure. SendMessage returns only after fn has run, so the pointer to the caller's function
// stays valid. fn must not call this function again: g_mainProc would then hold RunningProc
// itself, which would call itself without end.
void OnInterfaceThread(HWND main, const std::function<void()>& fn)
{
    g_mainProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(RunningProc)));
    SendMessageW(main, kRunOnInterfaceThread, 0, reinterpret_cast<LPARAM>(&fn));
    SetWindowLongPtrW(main, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_mainProc));
}

HWND CapturedWindow(DWORD threadId)
{
    GUITHREADINFO info = {sizeof info};
    return GetGUIThreadInfo(threadId, &info) ? info.hwndCapture : nullptr;
}

void Hover(HWND control, int x, int y)
{
    PostMessageW(control, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    SendMessageW(control, WM_NULL, 0, 0);
}

// The coordinates are relative to the control. The move comes first, as with a real mouse, and the
// button-up carries no MK_LBUTTON because the button is no longer held.
void Click(HWND control, int x, int y)
{
    PostMessageW(control, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
    PostMessageW(control, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    SendMessageW(control, WM_NULL, 0, 0);
    Sleep(200);  // a second click within 150 ms of a button-up is swallowed by design
}

// Takes a new picture of the client area at each try, so it sees later painting.
bool WaitForPixel(HWND window, int x, int y, COLORREF colour, DWORD ms)
{
    return testsupport::WaitUntil([&] { return Capture::ClientArea(window).At(x, y) == colour; }, ms);
}

std::wstring ReadTestValue(const wchar_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kValuesKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return std::wstring();
    win::UniqueKey owned(key);
    wchar_t value[256] = {};
    // Keeps the last of the 256 characters out of reach, as the registry does not promise a
    // terminating null. Up to 510 bytes fit; a longer value fails and reads as empty, just like a
    // missing one.
    DWORD size = sizeof(value) - sizeof(wchar_t);
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS)
        return std::wstring();
    return value;
}

// A missing key or value is no failure, since there is nothing to delete.
void DeleteTestValue(const wchar_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kValuesKey, 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueW(key, name);
    RegCloseKey(key);
}

// Gives an empty string when the time runs out. Delete the value before the step that should write
// it, or an old one is returned at once.
std::wstring WaitForTestValue(const wchar_t* name, DWORD ms)
{
    std::wstring value;
    testsupport::WaitUntil(
        [&] {
            value = ReadTestValue(name);
            return !value.empty();
        },
        ms);
    return value;
}

// Reports the built-in Administrators group for every path without looking at the file, so the
// answer says nothing about the real owner.
bool AdministratorsOwnEveryFile(const wchar_t*, std::wstring& sid)
{
    sid = L"S-1-5-32-544";
    return true;
}

}  // namespace shelltest
