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

#include "engine_host.h"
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

// An engine host of a test, installed for its life: each answer is a function the test may set,
// and what it leaves unset answers as the detached host does. A fixture declares it before its
// engine, so that the engine's destructor still finds it.
class TestEngineHost : public DetachedEngineHost {
public:
    TestEngineHost() : installed_(*this) {}

    std::function<void(CScriptEngine&)> initVariables;
    std::function<void(CScriptEngine&)> setScreenVariables;
    std::function<void(const std::wstring& folder)> deleteFolder;
    std::function<bool(const std::wstring& name, const std::wstring& value)> acceptRerunVariable;
    std::function<bool(const std::wstring& procedure)> acceptRerunStart;

    void InitVariables(CScriptEngine& engine) override;
    void SetScreenVariables(CScriptEngine& engine) override;
    void DeleteFolder(const std::wstring& folder) override;
    bool AcceptRerunVariable(const std::wstring& name, const std::wstring& value) override;
    bool AcceptRerunStart(const std::wstring& procedure) override;

private:
    EngineHostSlot::Scoped installed_;
};

}  // namespace enginetest
