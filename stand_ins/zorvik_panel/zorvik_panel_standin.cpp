// zorvik_panel <mutex name> obey|ignore <ready event name>
// Holds the mutex (created owned), keeps a hidden top-level window that receives the broadcast
// ZORVIKPANEL_CLOSE, sets the ready event, and ends on the message when told to obey. Ends by
// itself after 60 seconds either way, so a forgotten stand-in never outlives its test for long.
#include <windows.h>
#include <shellapi.h>
#include <string>

namespace {

UINT g_closeMessage = 0;
bool g_obey = false;

LRESULT CALLBACK PanelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == g_closeMessage && g_closeMessage != 0) {
        if (g_obey)
            PostQuitMessage(0);
        return 0;
    }
    if (message == WM_TIMER) {
        PostQuitMessage(2);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 4)
        return 3;
    g_obey = std::wstring(argv[2]) == L"obey";
    HANDLE mutex = CreateMutexW(nullptr, TRUE, argv[1]);
    if (!mutex)
        return 4;
    g_closeMessage = RegisterWindowMessageW(L"ZORVIKPANEL_CLOSE");
    WNDCLASSW wc = {};
    wc.lpfnWndProc = PanelProc;
    wc.hInstance = instance;
    wc.lpszClassName = L"ZorvikPanelStandIn";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, wc.lpszClassName, L"Zorvik panel stand-in", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                  nullptr, nullptr, instance, nullptr);
    SetTimer(window, 1, 60000, nullptr);
    if (HANDLE ready = OpenEventW(EVENT_MODIFY_STATE, FALSE, argv[3])) {
        SetEvent(ready);
        CloseHandle(ready);
    }
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    DestroyWindow(window);
    ReleaseMutex(mutex);
    CloseHandle(mutex);
    LocalFree(argv);
    return static_cast<int>(msg.wParam);
}
