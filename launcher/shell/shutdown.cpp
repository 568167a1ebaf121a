// The engine's life as the shell sees it: started inside the main window's WM_CREATE, stopped
// at exit before the window's surfaces are released; the machine is restarted only after
// everything is torn down.
#include "shutdown.h"

#include "ctrl_table.h"
#include "debug_log.h"
#include "device_arrival.h"
#include "engine_bridge.h"
#include "exec_pipe.h"
#include "input_method.h"
#include "launcher_module.h"
#include "machine_calls.h"
#include "main_surfaces.h"
#include "resume_state.h"
#include "shell_dialogs.h"
#include "source_folder.h"

namespace shell {
namespace {

struct ExitFlags {
    bool reboot = false;
    bool rerun = false;
    bool eject = false;
};

ExitFlags& Flags()
{
    static ExitFlags flags;
    return flags;
}

}  // namespace

void StartScriptEngine()
{
    bridge::InitLog(LauncherIniPath());
    WriteStartLines();
    bridge::Start(LauncherIniPath(), MainWindow(), LauncherInstance(), ResumeRerunPath(), ResumeSavedRerun());
    ConnectDialogs();
    if (!CreateImageTable())
        KVDebugLog(L"HeapAlloc error(CImageRCCtrl::Create)");
}

void CloseMainWindow(HWND window)
{
    ReopenImeStatus(window);
    DestroyWindow(window);
}

void CleanupOnExit()
{
    CloseChildWindows();
    FreeDispCtrlTable();
    FreeWindowFlags();
    SetMediumWaitTexts(L"", L"");
    FreeImageTable();
    // The engine thread may still hold a device-ring slot: stop it before the ring goes.
    Flags().eject = bridge::StopAndDelete();
    ReleaseDeviceRing();
    ReleaseMainSurfaces();
    CurrentScreen().panes = nullptr;
    if (Flags().reboot) {
        if (Flags().rerun && !SetRunOnceRerun())
            KVDebugLog(L"SetRunOnceRerun: the launcher is not registered to run again");
        Reboot();
    }
}

void SendCloseOrder()
{
    SendExecPipeCloseOrder();
}

void ResetExitFlags()
{
    Flags() = ExitFlags();
}

void RestartAtExit()
{
    Flags().reboot = true;
}

void RerunAtExit(bool rerun)
{
    Flags().rerun = rerun;
}

bool EjectAtExit()
{
    return Flags().eject;
}

}  // namespace shell
