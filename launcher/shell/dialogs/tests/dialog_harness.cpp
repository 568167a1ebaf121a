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

void ReplaceAll(std::wstring& text, const std::wstring& from, const std::wstring& to)
{
    for (size_t at = text.find(from); at != std::wstring::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::wstring Expand(const std::wstring& text, const std::map<std::wstring, std::wstring>& variables,
                    const std::map<std::wstring, std::wstring>& messages)
{
    std::wstring out = text;
    for (const auto& [key, value] : messages)
        ReplaceAll(out, L"`%MESSAGE%;STRING;" + key + L"`", value);
    for (const auto& [name, value] : variables)
        ReplaceAll(out, L"%" + name + L"%", value);
    return out;
}

DialogHarness::DialogHarness()
{
    g_harness = this;
    shell::DialogHost& host = shell::Dialogs();
    host.instance = GetModuleHandleW(nullptr);
    host.expand = [this](const std::wstring& text) { return Expand(text, variables, messages); };
    host.variableInt = [this](const wchar_t* name) {
        auto it = variables.find(name);
        return it == variables.end() ? 0 : _wtoi(it->second.c_str());
    };
    host.messageRaw = [this](const wchar_t* key) {
        auto it = messages.find(key);
        return it == messages.end() ? std::wstring() : it->second;
    };
    host.log = [this](const std::wstring& line) { log.push_back(line); };
    host.driveType = [this](const wchar_t*) { return driveType; };
    host.execPipeOpen = [this](HWND, const std::wstring& file, DWORD& answer) {
        if (!pipePresent)
            return false;
        piped.push_back(file);
        answer = 42;
        return true;
    };
    host.shellOpen = [this](HWND, const std::wstring& file) {
        opened.push_back(file);
        return static_cast<INT_PTR>(42);
    };
    std::promise<void> ready;
    std::future<void> started = ready.get_future();
    thread_ = std::thread([this, &ready] { Loop(ready); });
    started.wait();
    host.mainWindow = main_;
}

DialogHarness::~DialogHarness()
{
    PostMessageW(main_, WM_CLOSE, 0, 0);
    thread_.join();
    shell::Dialogs().mainWindow = nullptr;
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
    case kRunWork: {
        auto* task = reinterpret_cast<std::packaged_task<int()>*>(lParam);
        (*task)();
        delete task;
        return 0;
    }
    case WM_VIEW_NOTICEEXPIRED:
        ++g_harness->noticeExpired;
        shell::CloseTimedNotice();
        return 0;
    case WM_VIEW_MEDIAPRESENT:
        ++g_harness->mediumPresent;
        shell::EndSourceMediumWait();
        return 0;
    case WM_CLOSE:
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
    if (process == GetCurrentProcessId() && wcscmp(className, L"#32770") == 0 && IsWindowVisible(window) &&
        Text(window) == search->caption) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

}  // namespace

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
    return (GetWindowLongW(GetDlgItem(dialog, id), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
}

void PressKey(DWORD threadId, WPARAM key)
{
    GUITHREADINFO info{sizeof(info)};
    if (!GetGUIThreadInfo(threadId, &info) || !info.hwndFocus)
        return;
    PostMessageW(info.hwndFocus, WM_KEYDOWN, key, 1);
    PostMessageW(info.hwndFocus, WM_KEYUP, key, 0xC0000001);
}

void ClickButton(HWND dialog, int id)
{
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

LRESULT AskCancelAutoPlay(HWND window)
{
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
