// Kelvor's process entry: the mutex guards a single instance before anything is shown; the engine
// starts inside WM_CREATE; the message loop runs; then the exit path of shutdown.h.
#include "launcher_entry.h"

#include <commctrl.h>
#include <imm.h>

#include "com_apartment.h"
#include "control_site.h"
#include "ctrl_table.h"
#include "device_arrival.h"
#include "dll_version.h"
#include "engine_bridge.h"
#include "focus_keys.h"
#include "input_method.h"
#include "launcher_module.h"
#include "machine_calls.h"
#include "main_keys.h"
#include "main_surfaces.h"
#include "main_window.h"
#include "resume_state.h"
#include "script_requests.h"
#include "session_end.h"
#include "shell_dialogs.h"
#include "shutdown.h"
#include "source_folder.h"
#include "system_library.h"
#include "unreadable_medium.h"
#include "win_handles.h"

namespace shell {
namespace {

// Brings the launcher up in a fixed order, runs its message loop and takes it down again.
// KelvorMain resets the shared state first, then reads the source folder, and shows nothing before
// the mutex check has passed. From the AutoRun change on, failures leave through one helper that
// undoes the process-wide changes; the normal exit undoes them itself after the engine and window
// cleanup. The helpers above it prepare common controls, DPI awareness, the main window class and
// the system menu.
void InitCommonControlsIfNew()
{
    win::UniqueModule comctl(LoadSystemLibrary(L"Comctl32.dll"));
    if (!comctl)
        return;
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    if (GetDllVersion(L"Comctl32.dll") <= 0x40045)
        return;
    auto init = reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(comctl.get(), "InitCommonControlsEx")));
    if (!init)
        return;
    // The progress bar and animation classes are the ones the install-progress window creates its
    // controls from.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS | ICC_ANIMATE_CLASS};
    init(&icc);
}

void MakeDpiAware()
{
    HMODULE user32 = GetModuleHandleW(L"USER32.DLL");
    using DpiFn = BOOL(WINAPI*)();
    // Looked up at run time, because older Windows versions do not export it; without it the step
    // is skipped.
    if (auto dpi = reinterpret_cast<DpiFn>(reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDPIAware"))))
        dpi();
}

bool RegisterMainClass(HINSTANCE instance)
{
    WNDCLASSEXW wc{sizeof(wc)};
    wc.lpfnWndProc = MainWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(kIconResource));
    wc.hIconSm = wc.hIcon;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    wc.lpszClassName = kMainClassName;
    // A class that is already registered counts as success.
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CreateMainWindow(HINSTANCE instance)
{
    RECT desktop{};
    GetClientRect(GetDesktopWindow(), &desktop);
    int x = desktop.right / 2 - MainWidth() / 2;
    int y = desktop.bottom / 2 - MainHeight() / 2;
    // The style has no WS_VISIBLE, so the window is created hidden.
    return CreateWindowExW(WS_EX_APPWINDOW, kMainClassName, L"Druvex Setup", 0x00010000, x, y, MainWidth(),
                           MainHeight(), nullptr, nullptr, instance, nullptr);
}

void EmptySystemMenu(HWND window)
{
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu)
        return;
    DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_MOVE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
    // Deletes position 0 each time, because the remaining entries move up: three entries take
    // three passes.
    for (int n = GetMenuItemCount(menu); n > 0; --n)
        DeleteMenu(menu, 0, MF_BYPOSITION);
}

int RunMessageLoop(HACCEL accelerators)
{
    MSG msg;
    // Stops at WM_QUIT (0) and also at an error (-1), which a plain truth test would take for a
    // message.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        HWND target = DialogTarget();
        // While there is a dialog target, its keyboard handling replaces the accelerators; a
        // message that either one consumes must not be dispatched again.
        if (target ? IsDialogMessageW(target, &msg) : TranslateAcceleratorW(msg.hwnd, accelerators, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace

void InitShellGlobals()
{
    ResetSourceFolder();
    ResetMainSurfaces();
    ResetScreen();
    ResetControlSite();
    ResetFocusState();
    ResetMainKeys();
    ResetInputMethod();
    ResetSessionEnd();
    ResetDeviceWatch();
    ResetResumeState();
    ResetExitFlags();
    ResetScriptRequests();
    FreeRichEdit();
}

int KelvorMain(HINSTANCE instance, int showCommand, const wchar_t* commandLine)
{
    (void)showCommand;
    ForgetUnreadableFile();
    SetLauncherInstance(instance);
    InitShellGlobals();
    // Has to follow InitShellGlobals, which resets the source folder.
    ReadSourceFolder(commandLine ? commandLine : GetCommandLineW());
    controls::ControlHostSlot::Install(&MainWindowControlHost());
    // OLE for the whole run, not only COM: every rich-edit control starts OLE for itself and stops
    // it when it goes, and where it is the only user each screen paid for OLE's start and stop
    // (a clipboard window and its class, made and destroyed).
    const com::OleApartment com;  // uninitialised at return, only after a successful initialise
    InitCommonControlsIfNew();
    win::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, kMutexName));
    if (!mutex)
        return 0;
    // CreateMutexW succeeds even when the mutex exists, so only the last error tells the second
    // instance apart. It must be read before another call can overwrite it.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        if (HWND running = FindWindowW(kMainClassName, nullptr))
            SetForegroundWindow(running);
        return 0;
    }
    LoadRichEdit();
    const bool oldShell = GetDllVersion(L"SHELL32.DLL") < 0x40046;
    const DWORD savedAutoRun = oldShell ? SaveAutoRunPolicy() : 0;
    // Adds bits and keeps the saved ones: 0x91 becomes 0xB5. The saved value is written back on
    // every return below.
    if (oldShell)
        SetAutoRunPolicy(savedAutoRun | 0x24);
    RegisterWindowMessageW(L"QueryCancelAutoPlay");
    MakeDpiAware();
    // For failures from here on: frees the rich-edit library, restores the policy and ends with
    // exit code 0.
    auto giveUp = [&] {
        FreeRichEdit();
        if (oldShell)
            SetAutoRunPolicy(savedAutoRun);
        return 0;
    };
    if (!RegisterMainClass(instance))
        return giveUp();
    HWND window = CreateMainWindow(instance);
    if (!window) {
        // The engine starts inside WM_CREATE, so it may exist even though no window came back.
        bridge::StopAndDelete();
        return giveUp();
    }
    if (ImeControlled())
        ImmAssociateContext(window, nullptr);
    EmptySystemMenu(window);
    ShowWindow(window, SW_HIDE);
    UpdateWindow(window);
    HACCEL accelerators = LoadAcceleratorsW(instance, MAKEINTRESOURCEW(kAcceleratorTable));
    if (!accelerators) {
        DestroyWindow(window);
        CleanupOnExit();
        return giveUp();
    }
    bridge::NotifyIdle();
    int result = RunMessageLoop(accelerators);
    CleanupOnExit();
    SendCloseOrder();
    FreeRichEdit();
    if (oldShell)
        SetAutoRunPolicy(savedAutoRun);
    // The first character of the source folder is taken as the drive letter.
    if (EjectAtExit())
        EjectSourceMedium(SourceFolder()[0]);
    ReleaseMutex(mutex.get());
    // The mutex is held through cleanup and eject, so a new instance is turned away until they are
    // done; closing it before the report lets one start from then on.
    mutex.reset();
    return ReportUnreadableMedium(result);
}

}  // namespace shell
