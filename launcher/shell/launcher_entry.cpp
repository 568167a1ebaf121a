// Kelvor's process entry: the mutex guards a single instance before anything is shown; the engine
// starts inside WM_CREATE; the message loop runs; then the exit path of shutdown.h.
#include "launcher_entry.h"

#include <commctrl.h>
#include <imm.h>

#include "com_apartment.h"
#include "control_site.h"
#include "dll_version.h"
#include "engine_bridge.h"
#include "machine_calls.h"
#include "main_window.h"
#include "shell_dialogs.h"
#include "shell_state.h"
#include "shutdown.h"
#include "source_folder.h"
#include "system_library.h"
#include "unreadable_medium.h"
#include "win_handles.h"

namespace shell {
namespace {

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
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_PROGRESS_CLASS | ICC_ANIMATE_CLASS};
    init(&icc);
}

void LoadRichEdit()
{
    ShellState& s = Shell();
    s.richEdit.reset(LoadSystemLibrary(L"Riched20.DLL"));
    s.richEdit20 = static_cast<bool>(s.richEdit);
    if (!s.richEdit)
        s.richEdit.reset(LoadSystemLibrary(L"RICHED32.DLL"));
}

void MakeDpiAware()
{
    HMODULE user32 = GetModuleHandleW(L"USER32.DLL");
    using DpiFn = BOOL(WINAPI*)();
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
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CreateMainWindow(HINSTANCE instance)
{
    ShellState& s = Shell();
    RECT desktop{};
    GetClientRect(GetDesktopWindow(), &desktop);
    int x = desktop.right / 2 - kMainWidth / 2;
    int y = desktop.bottom / 2 - s.height / 2;
    return CreateWindowExW(WS_EX_APPWINDOW, kMainClassName, L"Druvex Setup", 0x00010000, x, y, kMainWidth,
                           s.height, nullptr, nullptr, instance, nullptr);
}

void EmptySystemMenu(HWND window)
{
    HMENU menu = GetSystemMenu(window, FALSE);
    if (!menu)
        return;
    DeleteMenu(menu, SC_MAXIMIZE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_MOVE, MF_BYCOMMAND);
    DeleteMenu(menu, SC_SIZE, MF_BYCOMMAND);
    for (int n = GetMenuItemCount(menu); n > 0; --n)
        DeleteMenu(menu, 0, MF_BYPOSITION);
}

int RunMessageLoop(HACCEL accelerators)
{
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        HWND target = DialogTarget();
        if (target ? IsDialogMessageW(target, &msg) : TranslateAcceleratorW(msg.hwnd, accelerators, &msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace

int KelvorMain(HINSTANCE instance, int showCommand, const wchar_t* commandLine)
{
    (void)showCommand;
    ForgetUnreadableFile();
    Shell().instance = instance;
    InitShellGlobals();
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
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        if (HWND running = FindWindowW(kMainClassName, nullptr))
            SetForegroundWindow(running);
        return 0;
    }
    ShellState& s = Shell();
    LoadRichEdit();
    s.shellVersion = GetDllVersion(L"SHELL32.DLL");
    bool oldShell = s.shellVersion < 0x40046;
    if (oldShell) {
        s.savedAutoRun = SaveAutoRunPolicy();
        SetAutoRunPolicy(s.savedAutoRun | 0x24);
    }
    s.queryCancelAutoPlay = RegisterWindowMessageW(L"QueryCancelAutoPlay");
    MakeDpiAware();
    auto giveUp = [&] {
        s.richEdit.reset();
        if (oldShell)
            SetAutoRunPolicy(s.savedAutoRun);
        return 0;
    };
    if (!RegisterMainClass(instance))
        return giveUp();
    HWND window = CreateMainWindow(instance);
    if (!window) {
        engine::StopAndDelete();
        return giveUp();
    }
    if (s.imeCtrl)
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
    engine::NotifyIdle();
    int result = RunMessageLoop(accelerators);
    CleanupOnExit();
    SendCloseOrder();
    s.richEdit.reset();
    if (oldShell)
        SetAutoRunPolicy(s.savedAutoRun);
    if (s.ejectAtExit)
        EjectSourceMedium(s.sourceFolder[0]);
    ReleaseMutex(mutex.get());
    mutex.reset();
    return ReportUnreadableMedium(result);
}

}  // namespace shell
