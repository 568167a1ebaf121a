// WinMain's order matters: the mutex guards a single instance before anything is shown;
// the engine starts inside WM_CREATE; at exit the engine is stopped before the window's
// surfaces are released, and the machine is restarted only after everything is torn down.
#include "launcher_entry.h"
#include <commctrl.h>
#include <imm.h>
#include <shellapi.h>
#include <shlwapi.h>
#include <winioctl.h>
#include <cwchar>
#include "ctrl_table.h"
#include "engine_bridge.h"
#include "machine_seam.h"
#include "main_window.h"
#include "shell_log.h"
#include "shell_state.h"
#include "system_library.h"
#include "win_handles.h"

namespace shell {
namespace {

// Runs the launcher from process start to exit. KelvorMain prepares COM, libraries and the main
// window, pumps messages, then undoes the set-up step by step. The functions share their data
// through the ShellState returned by Shell(): the command line fills the source folder,
// CInfoGetKvsetPas turns it into the INI path, and StartScriptEngine hands that path to the
// engine. CleanupOnExit stores the engine's eject request there, and KelvorMain acts on it last.
constexpr wchar_t kAutoRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
constexpr wchar_t kPipeName[] = L"\\\\.\\pipe\\KELVOR4_EXEC_PIPE";

void NoRunOnceRerun() { LogLine(L"SetRunOnceRerun: rerun registration is not available"); }

// Accepts the first argument only if the path exists and fits with its terminator; sourceGiven is
// set in that case alone. Otherwise both fields stay untouched.
void ReadSourceFolder(const wchar_t* commandLine)
{
    ShellState& s = Shell();
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(commandLine, &count);
    if (!args)
        return;
    if (count >= 2 && GetFileAttributesW(args[1]) != INVALID_FILE_ATTRIBUTES) {
        if (wcslen(args[1]) < _countof(s.sourceFolder)) {
            wcscpy(s.sourceFolder, args[1]);
            s.sourceGiven = true;
        }
    }
    LocalFree(args);
}

void InitCommonControlsIfNew()
{
    win::UniqueModule comctl(LoadSystemLibrary(L"Comctl32.dll"));
    if (!comctl)
        return;
    using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
    // The constant is in GetDllVersion's packed form: 0x40045 is 4.69, so 4.70 or later is needed.
    // An unreadable version gives 0 and is skipped too.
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
    // Loading the library registers its rich-edit window class, so the handle is kept until exit.
    // If neither library loads, start-up continues with a null handle.
    s.richEdit = LoadSystemLibrary(L"Riched20.DLL");
    s.richEdit20 = s.richEdit != nullptr;
    if (!s.richEdit)
        s.richEdit = LoadSystemLibrary(L"RICHED32.DLL");
}

// Entry points are resolved at run time; a missing one leaves its pointer null, so test it before
// use.
void LookUpUser32()
{
    ShellState& s = Shell();
    HMODULE user32 = GetModuleHandleW(L"USER32.DLL");
    s.registerDeviceNotification = reinterpret_cast<RegisterDeviceNotificationAFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "RegisterDeviceNotificationA")));
    s.unregisterDeviceNotification = reinterpret_cast<UnregisterDeviceNotificationFn>(
        reinterpret_cast<void*>(GetProcAddress(user32, "UnregisterDeviceNotification")));
    using DpiFn = BOOL(WINAPI*)();
    // DPI awareness must be set before the process creates its first window.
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
    // An existing class counts as success, so a second run inside the same process can go on.
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND CreateMainWindow(HINSTANCE instance)
{
    ShellState& s = Shell();
    RECT desktop{};
    GetClientRect(GetDesktopWindow(), &desktop);
    // Centres the window: with a desktop 1080 high and s.height 600, y is 540 - 300 = 240.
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
    // Removes position 0 each time because the remaining items move up. A failed count is -1,
    // which skips the loop.
    for (int n = GetMenuItemCount(menu); n > 0; --n)
        DeleteMenu(menu, 0, MF_BYPOSITION);
}

HWND DialogTarget()
{
    return nullptr;  // install-progress window, timed notice and download window are not built yet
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

void ReleaseMainSurfaces()
{
    ShellState& s = Shell();
    if (s.handCursor)
        DestroyCursor(s.handCursor);
    s.handCursor = nullptr;
    s.region = nullptr;  // owned by the window since SetWindowRgn
    if (s.backDC) {
        // GDI does not delete a bitmap that is still selected, so the old one goes back first.
        if (s.backOldBitmap)
            SelectObject(s.backDC, s.backOldBitmap);
        DeleteDC(s.backDC);
    }
    if (s.backBitmap)
        DeleteObject(s.backBitmap);
    if (s.windowDC)
        ReleaseDC(s.mainWindow, s.windowDC);
    s.backDC = nullptr;
    s.backBitmap = nullptr;
    s.windowDC = nullptr;
}

// Compares the user SID in this process's token with that of the pipe server's process. A step
// that fails returns false, so the order is sent only on a proven match.
bool SameUserAsServer(HANDLE pipe)
{
    using ServerPidFn = BOOL(WINAPI*)(HANDLE, PULONG);
    auto serverPid = reinterpret_cast<ServerPidFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetNamedPipeServerProcessId")));
    ULONG pid = 0;
    if (!serverPid || !serverPid(pipe, &pid) || pid == 0) {
        LogLine(L"SendCloseOrder: GetNamedPipeServerProcessId failed, error %lu", GetLastError());
        return false;
    }
    // The returned SID points into the caller's buffer, so mine and theirs must live until
    // EqualSid has run.
    auto userOf = [](HANDLE process, BYTE (&buffer)[256]) -> PSID {
        HANDLE token = nullptr;
        if (!OpenProcessToken(process, TOKEN_QUERY, &token))
            return nullptr;
        win::UniqueHandle owned(token);
        DWORD size = 0;
        if (!GetTokenInformation(token, TokenUser, buffer, sizeof(buffer), &size))
            return nullptr;
        return reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
    };
    win::UniqueHandle server(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!server) {
        LogLine(L"SendCloseOrder: OpenProcess %lu failed, error %lu", pid, GetLastError());
        return false;
    }
    BYTE mine[256], theirs[256];
    PSID a = userOf(GetCurrentProcess(), mine);
    PSID b = userOf(server.get(), theirs);
    return a && b && EqualSid(a, b);
}

#pragma pack(push, 1)
struct ExecPipeRequest {
    DWORD owner;
    wchar_t file[260];
    wchar_t parameters[2048];
    wchar_t directory[260];
};
#pragma pack(pop)
// With a two-byte wchar_t the sum is 4 + 520 + 4096 + 520 = 5140. The structure goes through the
// pipe as raw bytes, so both ends must agree on it.
static_assert(sizeof(ExecPipeRequest) == 5140, "exec-pipe request layout");

}  // namespace

// CleanupOnExit calls this without a null test, so a replacement must be a real function.
void (*SetRunOnceRerun)() = NoRunOnceRerun;

// Packs the major version into the high word and the minor into the low word, so 4.70 becomes
// 0x40046 and versions compare as plain numbers. Failure gives 0, which compares as older than a
// real version.
DWORD GetDllVersion(const wchar_t* library)
{
    HMODULE module = GetModuleHandleW(library);
    win::UniqueModule loaded;
    if (!module) {
        loaded.reset(LoadSystemLibrary(library));
        module = loaded.get();
    }
    if (!module)
        return 0;
    auto get = reinterpret_cast<DLLGETVERSIONPROC>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetVersion")));
    if (!get)
        return 0;
    DLLVERSIONINFO info{sizeof(info)};
    if (FAILED(get(&info)))
        return 0;
    return (info.dwMajorVersion << 16) | (info.dwMinorVersion & 0xFFFF);
}

// Returns 0 alike for a missing key, a missing value, a value of another type and a stored 0.
DWORD SaveAutoRunPolicy()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kAutoRunKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return 0;
    win::UniqueKey owned(key);
    DWORD value = 0, size = sizeof(value), type = 0;
    if (RegQueryValueExW(key, L"NoDriveTypeAutoRun", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS || type != REG_DWORD)
        return 0;
    return value;
}

// Opens the key but does not create it: where it is absent, nothing is written.
void SetAutoRunPolicy(DWORD value)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kAutoRunKey, 0, KEY_WRITE, &key) != ERROR_SUCCESS)
        return;
    win::UniqueKey owned(key);
    RegSetValueExW(key, L"NoDriveTypeAutoRun", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// With sourceFolder set, builds iniPath without testing that the file exists. Otherwise it stores
// the executable's folder in sourceFolder and succeeds only if the INI is there; sourceGiven stays
// unset, which EjectSourceMedium relies on.
bool CInfoGetKvsetPas()
{
    ShellState& s = Shell();
    if (s.sourceFolder[0]) {
        // The suffix has 12 characters and >= keeps room for the terminator: if iniPath held 260,
        // the longest folder would be 247. _snwprintf adds no terminator when the buffer is full,
        // so this test must come first.
        if (wcslen(s.sourceFolder) + wcslen(L"\\Kelvor4.ini") >= _countof(s.iniPath))
            return false;
        _snwprintf(s.iniPath, _countof(s.iniPath), L"%ls\\Kelvor4.ini", s.sourceFolder);
        return true;
    }
    wchar_t module[260];
    DWORD n = GetModuleFileNameW(nullptr, module, _countof(module));
    if (n == 0 || n >= _countof(module))
        return false;
    wchar_t* slash = wcsrchr(module, L'\\');
    if (slash)
        *slash = L'\0';
    wcscpy(s.sourceFolder, module);
    if (wcslen(module) + wcslen(L"\\Kelvor4.ini") >= _countof(s.iniPath))
        return false;
    _snwprintf(s.iniPath, _countof(s.iniPath), L"%ls\\Kelvor4.ini", module);
    if (GetFileAttributesW(s.iniPath) != INVALID_FILE_ATTRIBUTES)
        return true;
    LogLine(L"CDruvexEnv::CInfoGetKvsetPas\nPROC = INI File Open Error");
    return false;
}

void StartScriptEngine()
{
    ShellState& s = Shell();
    engine::InitLog(s.iniPath);
    engine::Start(s.iniPath, s.mainWindow, s.instance, s.resumeIni);
    s.images = std::make_unique<CImageRCCtrl>();
    if (!s.images->Create())
        LogLine(L"HeapAlloc error(CImageRCCtrl::Create)");
    s.classCounter = s.classCounter;  // the counter lives for the whole process
}

// Runs after the message loop and also when the accelerator table cannot be loaded. The result of
// StopAndDelete is kept because the eject itself happens later, in KelvorMain.
void CleanupOnExit()
{
    ShellState& s = Shell();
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
        if (s.rerunAtExit)
            SetRunOnceRerun();
        Reboot();
    }
}

void SendCloseOrder()
{
    // Identification level: a pipe server may learn who we are but never act as us.
    HANDLE pipe = CreateFileW(kPipeName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
    if (pipe == INVALID_HANDLE_VALUE)
        return;
    win::UniqueFile owned(pipe);
    // Must precede the write: nothing goes out until the server's user is confirmed.
    if (!SameUserAsServer(pipe)) {
        LogLine(L"SendCloseOrder: the pipe server does not run as this user; nothing sent");
        return;
    }
    auto request = std::make_unique<ExecPipeRequest>();
    *request = ExecPipeRequest{};
    wcscpy(request->file, L"CLOSE_ORDER");
    wcscpy(request->parameters, L"CLOSE_ORDER");
    DWORD written = 0, reply = 0, read = 0;
    if (!WriteFile(pipe, request.get(), sizeof(*request), &written, nullptr)) {
        LogLine(L"SendCloseOrder: WriteFile failed, error %lu", GetLastError());
        return;
    }
    // Waits until the server answers or closes the pipe; the answer itself is not used.
    ReadFile(pipe, &reply, sizeof(reply), &read, nullptr);
}

// Returns 0 when ejected, 1 when the volume cannot be opened, locked or ejected, 2 when the drive
// is no CD-ROM and 3 when no source folder was given. The drive type is tested first, so a hard
// disk always gives 2.
int EjectSourceMedium(wchar_t drive)
{
    MachineSeam& m = Machine();
    wchar_t root[4] = {drive, L':', L'\\', L'\0'};
    if (m.getDriveType(root) != DRIVE_CDROM)
        return 2;
    if (!Shell().sourceGiven)
        return 3;
    wchar_t device[8];
    _snwprintf(device, _countof(device), L"\\\\.\\%lc:", drive);
    HANDLE volume = m.createFile(device, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
    if (volume == INVALID_HANDLE_VALUE || !volume)
        return 1;
    win::UniqueHandle owned(volume);
    DWORD bytes = 0;
    bool locked = false;
    // The lock fails while other programs have files open on the disc. Four tries with 500 ms
    // after each failure wait about 2 seconds in all.
    for (int attempt = 0; attempt < 4 && !locked; ++attempt) {
        locked = m.deviceIoControl(volume, FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0, &bytes, nullptr);
        if (!locked)
            Sleep(500);
    }
    if (!locked)
        return 1;
    // The lock belongs to this handle, so the handle stays open through the eject. The results of
    // this call and of allowing removal are ignored; the eject alone decides.
    m.deviceIoControl(volume, FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &bytes, nullptr);
    PREVENT_MEDIA_REMOVAL allow{FALSE};
    m.deviceIoControl(volume, IOCTL_STORAGE_MEDIA_REMOVAL, &allow, sizeof(allow), nullptr, 0, &bytes, nullptr);
    bool ejected = m.deviceIoControl(volume, IOCTL_STORAGE_EJECT_MEDIA, nullptr, 0, nullptr, 0, &bytes, nullptr);
    return ejected ? 0 : 1;
}

void Reboot()
{
    MachineSeam& m = Machine();
    OSVERSIONINFOW info{sizeof(info)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    bool nt = GetVersionExW(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
#pragma GCC diagnostic pop
    if (nt) {
        HANDLE token = nullptr;
        // A token normally holds the shutdown privilege disabled, so it must be enabled first. If
        // that fails, the shutdown request is refused and exitWindowsEx is tried instead.
        if (OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
            win::UniqueHandle owned(token);
            TOKEN_PRIVILEGES privileges{1};
            if (LookupPrivilegeValueW(nullptr, L"SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
                privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
                AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
            }
        }
        if (m.initiateSystemShutdown(nullptr, nullptr, 0, FALSE, TRUE))
            return;
    }
    m.exitWindowsEx(EWX_REBOOT, 0);
}

int KelvorMain(HINSTANCE instance, int showCommand, const wchar_t* commandLine)
{
    (void)showCommand;
    Shell().instance = instance;
    InitShellGlobals();
    ReadSourceFolder(commandLine ? commandLine : GetCommandLineW());
    HRESULT com = CoInitialize(nullptr);
    InitCommonControlsIfNew();
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kMutexName);
    if (!mutex) {
        if (SUCCEEDED(com))
            CoUninitialize();
        return 0;
    }
    // The last error tells a new mutex from an existing one only while no other API call has come
    // between.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        if (HWND running = FindWindowW(kMainClassName, nullptr))
            SetForegroundWindow(running);
        CloseHandle(mutex);
        if (SUCCEEDED(com))
            CoUninitialize();
        return 0;
    }
    win::UniqueHandle mutexOwner(mutex);
    ShellState& s = Shell();
    LoadRichEdit();
    s.shellVersion = GetDllVersion(L"SHELL32.DLL");
    // 0x40046 is 4.70; an unreadable version is 0 and so counts as old.
    bool oldShell = s.shellVersion < 0x40046;
    if (oldShell) {
        s.savedAutoRun = SaveAutoRunPolicy();
        // The OR keeps the bits that were already set. The saved value is written back in giveUp
        // or at the normal end.
        SetAutoRunPolicy(s.savedAutoRun | 0x24);
    }
    s.queryCancelAutoPlay = RegisterWindowMessageW(L"QueryCancelAutoPlay");
    LookUpUser32();
    // Common way out for failures from here on. A new set-up step has to be undone both here and
    // in the normal exit below.
    auto giveUp = [&] {
        if (s.richEdit)
            FreeLibrary(s.richEdit);
        s.richEdit = nullptr;
        if (oldShell)
            SetAutoRunPolicy(s.savedAutoRun);
        if (SUCCEEDED(com))
            CoUninitialize();
        return 0;
    };
    if (!RegisterMainClass(instance))
        return giveUp();
    HWND window = CreateMainWindow(instance);
    if (!window) {
        // WM_CREATE runs inside CreateWindowExW, so the engine may already have started although
        // no window came back.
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
    // Freed only after CleanupOnExit, because the code behind the rich-edit controls lives in this
    // library.
    if (s.richEdit)
        FreeLibrary(s.richEdit);
    s.richEdit = nullptr;
    if (SUCCEEDED(com))
        CoUninitialize();
    if (oldShell)
        SetAutoRunPolicy(s.savedAutoRun);
    if (s.ejectAtExit)
        EjectSourceMedium(s.sourceFolder[0]);
    ReleaseMutex(mutex);
    return result;
}

}  // namespace shell
