// Drives a launcher that runs inside the test process: starts KelvorMain on its own thread
// (the launcher's interface thread), finds its window, sends input as messages and reads pixels.
#pragma once
#include <windows.h>
#include <string>
#include <functional>
#include <thread>
#include <vector>

#include "screen_capture.h"

namespace shelltest {

class LauncherRun {
public:
    explicit LauncherRun(const std::wstring& medium);
    ~LauncherRun();
    LauncherRun(const LauncherRun&) = delete;
    LauncherRun& operator=(const LauncherRun&) = delete;

    HWND WaitForVisibleWindow(DWORD ms);
    bool WaitForExit(DWORD ms);
    bool Exited() const;
    int result() const { return result_; }
    DWORD threadId() const { return threadId_; }

private:
    std::wstring commandLine_;
    HANDLE done_ = nullptr;
    std::thread thread_;
    volatile LONG exited_ = 0;
    DWORD threadId_ = 0;
    int result_ = -1;
};

// A picture of the main window's client area, read from the screen.
using Capture = testsupport::ScreenCapture;

HWND FocusedWindow(DWORD threadId);
// The control window whose section name is given (case as written), found on the interface thread.
HWND ControlWindow(HWND main, const wchar_t* section);
std::wstring SectionOf(HWND control);
// The section of the thread's focused window: a control's own, or its wrapper's for the standard
// control inside a wrapper.
std::wstring FocusedSection(DWORD threadId);
// The controls that hold the launcher's focus, in screen order: a skin control's mark or a standard
// control's focus flag.
std::vector<std::wstring> FocusHolders(HWND main);
// The window's title.
std::wstring Caption(HWND window);
// Clicks the screen's button until the main window's caption changes (a skinned button ignores
// the pointer until it has painted itself once); false when it never does. waitMs bounds the wait
// for the button to appear.
bool ClickThrough(HWND main, const wchar_t* button, DWORD waitMs);
void PressKey(DWORD threadId, WPARAM key);
void Click(HWND control, int x, int y);
void Hover(HWND control, int x, int y);
// Runs fn on the launcher's interface thread, inside the handling of one message of the main
// window, so that what fn does there (messages sent to the window itself included) happens before
// the window takes anything that is posted meanwhile.
void OnInterfaceThread(HWND main, const std::function<void()>& fn);
// Whether the thread's window has the mouse captured.
HWND CapturedWindow(DWORD threadId);
// Waits until the window has drawn the colour at the point (the screen is built and painted).
bool WaitForPixel(HWND window, int x, int y, COLORREF colour, DWORD ms);
// A fileOwner entry for the machine table that answers Administrators for every file. Wine keeps no
// owners (it reports the prefix user): the launcher's rerun folder, which earlier runs in the
// prefix left, would otherwise never be used again by an elevated launcher.
bool AdministratorsOwnEveryFile(const wchar_t* path, std::wstring& sid);
// Registry values written by the fixture scripts under HKLM\SOFTWARE\KelvorShellTests.
std::wstring ReadTestValue(const wchar_t* name);
void DeleteTestValue(const wchar_t* name);
std::wstring WaitForTestValue(const wchar_t* name, DWORD ms);

}  // namespace shelltest
