// THE launcher machine table: every call that changes the machine (restart, eject, RunOnce,
// AutoRun policy, driver installation, printer set-up), every wait that tests shorten, and every
// query that Wine cannot answer truthfully (a volume without its medium, the process behind a
// pipe, the connection state, elevation and file owners, the credential prompt). The Windows
// version and the drive types are asked of the system itself: tests set them up in the prefix.
// The product calls the real API through Machine(); a test replaces entries for a scope with
//     Seam<MachineTable>::Override machine;  machine->sleep = [](DWORD) {};
// Entries of optional system libraries load them by name when called and release them after;
// a missing library or function makes the call report failure rather than end the program.
#pragma once
#include <windows.h>
#include <dbt.h>
#include <wincred.h>

#include <string>

#include "seam.h"

enum class PrintUiCall { Called, LibraryMissing, EntryMissing };

struct MachineTable {
    // Restart: the shutdown request first, the session end when that is refused.
    BOOL(WINAPI* initiateSystemShutdown)(LPWSTR machine, LPWSTR message, DWORD timeout, BOOL forceClose,
                                         BOOL reboot);
    BOOL(WINAPI* exitWindowsEx)(UINT flags, DWORD reason);

    // Eject of the source medium: volume open, volume control codes.
    // The volume of a root (label, serial number): Wine answers for every defined drive, so a
    // volume that cannot be read (a drive without its medium) is shown through this entry.
    BOOL(WINAPI* getVolumeInformation)(LPCWSTR root, LPWSTR label, DWORD labelChars, LPDWORD serial,
                                       LPDWORD maxComponent, LPDWORD flags, LPWSTR fileSystem, DWORD fileSystemChars);
    HANDLE(WINAPI* createFile)(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                               DWORD disposition, DWORD flags, HANDLE templateFile);
    BOOL(WINAPI* deviceIoControl)(HANDLE device, DWORD code, LPVOID in, DWORD inSize, LPVOID out, DWORD outSize,
                                  LPDWORD returned, LPOVERLAPPED overlapped);

    // RunOnce registration: the command line that runs at the user's next logon (the value
    // "RunBrivaneKelvor"); false when nothing was registered.
    bool (*registerRunOnce)(const wchar_t* commandLine);

    // Opens a document or web page with the shell (a browser started under Wine would leave the
    // test prefix); the ShellExecute result, above 32 on success.
    INT_PTR (*shellOpen)(HWND owner, const wchar_t* file);

    // The AutoRun policy (NoDriveTypeAutoRun of the user's Explorer policies): 0 when unset.
    DWORD (*readAutoRunPolicy)();
    void (*writeAutoRunPolicy)(DWORD value);

    // The process behind the server end of a named pipe (the exec-pipe server check): Wine runs
    // every process as one user, so a foreign server can only be shown through this entry.
    BOOL(WINAPI* getNamedPipeServerProcessId)(HANDLE pipe, PULONG processId);

    // Fixed pauses and retry delays.
    void (*sleep)(DWORD milliseconds);
    // The tick count that the main window's key debounce measures its 150 milliseconds on: tests
    // step it instead of waiting.
    DWORD(WINAPI* tickCount)();

    // Device notifications of the main window.
    HDEVNOTIFY(WINAPI* registerDeviceNotification)(HANDLE recipient, LPVOID filter, DWORD flags);
    BOOL(WINAPI* unregisterDeviceNotification)(HDEVNOTIFY handle);

    // Internet connection state (wininet); flags receives the connection kind.
    BOOL (*internetGetConnectedState)(DWORD* flags);
    // The proxy credential prompt (credui); ERROR_* or NO_ERROR as the system returns it.
    DWORD (*credUIPromptForCredentials)(CREDUI_INFOW* info, const wchar_t* target, DWORD authError,
                                        wchar_t* user, ULONG userChars, wchar_t* password, ULONG passwordChars,
                                        BOOL* save, DWORD flags);
    // Driver installation for a plug-and-play hardware id (newdev) and the wait for pending device
    // installations (setupapi): WAIT_OBJECT_0 when none are pending, and when the function is
    // missing (Wine's always answers WAIT_OBJECT_0).
    BOOL (*updateDriverForPlugAndPlayDevices)(HWND owner, const wchar_t* hardwareId, const wchar_t* infPath,
                                              DWORD flags, BOOL* rebootRequired);
    DWORD (*cmpWaitNoPendingInstallEvents)(DWORD milliseconds);
    // The printer set-up user interface (printui): whether the entry was called, or which of the
    // library and the entry is missing. A null instance passes printui's own module handle, as
    // its callers do.
    PrintUiCall (*printUIEntry)(HWND owner, HINSTANCE instance, const wchar_t* command, int show);

    // The length of a wait counted on the tick count rather than slept (the printer detection's
    // tick and the script's timer, retry delays that a stop of the engine must end): the
    // milliseconds asked for by default; tests shorten them.
    DWORD (*waitLength)(DWORD milliseconds);

    // Whether this process has an administrator's full rights: an elevated token, or before
    // elevation existed, membership of Administrators. Wine's token is always elevated.
    bool (*isElevated)();
    // The owner of a file or folder as a SID text ("S-1-5-32-544"); false when it cannot be read.
    // Wine keeps no owners and reports the prefix user for every file.
    bool (*fileOwner)(const wchar_t* path, std::wstring& sid);

    static MachineTable Real();
};

using MachineSeam = Seam<MachineTable>;

// The RunOnce value itself, in any key (the real entry writes HKEY_CURRENT_USER's RunOnce key).
bool WriteRunOnceValue(HKEY root, const wchar_t* keyPath, const wchar_t* commandLine);

// The live table.
inline MachineTable& Machine()
{
    return MachineSeam::Get();
}
