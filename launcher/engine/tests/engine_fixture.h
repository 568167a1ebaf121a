// Test ground of the engine: UTF-16 script files in a scratch folder, a capture of the debug log,
// and a recorder window on a thread of its own that plays the main window.
#pragma once
#include <windows.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

namespace enginetest {

// A name unique to this process and call, for registry keys and files of one test.
std::wstring UniqueName(const wchar_t* tag);

// Turns the debug log on once per process (file mode, old logs kept) and reads what was
// written after the capture started.
class LogCapture {
public:
    LogCapture();
    std::wstring Text() const;
    bool Contains(const std::wstring& piece) const { return Text().find(piece) != std::wstring::npos; }

private:
    size_t start_ = 0;
};

struct RecordedMessage {
    UINT message;
    std::vector<std::wstring> texts;  // wParam decoded as a string list, for the messages that carry one
    WPARAM wParam;
    LPARAM lParam;
};

// A message-only window on its own thread that records the script-to-window messages and answers
// from a table (0 unless told otherwise). A hook may act on a message on the window's thread.
class RecorderWindow {
public:
    RecorderWindow();
    ~RecorderWindow();
    HWND hwnd() const { return hwnd_; }
    void SetAnswer(UINT message, LRESULT result);
    void OnMessage(std::function<void(const RecordedMessage&)> hook);
    std::vector<RecordedMessage> Messages() const;
    // Waits until a message of this id has been recorded count times; false after the time-out.
    bool WaitFor(UINT message, DWORD milliseconds, size_t count = 1) const;
    size_t Count(UINT message) const;
    std::vector<std::wstring> Screens() const;  // the paths of every WM_SCRIPT_SCREEN

private:
    static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Record(UINT message, WPARAM wParam, LPARAM lParam);
    void ThreadMain();

    std::thread thread_;
    HWND hwnd_ = nullptr;
    DWORD threadId_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<RecordedMessage> messages_;
    std::map<UINT, LRESULT> answers_;
    std::function<void(const RecordedMessage&)> hook_;
};

}  // namespace enginetest
