// MainWndProc: creation, control notifications turned into script events, keyboard debounce,
// end of session, input-method control and painting from the back buffer. The engine's requests
// are in script_requests.cpp, device arrivals in device_arrival.cpp.
#include "main_window.h"
#include "medium_watch.h"
#include "message_dialog.h"
#include "resume_state.h"
#include <dbt.h>
#include <imm.h>
#include <winnetwk.h>
#include <cwchar>
#include <new>
#include "ctrl_table.h"
#include "device_arrival.h"
#include "script_requests.h"
#include "machine_table.h"
#include "message_box.h"
#include "os_family.h"
#include "engine_bridge.h"
#include "engine_protocol.h"
#include "folder_cleanup.h"
#include "shutdown.h"
#include "source_folder.h"
#include "screen_loader.h"
#include "debug_log.h"
#include "shell_state.h"

namespace shell {

using namespace controls;

namespace {

constexpr DWORD kDebounceMs = 150;

bool InitMainWindow(HWND window)
{
    ShellState& s = Shell();
    if (!CInfoGetKvsetPas())
        return false;
    s.region = CreateRoundRectRgn(0, 0, s.width, s.height, 0, 0);
    SetWindowRgn(window, s.region, TRUE);
    s.back.Create(s.windowDC.Acquire(window), s.width, s.height);
    RECT all{0, 0, s.width, s.height};
    FillRect(s.back.dc(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    s.backReady = false;
    s.handCursor = LoadCursorW(nullptr, IDC_HAND);
    RememberSourceDrive();
    s.imeCtrl = false;
    s.imeStatusOpen = false;
    return true;
}

void ReadImeCtrlSetting()
{
    ShellState& s = Shell();
    std::wstring value = engine::ReadKey(s.iniPath, L"KELVOR", L"IMECTRL", 32);
    s.imeCtrl = value == L"1";
    s.imeStatusOpen = !s.imeCtrl;
}

void CenterInWorkArea(HWND window)
{
    RECT work, rect;
    if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0) || !GetWindowRect(window, &rect))
        return;
    int w = rect.right - rect.left, h = rect.bottom - rect.top;
    SetWindowPos(window, nullptr, work.left + (work.right - work.left) / 2 - w / 2,
                 work.top + (work.bottom - work.top) / 2 - h / 2, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT OnCreate(HWND window)
{
    ShellState& s = Shell();
    s.mainWindow = window;
    RegisterUsbNotification(window);
    s.deviceInterfaceCount = 0;
    s.arming = 0;
    s.iniFound = InitMainWindow(window);
    StartScriptEngine();
    if (s.back.dc())
        s.palette.reset(CreateHalftonePalette(s.back.dc()));
    LoadMessageCharset();
    s.keyDown = false;
    s.repeatSuppress = false;
    s.lastKeyUp = 0xFFFFFFFF;
    s.building = true;
    s.focusPending = nullptr;
    ReadImeCtrlSetting();
    CenterInWorkArea(window);
    return 0;
}

void SetImeStatusWindow(HWND window, bool open)
{
    SendMessageW(ImmGetDefaultIMEWnd(window), WM_IME_CONTROL, open ? IMC_OPENSTATUSWINDOW : IMC_CLOSESTATUSWINDOW, 0);
}

LRESULT OnCommand(WPARAM wParam, LPARAM lParam)
{
    ShellState& s = Shell();
    if (LOWORD(wParam) == kAcceleratorCommand && HIWORD(wParam) != DCN_STATE && HIWORD(wParam) != DCN_SELECT) {
        KVDebugLog(L"? key pushed.");
        return 0;
    }
    WORD code = HIWORD(wParam);
    if (code != DCN_STATE && code != DCN_SELECT)
        return 0;
    if (code == DCN_STATE && s.building)
        return 0;
    DispCtrlRecord* r = FindDispCtrl(reinterpret_cast<HWND>(lParam), LOWORD(wParam));
    if (!r)
        return 0;
    int value = code == DCN_SELECT ? r->listPos : ReportedState(r->state);
    wchar_t text[33];
    if (_snwprintf(text, 32, L"%d", value) < 0)
        return 0;
    text[32] = L'\0';
    engine::PostEvent(r->event.c_str(), text);
    return 0;
}

LRESULT OnKeyDown(WPARAM key)
{
    ShellState& s = Shell();
    if (s.keyDown || s.building)
        return 0;
    DWORD now = Machine().tickCount();
    if (s.lastKeyUp != 0xFFFFFFFF && now - s.lastKeyUp < kDebounceMs) {
        if (!s.repeatSuppress)
            s.repeatSuppress = true;
        else
            s.lastKeyUp = now;
        return 0;
    }
    s.repeatSuppress = false;
    OnCtrlKeyDown(key);
    s.keyDown = true;
    return 0;
}

LRESULT OnKeyUp(WPARAM key)
{
    ShellState& s = Shell();
    if (!s.keyDown) {
        if (key == VK_RETURN || key == VK_SPACE) {
            s.repeatSuppress = false;
            s.lastKeyUp = Machine().tickCount();
        }
        return 0;
    }
    if (s.building || s.repeatSuppress)
        return 0;
    OnCtrlKeyUp(key);
    s.repeatSuppress = false;
    ReleasePushedButtons();
    s.keyDown = false;
    s.lastKeyUp = Machine().tickCount();
    return 0;
}

LRESULT OnQueryEndSession(HWND window)
{
    ShellState& s = Shell();
    if (!s.shutdownBlock) {
        s.refusalText.clear();
        s.refusalCaption.clear();
        return 1;
    }
    engine::SetVarInt(L"REBOOT", 1);
    using CancelFn = BOOL(WINAPI*)();
    auto cancel = reinterpret_cast<CancelFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "CancelShutdown")));
    if (cancel)
        cancel();
    engine::PostEvent(L"REBOOTREJECT_EVENT", nullptr);
    PostMessageW(window, WM_VIEW_SHUTDOWNREFUSED, 0, 0);
    return 0;
}

void OnShutdownRefused(HWND window)
{
    ShellState& s = Shell();
    if (s.refusalShowing)
        return;
    s.refusalShowing = true;
    ShowMessageBox(MB_ICONERROR, window, s.refusalText.c_str(), s.refusalCaption.c_str());
    s.refusalShowing = false;
}

void OnPaint(HWND window)
{
    ShellState& s = Shell();
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    if (s.backReady && s.back.dc()) {
        HPALETTE old = s.palette ? SelectPalette(dc, s.palette.get(), FALSE) : nullptr;
        if (s.palette)
            RealizePalette(dc);
        BitBlt(dc, 0, 0, s.width, s.height, s.back.dc(), 0, 0, SRCCOPY);
        if (old)
            SelectPalette(dc, old, FALSE);
    }
    EndPaint(window, &ps);
}

bool ImeSuppressed()
{
    return Shell().imeCtrl && !Shell().imeStatusOpen;
}

LRESULT OnIme(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!ImeSuppressed())
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_IME_COMPOSITION:
        if (HIMC imc = ImmGetContext(window)) {
            ImmNotifyIME(imc, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
            ImmReleaseContext(window, imc);
        }
        return 0;
    case WM_IME_SETCONTEXT:
        return DefWindowProcW(window, message, wParam, lParam & 0x3FFFFFF0);
    case WM_IME_NOTIFY:
        return (wParam >= 1 && wParam <= 5) ? 0 : DefWindowProcW(window, message, wParam, lParam);
    default:
        return 0;
    }
}

}  // namespace

void CloseMainWindow(HWND window)
{
    if (Shell().imeCtrl)
        SetImeStatusWindow(window, true);
    DestroyWindow(window);
}

void LoadMessageCharset()
{
    std::wstring value = engine::Expand(L"`%MESSAGE%;STRING;CHARSET`").substr(0, 255);
    BYTE charset = static_cast<BYTE>(wcstol(value.c_str(), nullptr, 10) & 0xFF);
    Shell().charset = charset ? charset : DEFAULT_CHARSET;
}

void BringWindowToFront(HWND window, bool front)
{
    WINDOWPLACEMENT placement{sizeof(placement)};
    if (!GetWindowPlacement(window, &placement) || !IsWindowVisible(window))
        return;
    if (!front) {
        SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        return;
    }
    HWND foreground = GetForegroundWindow();
    if (foreground == window)
        return;
    DWORD mine = GetCurrentThreadId();
    DWORD theirs = foreground ? GetWindowThreadProcessId(foreground, nullptr) : 0;
    bool attached = theirs && theirs != mine && AttachThreadInput(mine, theirs, TRUE);
    SetForegroundWindow(window);
    if (attached)
        AttachThreadInput(mine, theirs, FALSE);
    BringWindowToTop(window);
    if (GetForegroundWindow() != window)
        KVDebugLog(L"Windowを前面に配置できなかった");
}

LRESULT CALLBACK MainWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    ShellState& s = Shell();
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
        return OnKeyDown(wParam);
    case WM_KEYUP:
        return OnKeyUp(wParam);
    case WM_DEVICECHANGE:
        return OnDeviceChange(window, wParam, lParam);
    case WM_QUERYENDSESSION:
        return OnQueryEndSession(window);
    case WM_PAINT:
        OnPaint(window);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_SETFOCUS:
        if (s.focusPending) {
            s.focusLast = s.focusPending;
            s.focusPending = nullptr;
            SetFocus(s.focusLast);
        } else if (s.standardCtrlPresent) {
            if (DispCtrlRecord* r = GetFocusDispCtrl(); r && r->window)
                SetFocus(r->window);
        }
        return 0;
    case WM_SYSKEYDOWN:
    case WM_SYSCOMMAND:
        return DispCtrlDefProc(message, window, wParam, lParam, 0);
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_ENDCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_SETCONTEXT:
    case WM_IME_NOTIFY:
        return OnIme(window, message, wParam, lParam);
    case WM_ACTIVATEAPP:
        if (s.imeCtrl) {
            SetImeStatusWindow(window, !wParam);
            s.imeStatusOpen = !wParam;
        }
        return 0;
    case WM_QUERYNEWPALETTE:
        if (!s.palette || !s.windowDC.get())
            return 0;
        SelectPalette(s.windowDC.get(), s.palette.get(), FALSE);
        RealizePalette(s.windowDC.get());
        return 1;
    case WM_PALETTECHANGED:
        if (reinterpret_cast<HWND>(wParam) != window && s.palette && s.windowDC.get()) {
            SelectPalette(s.windowDC.get(), s.palette.get(), FALSE);
            RealizePalette(s.windowDC.get());
        }
        return 0;
    case WM_CLOSE:
        CloseMainWindow(window);
        return 0;
    case WM_DESTROY:
        UnregisterUsbNotification();
        s.palette.reset();
        PostQuitMessage(0);
        return 0;
    case WM_VIEW_SCREENBUILT:
        s.building = false;
        FlushInputMessages();
        return 0;
    case WM_VIEW_SCREENFAILED:
        CloseMainWindow(window);
        return 0;
    case WM_VIEW_NOTICEEXPIRED:
        CloseTimedNotice();
        return 0;
    case WM_VIEW_MEDIAPRESENT:
        EndSourceMediumWait();
        return 0;
    case WM_VIEW_SHUTDOWNREFUSED:
        OnShutdownRefused(window);
        return 0;
    case WM_VIEW_ARMDEVICEARRIVAL:
        s.arming = 1;
        return 0;
    case WM_VIEW_IMESTATE:
        if (s.imeCtrl)
            s.imeStatusOpen = wParam != 0;
        return 0;
    default:
        if (IsQueryCancelAutoPlay(message))
            return 1;
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace shell
