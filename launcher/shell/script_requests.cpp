// The engine's requests to the main window (sent from the engine thread, handled here on the
// interface thread): screens, redraws, the end of the run, message boxes and the settings the
// window keeps for later. The child windows of the dialog and progress requests come here too.
#include "script_requests.h"

#include <cwchar>
#include <vector>

#include "control_site.h"
#include "ctrl_table.h"
#include "device_arrival.h"
#include "download_window.h"
#include "engine_bridge.h"
#include "engine_protocol.h"
#include "focus_keys.h"
#include "folder_browser.h"
#include "install_progress.h"
#include "launcher_module.h"
#include "main_keys.h"
#include "main_surfaces.h"
#include "message_box.h"
#include "message_dialog.h"
#include "resume_state.h"
#include "screen_loader.h"
#include "session_end.h"
#include "shell_dialogs.h"
#include "shutdown.h"
#include "wait_dialog.h"

namespace shell {
namespace {

// The screen file the last screen request named: a redraw builds it again.
std::wstring g_screenPath;

std::vector<std::wstring> Texts(WPARAM wParam, size_t count)
{
    return script_msg::ParseStringList(reinterpret_cast<const wchar_t*>(wParam), count);
}

std::wstring TextAt(const std::vector<std::wstring>& texts, size_t index)
{
    return index < texts.size() ? bridge::Expand(texts[index]) : std::wstring();
}

// A screen, pane or control name as the window keeps it: up to 259 characters.
std::wstring Bounded(const std::wstring& text)
{
    return text.substr(0, wcsnlen(text.c_str(), 259));
}

std::wstring FirstText(WPARAM wParam)
{
    auto texts = Texts(wParam, 1);
    return texts.empty() ? std::wstring() : texts[0];
}

// The download window for the list; a second request while one is open is ignored. The result
// tells the download action whether a window (and its worker) runs.
LRESULT CreateDownloadWindow(HWND window, WPARAM bundle, LPARAM list)
{
    if (DownloadDialogWindow())
        return 0;
    InitDownloadDialog();
    return CreateDownloadDialog(reinterpret_cast<const wchar_t*>(bundle), reinterpret_cast<DownloadList*>(list), window,
                                CurrentScreen().nextChildId++)
               ? 1
               : 0;
}

// Steps 1-3 of every screen build: input held back until the screen is built, the old screen freed.
void BeginScreenBuild()
{
    HideBackBuffer();
    HoldInputUntilScreenBuilt();
    FreeDispCtrlTable();
    CurrentScreen().nextChildId = kFirstChildId;
}

// While the screen is torn down and built again a shown main window does not draw: windows that
// come and go under a window that draws cost a repaint each, and the screen shows once, complete.
// A hidden window draws nothing anyway and is left alone: letting a window draw again gives it
// the visible style, which would show it against the script's wish (before the script shows the
// first screen, or while a procedure without a screen keeps the window hidden).
class DrawingHeld {
public:
    explicit DrawingHeld(HWND window) : window_(window), held_(IsWindowVisible(window) != FALSE)
    {
        if (held_)
            SendMessageW(window_, WM_SETREDRAW, FALSE, 0);
    }
    ~DrawingHeld()
    {
        if (!held_ || !IsWindow(window_))
            return;
        SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
        RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    DrawingHeld(const DrawingHeld&) = delete;
    DrawingHeld& operator=(const DrawingHeld&) = delete;

private:
    HWND window_;
    bool held_;
};

bool BuildScreen(WPARAM wParam)
{
    DrawingHeld held(MainWindow());
    BeginScreenBuild();
    CurrentScreen().panes = nullptr;
    CurrentScreen().paneCount = 0;
    CurrentScreen().nextTimerId = 1;
    g_screenPath = Bounded(FirstText(wParam));
    return ScriptAnalysis(g_screenPath) != 0;
}

void OnScreen(WPARAM wParam)
{
    if (!BuildScreen(wParam) || !IsWindow(MainWindow()))
        return;
    controls::DispCtrlRecord* focus = GetFocusDispCtrl();
    if (focus) {
        if (focus->window)
            SetFocus(focus->window);
        return;
    }
    SetForegroundWindow(MainWindow());
}

void OnRedraw()
{
    bool built = false;
    {
        DrawingHeld held(MainWindow());
        BeginScreenBuild();
        built = ScriptAnalysis(g_screenPath) != 0;
    }
    if (built && IsWindow(MainWindow()))
        SetForegroundWindow(MainWindow());
}

void OnEnd(HWND window, WPARAM code)
{
    if (code == SCRIPT_END_REBOOT || code == SCRIPT_END_REBOOT_RERUN || code == SCRIPT_END_REBOOT_RESUME)
        RestartAtExit();
    RerunAtExit(code == SCRIPT_END_REBOOT_RERUN);
    if (code != SCRIPT_END_REBOOT_RESUME)
        DeleteCheckDirAndRebootInfo();
    CloseMainWindow(window);
}

// The folder browser preselects the shared folder text; a choice replaces it, and the variable
// gets the choice or, without one, the shared folder text as it stands.
void OnSelectFolder(HWND window, LPARAM lParam)
{
    const std::wstring variable = FirstText(static_cast<WPARAM>(lParam));
    const std::wstring chosen = SelectInstallFolder(window, SharedFolder());
    if (!chosen.empty())
        SetSharedFolder(chosen);
    if (!variable.empty())
        bridge::SetVarText(variable.c_str(), chosen.empty() ? SharedFolder() : chosen);
}

void OnEjectMode(WPARAM wParam, LPARAM lParam)
{
    SetMediumRemovalWatch(lParam);
    auto texts = Texts(wParam, 2);
    SetMediumWaitTexts(TextAt(texts, 0), TextAt(texts, 1));
}

// The child windows of the dialog and progress requests.
bool OnChildWindowRequest(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_SCRIPT_TIMEDNOTICE:
        ShowTimedNotice(Texts(wParam, 2), static_cast<DWORD>(lParam));
        return true;
    case WM_SCRIPT_CREATEPROGRESSDLG:
        CreateInstProgressWindow(Texts(wParam, 5), reinterpret_cast<HANDLE>(lParam));
        return true;
    case WM_SCRIPT_UPDATEPROGRESSDLG:
        UpdateInstProgress(Texts(wParam, 5), reinterpret_cast<HANDLE>(lParam));
        return true;
    case WM_SCRIPT_DESTROYPROGRESSDLG:
        DestroyInstProgress();
        return true;
    case WM_SCRIPT_PROGRESSPOS:
        SetInstProgressCancellable(LOWORD(wParam));
        return true;
    case WM_SCRIPT_PROGRESSTEXT:
        SetInstProgressText(FirstText(wParam));
        return true;
    case WM_SCRIPT_WAITDLG:
        OpenWaitDialog(0);
        return true;
    case WM_SCRIPT_WAITDLG_MODE1:
        OpenWaitDialog(1);
        return true;
    case WM_SCRIPT_WAITDLG_MODE2:
        OpenWaitDialog(2);
        return true;
    case WM_SCRIPT_WAITDLG_MODE3:
        OpenWaitDialog(3);
        return true;
    case WM_SCRIPT_CLOSEWAITDLG:
        CloseWaitDialog();
        return true;
    default:
        return false;
    }
}

}  // namespace

void ResetScriptRequests()
{
    g_screenPath.clear();
}

LRESULT OnScriptRequest(HWND window, UINT message, WPARAM wParam, LPARAM lParam, bool& handled)
{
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
        std::wstring pane;
        if (lParam == REDRAWPAIN_QUEUED) {
            if (!TakeQueuedPaneRedraw(pane))
                return 0;
        } else {
            pane = FirstText(wParam);
        }
        RedrawPain(Bounded(pane));
        RestoreStandardButtonFocus();
        SetLastFocusWindow(nullptr);
        RestoreStandardCtrlFocus();  // only while no skin control holds the focus mark
        return 0;
    }
    case WM_SCRIPT_REBOOTMODE: {
        auto texts = Texts(wParam, 2);
        SetSessionEndMode(lParam, TextAt(texts, 0), TextAt(texts, 1));
        return 0;
    }
    case WM_SCRIPT_MESSAGEDLG:
        return ShowMessageDialog(Texts(wParam, 4));
    case WM_SCRIPT_ANIMATION:
        RunScreenAnimation(wParam != 0);
        return 0;
    case WM_SCRIPT_EJECTMODE:
        OnEjectMode(wParam, lParam);
        return 0;
    case WM_SCRIPT_SAVERESUME:
        if (lParam) {
            RerunAtExit(false);
            SaveRebootResume(reinterpret_cast<const wchar_t*>(lParam));
        }
        return 0;
    case WM_SCRIPT_RESUMEREADY:
        if (lParam)
            RegisterPreparedChecker();
        return 0;
    case WM_SCRIPT_LANGUAGE:
        LoadMessageCharset();
        return 0;
    case WM_SCRIPT_SETWINDOWZPOS:
        BringWindowToFront(FrontWindowTarget(window), wParam != 0);
        return 0;
    case WM_SCRIPT_SETFOCUS:
        SetFocusByName(Bounded(FirstText(wParam)));
        return 0;
    case WM_SCRIPT_SELECTFOLDER:
        OnSelectFolder(window, lParam);
        return 0;
    case WM_SCRIPT_DELETECHECKDIR:
        DeleteCheckDirAndRebootInfo();
        return 0;
    case WM_SCRIPT_PORTSELECT:
        bridge::ShowPortSelect(window, LauncherInstance());
        return 0;
    case WM_SCRIPT_CREATEDLDLG:
        return CreateDownloadWindow(window, wParam, lParam);
    case WM_SCRIPT_DESTROYDLDLG:
        DeleteDownloadDialog();
        return 0;
    default:
        handled = OnChildWindowRequest(message, wParam, lParam);
        return 0;
    }
}

}  // namespace shell
