/*
 * Gives the engine tests a readable debug log, a window that stands in for the main window, and a
 * host whose answers a test can replace. A capture notes the length of the log when it starts and
 * later returns what lies beyond it. The window lives on its own thread: its procedure records
 * each application message, runs the test's hook and replies from a table. Test threads read those
 * records under one mutex and wait on a condition variable for new ones.
 */
#include "engine_fixture.h"

#include <atomic>

#include "debug_log.h"
#include "engine_protocol.h"

namespace enginetest {

std::wstring UniqueName(const wchar_t* tag)
{
    // Atomic, so calls from several threads get different numbers. The counter separates two calls
    // within one tick, and the process id separates test programs running side by side.
    static std::atomic<int> counter{0};
    return std::wstring(tag) + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount()) +
           L"_" + std::to_wstring(++counter);
}

namespace {

std::wstring ReadLogFile()
{
    const std::wstring path = GetDebugLogPath();
    if (path.empty())
        return std::wstring();
    return testsupport::ReadUtf16(path);
}

void EnsureLogOn()
{
    static bool configured = false;
    if (configured)
        return;
    // The log is set up once per process, and later captures share the same file.
    configured = true;
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring ini = std::wstring(temp) + UniqueName(L"kvlog") + L".ini";
    // The system's profile functions read the LOG section: write it as they expect.
    WritePrivateProfileStringW(L"LOG", L"FORMAT", L"1", ini.c_str());
    WritePrivateProfileStringW(L"LOG", L"NOT_DELETE", L"1", ini.c_str());
    SetLauncherIniPath(ini.c_str());
    // The path must be set before this call, and the settings must be read during it, because the
    // file is deleted right after.
    InitDebugLog();
    DeleteFileW(ini.c_str());
}

}  // namespace

LogCapture::LogCapture()
{
    EnsureLogOn();
    // Measured after the log is on, in characters of the decoded text. Output of earlier tests
    // lies before this mark.
    start_ = ReadLogFile().size();
}

std::wstring LogCapture::Text() const
{
    const std::wstring all = ReadLogFile();
    // The check keeps substr from throwing if the file is now shorter. With a start of 120 and 150
    // characters now, the last 30 are returned.
    return all.size() > start_ ? all.substr(start_) : std::wstring();
}

namespace {

// Decides whether wParam is read as a pointer to strings. A message listed here that carries a
// plain number would make Record read from a bad address.
bool CarriesStringList(UINT message)
{
    switch (message) {
    case WM_SCRIPT_SCREEN:
    case WM_SCRIPT_MESSAGEBOX:
    case WM_SCRIPT_TIMEDNOTICE:
    case WM_SCRIPT_REDRAWPAIN:
    case WM_SCRIPT_CREATEPROGRESSDLG:
    case WM_SCRIPT_SELECTFOLDER:
    case WM_SCRIPT_REBOOTMODE:
    case WM_SCRIPT_MESSAGEDLG:
    case WM_SCRIPT_EJECTMODE:
    case WM_SCRIPT_UPDATEPROGRESSDLG:
    case WM_SCRIPT_SETFOCUS:
    case WM_SCRIPT_PROGRESSTEXT:
        return true;
    default:
        return false;
    }
}

const wchar_t kRecorderClass[] = L"KvEngineTestRecorder";

}  // namespace

RecorderWindow::RecorderWindow()
{
    std::mutex ready;
    std::condition_variable readyChanged;
    bool created = false;
    thread_ = std::thread([&] {
        {
            std::lock_guard<std::mutex> lock(ready);
            // The window has to be created on the thread that runs the message loop, since Windows
            // delivers a window's messages to the thread that created it.
            ThreadMain();
            created = true;
        }
        readyChanged.notify_all();
        MSG msg;
        // Ends on WM_QUIT, which gives 0, and on an error, which gives -1.
        while (GetMessageW(&msg, nullptr, 0, 0) > 0)
            DispatchMessageW(&msg);
        // Only the thread that created a window can destroy it.
        DestroyWindow(hwnd_);
    });
    std::unique_lock<std::mutex> lock(ready);
    // The flag covers a notification that comes before this wait, and wake-ups without one.
    readyChanged.wait(lock, [&] { return created; });
}

void RecorderWindow::ThreadMain()
{
    threadId_ = GetCurrentThreadId();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = WndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kRecorderClass;
    RegisterClassW(&wc);  // a second registration fails harmlessly
    hwnd_ = CreateWindowExW(0, kRecorderClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, this);
    // Until this is set, WndProc finds no object and leaves the creation messages to the system.
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

RecorderWindow::~RecorderWindow()
{
    // The thread has a message queue by now, because the constructor waited for its window.
    PostThreadMessageW(threadId_, WM_QUIT, 0, 0);
    thread_.join();
}

LRESULT CALLBACK RecorderWindow::WndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<RecorderWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Messages below WM_USER belong to the system and are not recorded.
    if (!self || message < WM_USER)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    self->Record(message, wParam, lParam);
    // Locked only after Record, so an answer set by the hook already applies to this message.
    std::lock_guard<std::mutex> lock(self->mutex_);
    auto it = self->answers_.find(message);
    return it == self->answers_.end() ? 0 : it->second;
}

void RecorderWindow::Record(UINT message, WPARAM wParam, LPARAM lParam)
{
    RecordedMessage record{message, {}, wParam, lParam};
    // Decoded at once, while the sender's string is still there; tests later read only the copy.
    if (CarriesStringList(message))
        record.texts = script_msg::ParseStringList(reinterpret_cast<const wchar_t*>(wParam));
    std::function<void(const RecordedMessage&)> hook;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        messages_.push_back(record);
        hook = hook_;
    }
    // The hook runs on a copy, outside the lock, because it may call SetAnswer or Messages, which
    // lock the same mutex.
    if (hook)
        hook(record);
    changed_.notify_all();
}

void RecorderWindow::SetAnswer(UINT message, LRESULT result)
{
    std::lock_guard<std::mutex> lock(mutex_);
    answers_[message] = result;
}

void RecorderWindow::OnMessage(std::function<void(const RecordedMessage&)> hook)
{
    std::lock_guard<std::mutex> lock(mutex_);
    hook_ = std::move(hook);
}

std::vector<RecordedMessage> RecorderWindow::Messages() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return messages_;
}

size_t RecorderWindow::Count(UINT message) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    size_t count = 0;
    for (const RecordedMessage& m : messages_)
        count += m.message == message ? 1 : 0;
    return count;
}

bool RecorderWindow::WaitFor(UINT message, DWORD milliseconds, size_t count) const
{
    std::unique_lock<std::mutex> lock(mutex_);
    // Counts from the window's creation, not from this call, so a message that has already arrived
    // satisfies the wait at once.
    return changed_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] {
        size_t seen = 0;
        for (const RecordedMessage& m : messages_)
            seen += m.message == message ? 1 : 0;
        return seen >= count;
    });
}

std::vector<std::wstring> RecorderWindow::Screens() const
{
    std::vector<std::wstring> screens;
    for (const RecordedMessage& m : Messages())
        if (m.message == WM_SCRIPT_SCREEN && !m.texts.empty())
            screens.push_back(m.texts.front());
    return screens;
}

void TestEngineHost::InitVariables(CScriptEngine& engine)
{
    if (initVariables)
        initVariables(engine);
}

void TestEngineHost::SetScreenVariables(CScriptEngine& engine)
{
    if (setScreenVariables)
        setScreenVariables(engine);
}

void TestEngineHost::DeleteFolder(const std::wstring& folder)
{
    if (deleteFolder)
        deleteFolder(folder);
}

bool TestEngineHost::AcceptRerunVariable(const std::wstring& name, const std::wstring& value)
{
    // With no function set, the variable is accepted.
    return !acceptRerunVariable || acceptRerunVariable(name, value);
}

bool TestEngineHost::AcceptRerunStart(const std::wstring& procedure)
{
    return !acceptRerunStart || acceptRerunStart(procedure);
}

}  // namespace enginetest
