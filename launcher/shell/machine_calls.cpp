// The shell's calls that change the machine: the eject of the source medium, the restart and the
// AutoRun policy. Each goes through the machine table, so tests observe them without acting.
#include "machine_calls.h"

#include <winioctl.h>
#include <cwchar>

#include "machine_table.h"
#include "source_folder.h"
#include "win_handles.h"

namespace shell {

// Ejects the source medium, restarts the machine and reads or writes the AutoRun policy, with most
// of the acting calls made through the table from Machine(). The eject accepts a CD-ROM drive and
// a given source, then works on one volume handle in strict order: lock, dismount, allow removal,
// eject. It returns 0 when ejected, 1 when a device step fails, 2 for another drive type and 3
// without a source.
int EjectSourceMedium(wchar_t drive)
{
    MachineTable& m = Machine();
    wchar_t root[4] = {drive, L':', L'\\', L'\0'};
    if (GetDriveTypeW(root) != DRIVE_CDROM)
        return 2;
    if (!SourceGiven())
        return 3;
    wchar_t device[8];
    // For drive D this gives \\.\D:, the name of the volume itself and not of its root folder.
    _snwprintf(device, _countof(device), L"\\\\.\\%lc:", drive);
    HANDLE volume = m.createFile(device, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
    if (volume == INVALID_HANDLE_VALUE || !volume)
        return 1;
    win::UniqueHandle owned(volume);
    DWORD bytes = 0;
    bool locked = false;
    // Four tries with 500 ms after each failure, so a volume that stays in use costs two seconds
    // before giving up.
    for (int attempt = 0; attempt < 4 && !locked; ++attempt) {
        locked = m.deviceIoControl(volume, FSCTL_LOCK_VOLUME, nullptr, 0, nullptr, 0, &bytes, nullptr);
        if (!locked)
            m.sleep(500);
    }
    if (!locked)
        return 1;
    // Results of this step and the next are ignored; the eject itself decides the return value.
    m.deviceIoControl(volume, FSCTL_DISMOUNT_VOLUME, nullptr, 0, nullptr, 0, &bytes, nullptr);
    PREVENT_MEDIA_REMOVAL allow{FALSE};
    m.deviceIoControl(volume, IOCTL_STORAGE_MEDIA_REMOVAL, &allow, sizeof(allow), nullptr, 0, &bytes, nullptr);
    bool ejected = m.deviceIoControl(volume, IOCTL_STORAGE_EJECT_MEDIA, nullptr, 0, nullptr, 0, &bytes, nullptr);
    return ejected ? 0 : 1;
}

void Reboot()
{
    MachineTable& m = Machine();
    OSVERSIONINFOW info{sizeof(info)};
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    bool nt = GetVersionExW(&info) && info.dwPlatformId == VER_PLATFORM_WIN32_NT;
#pragma GCC diagnostic pop
    if (nt) {
        HANDLE token = nullptr;
        // On NT a restart needs the shutdown privilege enabled in the process token. If this
        // fails, the restart is still attempted.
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
    // Reached on systems other than NT, and on NT when the first call is refused.
    m.exitWindowsEx(EWX_REBOOT, 0);
}

DWORD SaveAutoRunPolicy()
{
    return Machine().readAutoRunPolicy();
}

void SetAutoRunPolicy(DWORD value)
{
    Machine().writeAutoRunPolicy(value);
}

}  // namespace shell
