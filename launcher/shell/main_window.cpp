// MainWndProc: creation, control notifications turned into script events and the messages of the
// window's other parts: keys (main_keys.h), the end of the session (session_end.h), the input
// method (input_method.h), painting (main_surfaces.h). The engine's requests are in
// script_requests.cpp, device changes in device_arrival.cpp.
#include "main_window.h"

#include <cwchar>

#include "control_site.h"
#include "ctrl_table.h"
#include "debug_log.h"
#include "device_arrival.h"
#include "engine_bridge.h"
#include "focus_keys.h"
#include "input_method.h"
#include "main_keys.h"
#include "main_surfaces.h"
#include "medium_watch.h"
#include "message_dialog.h"
#include "resume_state.h"
#include "script_requests.h"
#include "session_end.h"
#include "shutdown.h"
#include "source_folder.h"

namespace shell {

using namespace controls;

namespace {

// Receives the main window's messages and passes them to the part that handles them.
// OnScriptRequest sees a message first, and the switch in MainWndProc gets what it leaves
// unhandled. WM_CREATE sets up the surfaces, the device watch and the script engine in a fixed
// order; WM_COMMAND turns a control's notification into a script event with a number as text. The
// WM_VIEW_ messages let other parts, such as the medium wait, reach the window through its queue.
bool InitMainWindow(HWND window)
{
    if (!CInfoGetKvsetPas())
        return false;
    CreateMainSurfaces(window);
    RememberSourceDrive();
    ClearImeControl();
    return true;
}

void CenterInWorkArea(HWND window)
{
    RECT work, rect;
    // If either rectangle cannot be read, the window stays where it was created.
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) || !GetWindowRect(window, &rect))
        return;
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    // A work area from 0 to 1920 and a window 790 wide give x = 960 - 395 = 565. Adding work.left
    // and work.top keeps the result right when a taskbar takes the left or top edge.
    SetWindowPos(window, nullptr, work.left + (work.right - work.left) / 2 - w / 2,
                 work.top + (work.bottom - work.top) / 2 - h / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT OnCreate(HWND window)
{
    // WM_CREATE arrives before the window's creation call returns, so the handle is stored here
    // for the code that asks MainWindow() during the steps below.
    SetMainWindow(window);
    StartDeviceWatch(window);
    InitMainWindow(window);
    StartScriptEngine();
    // The palette is made from the back buffer's DC, so this must follow InitMainWindow.
    CreateMainPalette();
    LoadMessageCharset();
    ResetMainKeys();
    SetPendingFocus(nullptr);
    ReadImeControl(LauncherIniPath());
    CenterInWorkArea(window);
    return 0;
}

LRESULT OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The two notification codes are excluded so that a control which happens to have the
    // accelerator's number still reaches the code below.
    if (LOWORD(wParam) == kAcceleratorCommand && HIWORD(wParam) != DCN_STATE && HIWORD(wParam) != DCN_SELECT) {
        KVDebugLog(L"? key pushed.");
        return 0;
    }
    WORD code = HIWORD(wParam);
    if (code != DCN_STATE && code != DCN_SELECT)
        return 0;
    // State reports are dropped while a screen is being built; a list selection still goes
    // through.
    if (code == DCN_STATE && ScreenBuilding())
        return 0;
    DispCtrlRecord* r = FindDispCtrl(reinterpret_cast<HWND>(lParam), LOWORD(wParam));
    if (!r)
        return 0;
    int value = code == DCN_SELECT ? r->listPos : ReportedState(r->state);
    wchar_t text[33];
    // At most 32 characters are written, and the last element is set by hand because _snwprintf
    // adds no terminator when the text fills the count. The longest int, -2147483648, takes 11.
    if (_snwprintf(text, 32, L"%d", value) < 0)
        return 0;
    text[32] = L'\0';
    bridge::PostEvent(r->event.c_str(), text);
    return 0;
}

}  // namespace

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    bool handled = false;
    LRESULT result = OnScriptRequest(window, message, wParam, lParam, handled);
    if (handled)
        return result;
    switch (message) {
    case WM_CREATE:
        return OnCreate(window);
    case WM_COMMAND:
        return OnCommand(wParam, lParam);
    case WM_KEYDOWN:
        return OnMainKeyDown(wParam);
    case WM_KEYUP:
        return OnMainKeyUp(wParam);
    case WM_DEVICECHANGE:
        return OnDeviceChange(window, wParam, lParam);
    case WM_QUERYENDSESSION:
        return OnQueryEndSession(window);
    case WM_PAINT:
        PaintMainWindow(window);
        return 0;
    case WM_ERASEBKGND:
        // Reporting the background as erased keeps the default erase from flashing before
        // PaintMainWindow copies the whole picture.
        return 1;
    case WM_SETFOCUS:
        OnMainWindowFocus();
        return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSCOMMAND:
        return DispCtrlDefProc(message, window, wParam, lParam, 0);
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_SETCONTEXT:
    case WM_IME_NOTIFY:
        return OnImeMessage(window, message, wParam, lParam);
    case WM_ACTIVATEAPP:
        OnAppActivation(window, wParam != 0);
        return 0;
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
        return OnPaletteMessage(window, message, wParam);
    case WM_CLOSE:
        CloseMainWindow(window);
        return 0;
    case WM_DESTROY:
        StopDeviceWatch();
        FreeMainPalette();
        PostQuitMessage(0);
        return 0;
    case WM_VIEW_SCREENBUILT:
        ReleaseInputOfBuiltScreen();
        return 0;
    case WM_VIEW_SCREENFAILED:
        CloseMainWindow(window);
        return 0;
    case WM_VIEW_NOTICEEXPIRED:
        CloseTimedNotice();
        return 0;
    case WM_VIEW_MEDIAPRESENT:
        // The wait dialog posted this message after a successful poll; the call posts back to it
        // and so starts its closing pause.
        EndSourceMediumWait();
        return 0;
    case WM_VIEW_SHUTDOWNREFUSED:
        OnShutdownRefused(window);
        return 0;
    case WM_VIEW_ARMDEVICEARRIVAL:
        ArmDeviceArrival();
        return 0;
    case WM_VIEW_IMESTATE:
        NoteImeStatus(wParam != 0);
        return 0;
    default:
        // This message gets its number at run time, so it cannot be a case label. The 1 cancels
        // AutoPlay.
        if (IsQueryCancelAutoPlay(message))
            return 1;
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace shell
