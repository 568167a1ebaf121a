// Runs the launcher dialogs against a host of the test's own: an interface thread with a
// stand-in main window, texts and variables from tables, and the web-page openings recorded.
#pragma once
#include <windows.h>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace dialogtest {

class DialogHarness {
public:
    DialogHarness();
    ~DialogHarness();
    DialogHarness(const DialogHarness&) = delete;
    DialogHarness& operator=(const DialogHarness&) = delete;

    // Runs the work on the interface thread; the future holds its result once it returns (a
    // modal dialog keeps it running while the test looks at the dialog).
    std::future<int> Run(std::function<int()> work);
    HWND mainWindow() const { return main_; }
    DWORD threadId() const { return threadId_; }

    std::map<std::wstring, std::wstring> variables;  // %NAME% references
    std::map<std::wstring, std::wstring> messages;   // `%MESSAGE%;STRING;KEY` references
    std::vector<std::wstring> opened;                // pages opened through the shell
    std::vector<std::wstring> piped;                 // pages sent to the exec-pipe server
    bool pipePresent = false;
    std::vector<std::wstring> log;
    int noticeExpired = 0;                           // WM_VIEW_NOTICEEXPIRED seen by the main window
    int mediumPresent = 0;                           // WM_VIEW_MEDIAPRESENT seen by the main window

private:
    static LRESULT CALLBACK MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Loop(std::promise<void>& ready);

    std::thread thread_;
    DWORD threadId_ = 0;
    HWND main_ = nullptr;
};

std::wstring Expand(const std::wstring& text, const std::map<std::wstring, std::wstring>& variables,
                    const std::map<std::wstring, std::wstring>& messages);

// A top-level dialog window of this process whose caption is given; null when none appears in time.
HWND WaitForDialog(const std::wstring& caption, DWORD ms = 5000);
std::wstring Text(HWND window);
std::wstring ItemText(HWND dialog, int id);
RECT ItemRect(HWND dialog, int id);  // in screen coordinates
bool IsDefaultButton(HWND dialog, int id);
// Keys as the system delivers them: posted to the window that has the focus in that thread.
void PressKey(DWORD threadId, WPARAM key);
void ClickButton(HWND dialog, int id);
// The window's answer to the registered "QueryCancelAutoPlay" (1 refuses AutoPlay).
LRESULT AskCancelAutoPlay(HWND window);
// Saves a picture of the window (frame included) for a person to look at (testsupport::SaveShot).
void SaveScreenshot(HWND window, const std::wstring& name);

}  // namespace dialogtest
