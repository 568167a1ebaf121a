// The engine's life as the shell sees it: started inside the main window's WM_CREATE, stopped
// at exit before the window's surfaces are released; the machine is restarted only after
// everything is torn down.
#include "shutdown.h"

#include <memory>

#include "ctrl_table.h"
#include "debug_log.h"
#include "engine_bridge.h"
#include "exec_pipe.h"
#include "machine_calls.h"
#include "machine_table.h"
#include "resume_state.h"
#include "shell_dialogs.h"
#include "shell_state.h"

namespace shell {
namespace {

void ReleaseMainSurfaces()
{
    ShellState& s = Shell();
    if (s.handCursor)
        DestroyCursor(s.handCursor);
    s.handCursor = nullptr;
    s.region = nullptr;  // owned by the window since SetWindowRgn
    s.back.Reset();
    s.windowDC.Reset();
}

}  // namespace

void StartScriptEngine()
{
    ShellState& s = Shell();
    engine::InitLog(s.iniPath);
    WriteStartLines();
    engine::Start(s.iniPath, s.mainWindow, s.instance, s.resume.resume ? s.resumeIni : L"",
                  s.resume.resume ? &s.resume.record : nullptr);
    ConnectDialogs();
    s.images = std::make_unique<controls::CImageRCCtrl>();
    if (!s.images->Create())
        KVDebugLog(L"HeapAlloc error(CImageRCCtrl::Create)");
}

void CleanupOnExit()
{
    ShellState& s = Shell();
    CloseChildWindows();
    FreeDispCtrlTable();
    s.destroying.clear();
    s.selectFolderText.clear();
    s.selectFolderVariable.clear();
    s.ejectTexts[0].clear();
    s.ejectTexts[1].clear();
    if (s.images)
        s.images->Free();
    s.images.reset();
    // The engine thread may still hold a device-ring slot: stop it before the ring goes.
    s.ejectAtExit = engine::StopAndDelete();
    s.deviceRing.reset();
    ReleaseMainSurfaces();
    s.panes = nullptr;
    if (s.rebootAtExit) {
        if (s.rerunAtExit && !SetRunOnceRerun())
            KVDebugLog(L"SetRunOnceRerun: the launcher is not registered to run again");
        Reboot();
    }
}

void SendCloseOrder()
{
    SendExecPipeCloseOrder();
}

}  // namespace shell
