#include "shell_dialogs.h"

#include "choice_dialogs.h"
#include "debug_log.h"
#include "dialog_actions.h"
#include "dialog_host.h"
#include "download_window.h"
#include "engine_bridge.h"
#include "exec_pipe.h"
#include "install_progress.h"
#include "machine_table.h"
#include "message_box.h"
#include "message_dialog.h"
#include "readme_viewer.h"
#include "shell_state.h"
#include "wait_dialog.h"
#include "win_handles.h"

namespace shell {
namespace {

// A server that took the pipe speaks for the page: an exchange that fails is a failed open, never
// a reason to open the page a second way (the server is there to open it outside this process).
bool ExecPipeOpen(HWND owner, const std::wstring& file, DWORD& answer)
{
    ExecPipeRequest request;
    if (!FillExecPipeRequest(request, owner, file, L"", L""))
        return false;  // an address too long for the request goes to the shell
    win::UniqueFile pipe(OpenExecPipe());
    if (!pipe)
        return false;
    if (!ExchangeExecPipeRequest(pipe.get(), request, answer, L"OpenWebBtn"))
        answer = 0;
    return true;
}

std::wstring MessageRaw(const wchar_t* key)
{
    const std::wstring file = engine::Expand(L"%MESSAGE%");
    return engine::ReadKey(file.c_str(), L"STRING", key, 256);
}

}  // namespace

void ConnectDialogs()
{
    ShellState& s = Shell();
    DialogHost& host = Dialogs();
    host.instance = s.instance;
    host.mainWindow = s.mainWindow;
    host.iconResource = kIconResource;
    host.expand = engine::Expand;
    host.variableInt = engine::GetVarInt;
    host.log = [](const std::wstring& line) { KVDebugLog(line.c_str()); };
    host.nextTimerId = [] { return static_cast<UINT_PTR>(Shell().timerIdCounter++); };
    host.messageRaw = MessageRaw;
    host.driveType = [](const wchar_t* root) { return Machine().getDriveType(root); };
    host.charset = [] { return Shell().charset; };
    host.messageBox = ShowMessageBox;
    host.execPipeOpen = ExecPipeOpen;
    host.shellOpen = [](HWND owner, const std::wstring& file) { return Machine().shellOpen(owner, file.c_str()); };
    SetDialogOpeners({OpenReadmeDialog, OpenTriBtnDialog, OpenTwinBtnDialog});
}

HWND DialogTarget()
{
    if (HWND progress = InstProgressWindow())
        return progress;
    if (HWND notice = TimedNoticeWindow())
        return notice;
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

void CloseChildWindows()
{
    DestroyInstProgress();
    CloseTimedNotice();
    CloseWaitDialog();
}

}  // namespace shell
