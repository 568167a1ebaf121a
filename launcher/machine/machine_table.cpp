// The real entries of the machine table. Optional libraries are loaded per call with
// LoadSystemLibrary (system folder only) and released afterwards.
#include "machine_table.h"

#include <aclapi.h>
#include <sddl.h>
#include <shellapi.h>
#include <cwchar>

#include "newer_api.h"
#include "system_library.h"
#include "win_handles.h"

namespace {

// Supplies the functions behind the machine table: MachineTable::Real fills each entry either with
// a Windows function directly or with one of the wrappers here, and callers reach them through
// Machine(). The wrappers adapt signatures, read and write the user's registry, query the process
// token and file owners, or bind a function from an optional library. They share no state; a
// library or handle opened in a call is released when that call ends. Failure is told in the form
// that suits each entry, such as 0, FALSE, an error code or an enum value.
constexpr wchar_t kAutoRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Policies\\Explorer";
constexpr wchar_t kAutoRunValue[] = L"NoDriveTypeAutoRun";

// Accepts a null module, so callers need only one test for a missing library and a missing
// function. The pointer is valid only while the module stays loaded, which is why callers keep
// their UniqueModule in scope until the call has returned.
template <typename Fn>
Fn Bind(HMODULE module, const char* name)
{
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

constexpr wchar_t kRunOnceKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Runonce";

// The current user's key is used, which can be written without administrator rights.
bool RegisterRunOnce(const wchar_t* commandLine)
{
    return WriteRunOnceValue(HKEY_CURRENT_USER, kRunOnceKey, commandLine);
}

// ShellExecuteW returns an HINSTANCE that is really a number, with error codes up to 32, so it is
// turned into an integer for comparison.
INT_PTR ShellOpen(HWND owner, const wchar_t* file)
{
    return reinterpret_cast<INT_PTR>(ShellExecuteW(owner, L"open", file, nullptr, nullptr, SW_SHOW));
}

// A missing key, a missing value and a value of another type all read as 0, the same as a stored
// 0.
DWORD ReadAutoRunPolicy()
{
    win::UniqueKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kAutoRunKey, 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return 0;
    DWORD value = 0, size = sizeof(value), type = 0;
    // The type is checked besides the result because other data can fit the four bytes: the REG_SZ
    // text "1" with its terminator is also four bytes long. Longer data fails the query itself.
    if (RegQueryValueExW(key.get(), kAutoRunValue, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD)
        return 0;
    return value;
}

// The key is opened and not created: where it does not exist nothing is written, and the caller is
// not told.
void WriteAutoRunPolicy(DWORD value)
{
    win::UniqueKey key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kAutoRunKey, 0, KEY_WRITE, key.put()) != ERROR_SUCCESS)
        return;
    RegSetValueExW(key.get(), kAutoRunValue, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

// Sleep uses the WINAPI calling convention while the table entry is a plain function pointer, so
// it needs this wrapper.
void RealSleep(DWORD milliseconds)
{
    Sleep(milliseconds);
}

BOOL InternetConnectedState(DWORD* flags)
{
    win::UniqueModule library(LoadSystemLibrary(L"wininet.dll"));
    auto query = Bind<BOOL(WINAPI*)(LPDWORD, DWORD)>(library.get(), "InternetGetConnectedState");
    // Without the function the answer is FALSE and flags is left untouched.
    return query ? query(flags, 0) : FALSE;
}

// A missing library and a missing function both give ERROR_PROC_NOT_FOUND; other results are those
// of the prompt. Both buffer sizes count characters, not bytes.
DWORD PromptForCredentials(CREDUI_INFOW* info, const wchar_t* target, DWORD authError, wchar_t* user,
                           ULONG userChars, wchar_t* password, ULONG passwordChars, BOOL* save, DWORD flags)
{
    win::UniqueModule library(LoadSystemLibrary(L"credui.dll"));
    using PromptFn = DWORD(WINAPI*)(PCREDUI_INFOW, PCWSTR, void*, DWORD, PWSTR, ULONG, PWSTR, ULONG, BOOL*, DWORD);
    auto prompt = Bind<PromptFn>(library.get(), "CredUIPromptForCredentialsW");
    if (!prompt)
        return ERROR_PROC_NOT_FOUND;
    return prompt(info, target, nullptr, authError, user, userChars, password, passwordChars, save, flags);
}

BOOL UpdateDriverForDevices(HWND owner, const wchar_t* hardwareId, const wchar_t* infPath, DWORD flags,
                            BOOL* rebootRequired)
{
    win::UniqueModule library(LoadSystemLibrary(L"newdev.dll"));
    using UpdateFn = BOOL(WINAPI*)(HWND, LPCWSTR, LPCWSTR, DWORD, PBOOL);
    auto update = Bind<UpdateFn>(library.get(), "UpdateDriverForPlugAndPlayDevicesW");
    if (!update) {
        // The system function was never reached and has set no error, so the reason for FALSE is
        // set here.
        SetLastError(ERROR_PROC_NOT_FOUND);
        return FALSE;
    }
    return update(owner, hardwareId, infPath, flags, rebootRequired);
}

// Systems without the function have no pending-installation queue to wait for: idle.
DWORD WaitNoPendingInstallEvents(DWORD milliseconds)
{
    win::UniqueModule library(LoadSystemLibrary(L"setupapi.dll"));
    auto wait = Bind<DWORD(WINAPI*)(DWORD)>(library.get(), "CMP_WaitNoPendingInstallEvents");
    return wait ? wait(milliseconds) : WAIT_OBJECT_0;
}

// The entry itself returns nothing, so Called says only that it ran, not that the printer command
// succeeded.
PrintUiCall PrintUIEntry(HWND owner, HINSTANCE instance, const wchar_t* command, int show)
{
    win::UniqueModule library(LoadSystemLibrary(L"printui.dll"));
    if (!library)
        return PrintUiCall::LibraryMissing;
    auto entry = Bind<void(WINAPI*)(HWND, HINSTANCE, LPCWSTR, int)>(library.get(), "PrintUIEntryW");
    if (!entry)
        return PrintUiCall::EntryMissing;
    entry(owner, instance ? instance : reinterpret_cast<HINSTANCE>(library.get()), command, show);
    return PrintUiCall::Called;
}

// The identity: 500 milliseconds asked for are 500 waited. It exists so that the table has an
// entry to replace.
DWORD FullWaitLength(DWORD milliseconds)
{
    return milliseconds;
}

bool IsElevated()
{
    win::UniqueHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put()))
        return false;
    TOKEN_ELEVATION elevation{};
    DWORD size = 0;
    // A successful query settles the answer, even when it is "not elevated"; the group check below
    // runs only if the query fails.
    if (GetTokenInformation(token.get(), TokenElevation, &elevation, sizeof(elevation), &size))
        return elevation.TokenIsElevated != 0;
    // No elevation on this system: an administrator's token has every right.
    BYTE administrators[SECURITY_MAX_SID_SIZE];
    // In and out: the buffer's capacity going in, the SID's actual length coming out.
    DWORD sidSize = sizeof(administrators);
    BOOL member = FALSE;
    // A null token means the caller's own. The check counts only an enabled group, so an
    // Administrators entry marked deny-only does not make a member.
    return CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &sidSize) &&
           CheckTokenMembership(nullptr, administrators, &member) && member;
}

// On false the caller's sid keeps its old content, since it is assigned only after the conversion
// has succeeded.
bool FileOwner(const wchar_t* path, std::wstring& sid)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(path, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                              &descriptor) != ERROR_SUCCESS)
        return false;
    wchar_t* text = nullptr;
    // The owner points into the descriptor, so it must be converted before the descriptor is freed
    // and must not be freed itself.
    const bool converted = owner && ConvertSidToStringSidW(owner, &text);
    if (converted) {
        sid = text;
        LocalFree(text);
    }
    LocalFree(descriptor);
    return converted;
}

}  // namespace

// Creates the key when it is missing. A null or empty command line is refused before the registry
// is touched.
bool WriteRunOnceValue(HKEY root, const wchar_t* keyPath, const wchar_t* commandLine)
{
    if (!commandLine || !*commandLine)
        return false;
    win::UniqueKey key;
    if (RegCreateKeyExW(root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.put(), nullptr) !=
        ERROR_SUCCESS)
        return false;
    // A REG_SZ size is in bytes and includes the terminator: "a.exe" has 5 characters, so (5 + 1)
    // * 2 = 12 bytes.
    const DWORD bytes = static_cast<DWORD>((wcslen(commandLine) + 1) * sizeof(wchar_t));
    // The value name is fixed, so a second registration replaces the first instead of adding
    // another command.
    return RegSetValueExW(key.get(), L"RunBrivaneKelvor", 0, REG_SZ, reinterpret_cast<const BYTE*>(commandLine),
                          bytes) == ERROR_SUCCESS;
}

MachineTable MachineTable::Real()
{
    // The empty braces set every entry to null; an entry added to the struct stays null, and
    // crashes when called, until it is assigned here.
    MachineTable table{};
    table.initiateSystemShutdown = InitiateSystemShutdownW;
    table.exitWindowsEx = ExitWindowsEx;
    table.getVolumeInformation = GetVolumeInformationW;
    table.createFile = CreateFileW;
    table.deviceIoControl = DeviceIoControl;
    table.registerRunOnce = RegisterRunOnce;
    table.shellOpen = ShellOpen;
    table.readAutoRunPolicy = ReadAutoRunPolicy;
    table.writeAutoRunPolicy = WriteAutoRunPolicy;
    table.getNamedPipeServerProcessId = newer::GetNamedPipeServerProcessId;
    table.sleep = RealSleep;
    // The count wraps to 0 after about 49.7 days; elapsed time stays right across that when taken
    // as an unsigned difference.
    table.tickCount = GetTickCount;
    table.registerDeviceNotification = RegisterDeviceNotificationA;
    table.unregisterDeviceNotification = UnregisterDeviceNotification;
    table.internetGetConnectedState = InternetConnectedState;
    table.credUIPromptForCredentials = PromptForCredentials;
    table.updateDriverForPlugAndPlayDevices = UpdateDriverForDevices;
    table.cmpWaitNoPendingInstallEvents = WaitNoPendingInstallEvents;
    table.printUIEntry = PrintUIEntry;
    table.waitLength = FullWaitLength;
    table.isElevated = IsElevated;
    table.fileOwner = FileOwner;
    return table;
}
