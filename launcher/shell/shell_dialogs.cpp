/*
 * Connects the dialogs to the rest of the launcher and decides which top window gets dialog keys
 * or is moved in front. StartScriptEngine installs the host after starting the engine, because the
 * host's text and variable calls go through the bridge. The window choosers ask the dialog modules
 * afresh on each call, so no window handle is kept here.
 */
#include "shell_dialogs.h"

#include "control_site.h"
#include "ctrl_table.h"
#include "debug_log.h"
#include "dialog_host.h"
#include "download_window.h"
#include "engine_bridge.h"
#include "exec_pipe.h"
#include "install_progress.h"
#include "launcher_module.h"
#include "machine_table.h"
#include "main_surfaces.h"
#include "main_window_ids.h"
#include "message_box.h"
#include "message_dialog.h"
#include "wait_dialog.h"
#include "win_handles.h"

namespace shell {
namespace {

// A server that took the pipe speaks for the page: an exchange that fails is a failed open, never
// a reason to open the page a second way (the server is there to open it outside this process).
bool OpenThroughExecPipe(HWND owner, const std::wstring& file, DWORD& answer)
{
    ExecPipeRequest request;
    if (!FillExecPipeRequest(request, owner, file, L"", L""))
        return false;  // an address too long for the request goes to the shell
    win::UniqueFile pipe(OpenExecPipe());
    if (!pipe)
        return false;
    // False is returned only before a pipe is open; from here on the result is true, and a failed
    // exchange shows only as answer 0.
    if (!ExchangeExecPipeRequest(pipe.get(), request, answer, L"OpenWebBtn"))
        answer = 0;
    return true;
}

// The dialogs' view of the launcher: the main window, the engine and the machine table.
class ShellDialogHost : public DialogHost {
public:
    HINSTANCE Instance() const override { return LauncherInstance(); }
    // The qualifier is needed: a plain MainWindow() would find this member and call itself without
    // end.
    HWND MainWindow() const override { return shell::MainWindow(); }
    int IconResource() const override { return kIconResource; }
    std::wstring Expand(const std::wstring& text) override { return bridge::Expand(text); }
    int VariableInt(const wchar_t* name) override { return bridge::GetVarInt(name); }
    void Log(const std::wstring& line) override { KVDebugLog(line.c_str()); }
    UINT_PTR NextTimerId() override { return static_cast<UINT_PTR>(CurrentScreen().nextTimerId++); }
    std::wstring MessageRaw(const wchar_t* key) override
    {
        // The file name is expanded on every call, so a later change of MESSAGE takes effect at
        // the next read.
        const std::wstring file = bridge::Expand(L"%MESSAGE%");
        return bridge::ReadKey(file.c_str(), L"STRING", key, 256);
    }
    BYTE Charset() override { return MessageCharset(); }
    int MessageBox(UINT style, HWND owner, const wchar_t* text, const wchar_t* caption) override
    {
        return ShowMessageBox(style, owner, text, caption);
    }
    bool ExecPipeOpen(HWND owner, const std::wstring& file, DWORD& answer) override
    {
        return OpenThroughExecPipe(owner, file, answer);
    }
    INT_PTR ShellOpen(HWND owner, const std::wstring& file) override
    {
        return Machine().shellOpen(owner, file.c_str());
    }
};

}  // namespace

void ConnectDialogs()
{
    // Static, so the pointer handed to the slot stays valid after this function returns.
    static ShellDialogHost host;
    DialogHostSlot::Install(&host);
}

HWND DialogTarget()
{
    if (HWND progress = InstProgressWindow())
        return progress;
    if (HWND notice = TimedNoticeWindow())
        return notice;
    // Null when none of the three windows is open.
    return DownloadDialogWindow();
}

HWND FrontWindowTarget(HWND mainWindow)
{
    if (HWND progress = InstProgressWindow())
        return progress;
    if (HWND notice = TimedNoticeWindow())
        return notice;
    return mainWindow;
}

void BringWindowToFront(HWND window, bool front)
{
    // GetWindowPlacement needs the length field set; the call serves only to reject a bad handle,
    // the placement itself is not used.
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
    // Windows may refuse SetForegroundWindow to a thread that does not own the foreground, so the
    // two input queues are joined for the call. With no foreground window theirs is 0 and nothing
    // is attached; only a successful attach is undone below.
    bool attached = theirs && theirs != mine && AttachThreadInput(mine, theirs, TRUE);
    SetForegroundWindow(window);
    if (attached)
        AttachThreadInput(mine, theirs, FALSE);
    BringWindowToTop(window);
    if (GetForegroundWindow() != window)
        KVDebugLog(L"Windowを前面に配置できなかった");
}

void CloseChildWindows()
{
    // CleanupOnExit calls this first, while the engine is still running.
    DestroyInstProgress();
    CloseTimedNotice();
    CloseWaitDialog();
}

}  // namespace shell
