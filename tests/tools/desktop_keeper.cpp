// Keeps Wine's virtual desktop alive for a whole test run. Wine closes the desktop when its last
// window goes away, and the next window then waits ~10-20 s for a new one; one hidden window held
// by this program for the length of the run avoids that. Ends when its process is killed, or after
// the time limit given in seconds as its argument (default one hour).
#include <windows.h>
#include <cwchar>

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR args, int)
{
    WNDCLASSW wc = {};
    wc.lpfnWndProc = DefWindowProcW;
    wc.hInstance = instance;
    wc.lpszClassName = L"KvDesktopKeeper";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(WS_EX_TOOLWINDOW, wc.lpszClassName, L"desktop keeper", WS_POPUP, 0, 0, 1, 1,
                                  nullptr, nullptr, instance, nullptr);
    if (!window)
        return 1;
    long seconds = args && *args ? wcstol(args, nullptr, 10) : 3600;
    SetTimer(window, 1, static_cast<UINT>(seconds > 0 ? seconds : 3600) * 1000u, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER)
            break;
        DispatchMessageW(&msg);
    }
    DestroyWindow(window);
    return 0;
}
