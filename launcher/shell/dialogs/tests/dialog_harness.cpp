#include "dialog_harness.h"
#include <objbase.h>
#include "dialog_host.h"
#include "medium_watch.h"
#include "message_dialog.h"
#include "test_support.h"
#include "screen_capture.h"
#include "test_support.h"

namespace dialogtest {
namespace {

constexpr UINT kRunWork = WM_APP + 1;
DialogHarness* g_harness = nullptr;

// The search resumes after the inserted text, so a value containing its own reference is not
// expanded endlessly. The sought text must not be empty; the callers always wrap a name in marks.
void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The launcher as the harness plays it: texts and variables from its tables, the log and the
// page openings recorded, its stand-in main window.
class HarnessHost : public shell::DetachedDialogHost {
public:
    HWND MainWindow() const override { return g_harness ? g_harness->mainWindow() : nullptr; }
    std::wstring Expand(const std::wstring& text) override
    {
        return dialogtest::Expand(text, g_harness->variables, g_harness->messages);
    }
    int VariableInt(const wchar_t* name) override
    {
        auto it = g_harness->variables.find(name);
        return it == g_harness->variables.end() ? 0 : _wtoi(it->second.c_str());
    }
    std::wstring MessageRaw(const wchar_t* key) override
    {
        auto it = g_harness->messages.find(key);
        return it == g_harness->messages.end() ? std::wstring() : it->second;
    }
    void Log(const std::wstring& line) override { g_harness->log.push_back(line); }
    bool ExecPipeOpen(HWND, const std::wstring& file, DWORD& answer) override
    {
        if (!g_harness->pipePresent)
            return false;
        g_harness->piped.push_back(file);
        // Above 32, which the host's contract counts as success.
        answer = 42;
        return true;
    }
    INT_PTR ShellOpen(HWND, const std::wstring& file) override
    {
        g_harness->opened.push_back(file);
        return 42;
    }
};

// Most of its methods use g_harness unchecked, so it may be installed only while a harness is
// alive.
HarnessHost g_host;

}  // namespace

std::wstring Expand(const std::wstring& text, const std::map<std::wstring, std::wstring>& variables,
                    const std::map<std::wstring, std::wstring>& messages)
{
    std::wstring out = text;
    // Messages go first, so a variable named inside a message text is expanded too: with NAME set
    // to Disc, a message "Insert %NAME%" ends as "Insert Disc". A message reference inside a
    // variable's value stays as it is.
    for (const auto& [key, value] : messages)
        ReplaceAll(out, L"`%MESSAGE%;STRING;" + key + L"`", value);
    for (const auto& [name, value] : variables)
        ReplaceAll(out, L"%" + name + L"%", value);
    return out;
}

// Waits until the thread has created its window, so Run can post to main_ as soon as the
// constructor returns. g_harness is set before the thread starts, and the host is installed last,
// when the main window it reports exists.
DialogHarness::DialogHarness()
{
    g_harness = this;
    std::promise<void> ready;
    std::future<void> started = ready.get_future();
    thread_ = std::thread([this, &ready] { Loop(ready); });
    started.wait();
    shell::DialogHostSlot::Install(&g_host);
}

DialogHarness::~DialogHarness()
{
    // WM_CLOSE leads to WM_DESTROY and the quit message, which ends Loop. The join must come
    // before g_harness is cleared, because the window procedure uses it.
    PostMessageW(main_, WM_CLOSE, 0, 0);
    thread_.join();
    shell::DialogHostSlot::Install(nullptr);
    g_harness = nullptr;
}

void DialogHarness::Loop(std::promise<void>& ready)
{
    threadId_ = GetCurrentThreadId();
    CoInitialize(nullptr);
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = MainProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"KelvorDialogTestMain";
    RegisterClassW(&windowClass);
    main_ = CreateWindowExW(0, windowClass.lpszClassName, L"Dialog test main", WS_OVERLAPPED, 0, 0, 200, 100,
                            nullptr, nullptr, windowClass.hInstance, nullptr);
    ready.set_value();
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Asked anew for each message, since the notice may open or close in between.
        // IsDialogMessageW gives it keyboard handling, and a message it has processed must not be
        // dispatched again.
        HWND notice = shell::TimedNoticeWindow();
        if (notice && IsDialogMessageW(notice, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    CoUninitialize();
}

LRESULT CALLBACK DialogHarness::MainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // The work runs on the interface thread, and a modal dialog inside it pumps messages of its
    // own, so this window keeps answering meanwhile. An exception from the work ends up in the
    // future.
    case kRunWork: {
        auto* task = reinterpret_cast<std::packaged_task<int()>*>(lParam);
        (*task)();
        delete task;
        return 0;
    }
    case WM_VIEW_NOTICEEXPIRED:
        // The notice sends this message and waits, so it is already gone when its timer handler
        // continues.
        ++g_harness->noticeExpired;
        shell::CloseTimedNotice();
        return 0;
    case WM_VIEW_MEDIAPRESENT:
        ++g_harness->mediumPresent;
        shell::EndSourceMediumWait();
        return 0;
    case WM_CLOSE:
        // The notice is owned by this window and would be destroyed along with it, leaving a stale
        // handle and record in g_notice.
        shell::CloseTimedNotice();
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// The task is allocated here and freed by MainProc after it has run. Do not wait for the future on
// the interface thread: that thread has to run the work.
std::future<int> DialogHarness::Run(std::function<int()> work)
{
    auto* task = new std::packaged_task<int()>(std::move(work));
    std::future<int> result = task->get_future();
    PostMessageW(main_, kRunWork, 0, reinterpret_cast<LPARAM>(task));
    return result;
}

namespace {

struct DialogSearch {
    std::wstring caption;
    HWND found = nullptr;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM lParam)
{
    auto* search = reinterpret_cast<DialogSearch*>(lParam);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    wchar_t className[16] = {};
    GetClassNameW(window, className, 16);
    // #32770 is the window class of standard dialogs. The caption is compared last because reading
    // it sends a message, which is thus limited to visible dialogs of this process.
    if (process == GetCurrentProcessId() && wcscmp(className, L"#32770") == 0 && IsWindowVisible(window) &&
        Text(window) == search->caption) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

// Enumerates the windows repeatedly until one matches; null when the time runs out.
HWND WaitForDialog(const std::wstring& caption, DWORD ms)
{
    DialogSearch search{caption};
    testsupport::WaitUntil(
        [&] {
            EnumWindows(FindDialog, reinterpret_cast<LPARAM>(&search));
            return search.found != nullptr;
        },
        ms);
    return search.found;
}

std::wstring Text(HWND window)
{
    // Holds up to 1023 characters and the terminator; if the window does not answer in time the
    // result is empty.
    wchar_t text[1024] = {};
    // WM_GETTEXT is sent across threads; the interface thread keeps pumping.
    SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
    return text;
}

std::wstring ItemText(HWND dialog, int id)
{
    return Text(GetDlgItem(dialog, id));
}

RECT ItemRect(HWND dialog, int id)
{
    RECT rect{};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    return rect;
}

bool IsDefaultButton(HWND dialog, int id)
{
    // The low four bits of a button's style hold its type; the rest are flags.
    return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
}

// The keys are posted to the focused control so that they pass through the thread's message loop,
// where dialog keyboard handling takes place. Without a focused window nothing is sent.
void PressKey(DWORD threadId, WPARAM key)
{
    GUITHREADINFO info{sizeof(info)};
    if (!GetGUIThreadInfo(threadId, &info) || !info.hwndFocus)
        return;
    PostMessageW(info.hwndFocus, WM_KEYDOWN, key, 1);
    // Repeat count 1 with bits 30 and 31 set: the key was down and is now being released.
    PostMessageW(info.hwndFocus, WM_KEYUP, key, 0xC0000001);
}

void ClickButton(HWND dialog, int id)
{
    // Posted rather than sent, so the caller does not wait for whatever the button starts.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

LRESULT AskCancelAutoPlay(HWND window)
{
    // Stays 0 when the window does not answer within two seconds, the same as an answer that does
    // not cancel.
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(window, RegisterWindowMessageW(L"QueryCancelAutoPlay"), 0, 0, SMTO_ABORTIFHUNG, 2000, &answer);
    return static_cast<LRESULT>(answer);
}

void SaveScreenshot(HWND window, const std::wstring& name)
{
    Sleep(300);  // let the window paint
    testsupport::SaveShot(testsupport::ScreenCapture::WindowArea(window), name);
}

}  // namespace dialogtest
