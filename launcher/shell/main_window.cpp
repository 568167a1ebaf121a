// MainWndProc: engine requests (sent from the engine thread, handled here on the interface
// thread), control notifications turned into script events, keyboard debounce, device
// arrivals, end of session and painting from the back buffer.
#include "main_window.h"
#include <dbt.h>
#include <imm.h>
#include <winnetwk.h>
#include <cwchar>
#include <new>
#include "ctrl_table.h"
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
namespace {

constexpr DWORD kDebounceMs = 150;
const GUID kUsbDeviceInterface = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};

std::vector<std::wstring> Texts(WPARAM wParam, size_t count)
{
    return script_msg::ParseStringList(reinterpret_cast<const wchar_t*>(wParam), count);
}

std::wstring TextAt(const std::vector<std::wstring>& texts, size_t index)
{
    return index < texts.size() ? engine::Expand(texts[index]) : std::wstring();
}

void CopyBounded(wchar_t (&target)[260], const std::wstring& text)
{
    wcsncpy(target, text.c_str(), 259);
    target[259] = L'\0';
}

void RegisterUsbNotification(HWND window)
{
    ShellState& s = Shell();
    if (GetOsFamily() != 5)
        return;
    DEV_BROADCAST_DEVICEINTERFACE_A filter{};
    filter.dbcc_size = 32;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = kUsbDeviceInterface;
    s.deviceNotify = Machine().registerDeviceNotification(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void RememberSourceDrive()
{
    // The source volume and resume checks belong to the medium watch; the shell only needs
    // the window's surfaces here.
}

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

void CloseMainWindow(HWND window)
{
    if (Shell().imeCtrl)
        SetImeStatusWindow(window, true);
    DestroyWindow(window);
}

void DeleteCheckDir()
{
    DeleteFolderFiles(engine::Expand(L"%DCDCHECK_DIR%"));
}

void OnScreen(WPARAM wParam)
{
    ShellState& s = Shell();
    s.repeatSuppress = true;
    s.keyDown = false;
    s.backReady = false;
    s.building = true;
    FlushInputMessages();
    FreeDispCtrlTable();
    s.panes = nullptr;
    s.paneCount = 0;
    s.childIdCounter = 4100;
    s.timerIdCounter = 1;
    std::vector<std::wstring> texts = Texts(wParam, 1);
    CopyBounded(s.screenPath, texts.empty() ? std::wstring() : texts[0]);
    if (!ScriptAnalysis() || !IsWindow(s.mainWindow))
        return;
    DispCtrlRecord* focus = GetFocusDispCtrl();
    if (focus) {
        if (focus->window)
            SetFocus(focus->window);
        return;
    }
    SetForegroundWindow(s.mainWindow);
}

void OnRedraw()
{
    ShellState& s = Shell();
    s.repeatSuppress = true;
    s.keyDown = false;
    s.backReady = false;
    s.building = true;
    FlushInputMessages();
    FreeDispCtrlTable();
    s.childIdCounter = 4100;
    if (ScriptAnalysis() && IsWindow(s.mainWindow))
        SetForegroundWindow(s.mainWindow);
}

void OnEnd(HWND window, WPARAM code)
{
    ShellState& s = Shell();
    if (code == SCRIPT_END_REBOOT || code == SCRIPT_END_REBOOT_RERUN || code == SCRIPT_END_REBOOT_RESUME)
        s.rebootAtExit = true;
    s.rerunAtExit = code == SCRIPT_END_REBOOT_RERUN;
    if (code != SCRIPT_END_REBOOT_RESUME)
        DeleteCheckDir();
    CloseMainWindow(window);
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
    DWORD now = GetTickCount();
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
            s.lastKeyUp = GetTickCount();
        }
        return 0;
    }
    if (s.building || s.repeatSuppress)
        return 0;
    OnCtrlKeyUp(key);
    s.repeatSuppress = false;
    ReleasePushedButtons();
    s.keyDown = false;
    s.lastKeyUp = GetTickCount();
    return 0;
}

LRESULT OnDeviceArrival(HWND window, const DEV_BROADCAST_HDR* header)
{
    ShellState& s = Shell();
    if (header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
        KVDebugLog(L"DBT_DEVTYP_DEVICEINTERFACE = %d", ++s.deviceInterfaceCount);
        if (s.arming == 0)
            return 1;
        s.arming = 0;
        HWND animation = GetAnimationCtrlWindow();
        if (animation) {
            KVDebugLog(L"SEND SCR_TO_VIEW_ANIMETION_CTRL = %d", 0);
            PostMessageW(animation, SCR_TO_VIEW_ANIMETION_CTRL, 0, 0);
            engine::SetVarInt(L"DETECTWARNINGFLAG", 0);
            engine::SetVarInt(L"DETECTDEVICEFLAG", 1);
            static std::wstring pane;
            pane = engine::Expand(L"%DEVNODES_REDRAW_PAIN%").substr(0, 259);
            static std::wstring list;
            list = script_msg::BuildStringList({pane});
            PostMessageW(window, WM_SCRIPT_REDRAWPAIN, reinterpret_cast<WPARAM>(list.c_str()), 0);
            engine::PostEvent(L"DETECTDEVICE_EVENT", nullptr);
            return 1;
        }
        return BROADCAST_QUERY_DENY;
    }
    if (header->dbch_devicetype == DBT_DEVTYP_DEVNODE) {
        if (!s.deviceRing) {
            s.deviceRing.reset(new (std::nothrow) std::array<DeviceSlot, 10>());
            if (!s.deviceRing)
                return 0;
        }
        DeviceSlot& slot = (*s.deviceRing)[s.deviceRingNext];
        memcpy(&slot, header, sizeof(slot));
        if (engine::Running())
            PostThreadMessageW(engine::ThreadId(), WM_ENGINE_DEVICECHANGE, 0x8000, reinterpret_cast<LPARAM>(&slot));
        s.deviceRingNext = (s.deviceRingNext + 1) % 10;
        return 1;
    }
    return BROADCAST_QUERY_DENY;
}

LRESULT OnDeviceChange(HWND window, WPARAM event, LPARAM lParam)
{
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lParam);
    if (event == DBT_DEVICEARRIVAL && header)
        return OnDeviceArrival(window, header);
    // Removal of the source medium opens the wait for the medium, which this program does not
    // watch yet: removal is answered without action.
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

LRESULT OnScriptRequest(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
    ShellState& s = Shell();
    handled = true;
    switch (message) {
    case WM_SCRIPT_SHOWWINDOW:
        ShowWindow(window, wParam ? SW_SHOW : SW_HIDE);
        return 0;
    case WM_SCRIPT_MESSAGEBOX: {
        auto texts = Texts(wParam, 2);
        return ShowMessageBox(static_cast<UINT>(lParam), window, TextAt(texts, 0).c_str(), TextAt(texts, 1).c_str());
    }
    case WM_SCRIPT_SCREEN:
        OnScreen(wParam);
        return 0;
    case WM_SCRIPT_END:
        OnEnd(window, wParam);
        return 0;
    case WM_SCRIPT_REDRAW:
        OnRedraw();
        return 0;
    case WM_SCRIPT_REDRAWPAIN: {
        auto texts = Texts(wParam, 1);
        CopyBounded(s.nameBuffer, texts.empty() ? std::wstring() : texts[0]);
        RedrawPain();
        s.focusLast = nullptr;
        return 0;
    }
    case WM_SCRIPT_REBOOTMODE: {
        if (lParam == 0 || lParam == 1)
            s.shutdownBlock = lParam == 1;
        auto texts = Texts(wParam, 2);
        s.refusalText = TextAt(texts, 0);
        s.refusalCaption = TextAt(texts, 1);
        return 0;
    }
    case WM_SCRIPT_MESSAGEDLG: {
        auto texts = Texts(wParam, 4);
        int answer = ShowMessageBox(MB_OKCANCEL, window, TextAt(texts, 0).c_str(), TextAt(texts, 1).c_str());
        return answer == IDOK ? IDOK : IDCANCEL;
    }
    case WM_SCRIPT_ANIMATION:
        if (HWND animation = GetAnimationCtrlWindow())
            SendMessageW(animation, SCR_TO_VIEW_ANIMETION_CTRL, 0, static_cast<LPARAM>(wParam));
        return 0;
    case WM_SCRIPT_EJECTMODE: {
        if (lParam == 0 || lParam == 1)
            s.ejectWatch = lParam == 1;
        auto texts = Texts(wParam, 2);
        s.ejectTexts[0] = TextAt(texts, 0);
        s.ejectTexts[1] = TextAt(texts, 1);
        return 0;
    }
    case WM_SCRIPT_SAVERESUME:
        if (lParam) {
            CopyBounded(s.resumeIni, reinterpret_cast<const wchar_t*>(lParam));
            s.rerunAtExit = false;
        }
        return 0;
    case WM_SCRIPT_LANGUAGE:
        LoadMessageCharset();
        return 0;
    case WM_SCRIPT_SETWINDOWZPOS:
        BringWindowToFront(window, wParam != 0);
        return 0;
    case WM_SCRIPT_SETFOCUS: {
        auto texts = Texts(wParam, 1);
        CopyBounded(s.nameBuffer, texts.empty() ? std::wstring() : texts[0]);
        SetFocusByName();
        return 0;
    }
    case WM_SCRIPT_SELECTFOLDER: {
        auto folder = Texts(wParam, 1);
        auto variable = Texts(static_cast<WPARAM>(lParam), 1);
        s.selectFolderText = TextAt(folder, 0);
        s.selectFolderVariable = variable.empty() ? std::wstring() : variable[0];
        if (!s.selectFolderVariable.empty())
            engine::SetVarText(s.selectFolderVariable.c_str(), s.sharedFolder);
        return 0;
    }
    case WM_SCRIPT_DELETECHECKDIR:
        DeleteCheckDir();
        return 0;
    case WM_SCRIPT_TIMEDNOTICE:
    case WM_SCRIPT_CREATEPROGRESSDLG:
    case WM_SCRIPT_DESTROYPROGRESSDLG:
    case WM_SCRIPT_PROGRESSPOS:
    case WM_SCRIPT_UPDATEPROGRESSDLG:
    case WM_SCRIPT_PORTSELECT:
    case WM_SCRIPT_WAITDLG:
    case WM_SCRIPT_WAITDLG_MODE1:
    case WM_SCRIPT_WAITDLG_MODE2:
    case WM_SCRIPT_WAITDLG_MODE3:
    case WM_SCRIPT_CLOSEWAITDLG:
    case WM_SCRIPT_PROGRESSTEXT:
    case WM_SCRIPT_CREATEDLDLG:
    case WM_SCRIPT_DESTROYDLDLG:
        return 0;  // the child windows of these requests are not part of this program yet
    default:
        handled = false;
        return 0;
    }
}

}  // namespace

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
        if (s.deviceNotify)
            Machine().unregisterDeviceNotification(s.deviceNotify);
        s.deviceNotify = nullptr;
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
