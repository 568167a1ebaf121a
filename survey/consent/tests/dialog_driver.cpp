/*
 * Lets a test operate a modal dialog that blocks its own thread. RunModal shows the dialog on the
 * calling thread and hands that thread's id to a driver on a second thread, which finds the window
 * and then clicks, reads or captures it through the other helpers. An atomic flag, set once the
 * modal call returns, ends the second thread's closing loop.
 */
#include "dialog_driver.h"

#include <atomic>
#include <thread>
#include <vector>

#include "screen_capture.h"
#include "test_support.h"

namespace dialogtest {

namespace {

struct Search {
    int controlId;
    HWND found;
};

BOOL CALLBACK FindDialog(HWND window, LPARAM parameter)
{
    auto* search = reinterpret_cast<Search*>(parameter);
    if (IsWindowVisible(window) && GetDlgItem(window, search->controlId)) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK CloseDialog(HWND window, LPARAM)
{
    PostMessageW(window, WM_COMMAND, IDCANCEL, 0);
    // Both messages are posted, so a dialog that ignores the cancel command still gets a close
    // request, handled on its own thread.
    PostMessageW(window, WM_CLOSE, 0, 0);
    return TRUE;
}

}  // namespace

HWND WaitForDialog(DWORD threadId, int controlId, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    // The body runs before the time check, so even a limit of 0 makes one search. The unsigned
    // tick difference stays right when the counter wraps.
    do {
        Search search{controlId, nullptr};
        EnumThreadWindows(threadId, FindDialog, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        Sleep(10);
    } while (GetTickCount() - start < timeoutMs);
    return nullptr;
}

bool WaitGone(HWND window, DWORD timeoutMs)
{
    return WaitUntil([window] { return !IsWindow(window); }, timeoutMs);
}

void Click(HWND dialog, int id)
{
    PostMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

bool Checked(HWND dialog, int id)
{
    return SendMessageW(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED;
}

bool Enabled(HWND dialog, int id)
{
    return IsWindowEnabled(GetDlgItem(dialog, id)) != FALSE;
}

std::wstring Text(HWND dialog, int id)
{
    wchar_t text[4096] = {};
    GetDlgItemTextW(dialog, id, text, 4096);
    return text;
}

RECT ScreenRect(HWND dialog, int id)
{
    RECT rect = {};
    GetWindowRect(GetDlgItem(dialog, id), &rect);
    return rect;
}

bool SaveScreenshot(HWND window, const std::wstring& name)
{
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    Sleep(150);
    const std::wstring folder = testsupport::JoinPath(testsupport::ProgramDir(), L"consent_screenshots");
    CreateDirectoryW(folder.c_str(), nullptr);
    return testsupport::ScreenCapture::WindowArea(window).SaveBmp(testsupport::JoinPath(folder, name + L".bmp"));
}

INT_PTR RunModal(const std::function<INT_PTR()>& doModal, const std::function<void(DWORD)>& driver)
{
    const DWORD threadId = GetCurrentThreadId();
    std::atomic<bool> ended{false};
    std::thread driverThread([&] {
        driver(threadId);
        // A dialog the driver did not end (a failed expectation) is closed after a grace period.
        for (int i = 0; i < 300 && !ended; ++i)
            Sleep(10);
        // Starts about 3 s (300 x 10 ms) after the driver returns, and repeats because closing one
        // dialog can bring up another.
        while (!ended) {
            EnumThreadWindows(threadId, CloseDialog, 0);
            Sleep(100);
        }
    });
    const INT_PTR result = doModal();
    ended = true;
    // The thread uses locals by reference, so it must finish before they go out of scope.
    driverThread.join();
    return result;
}

}  // namespace dialogtest
