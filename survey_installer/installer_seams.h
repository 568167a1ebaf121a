// What Wine cannot show the installer: administrator rights (always granted there), the
// operating-system version of the ZorvikLink branch, the directory-id call that Wine leaves
// unimplemented and a common application-data folder that cannot be read; plus the fixed
// waits, so tests need not sleep for seconds.
#pragma once
#include <windows.h>
#include <setupapi.h>

#include "seam.h"

struct InstallerSeams {
    bool (*hasAdminRights)();
    bool (*readOsVersion)(OSVERSIONINFOEXW& version);
    bool (*setDirectoryId)(HINF inf, DWORD id, const wchar_t* path);
    HRESULT(WINAPI* getFolderPath)(HWND owner, int folder, HANDLE token, DWORD flags, LPWSTR path);
    DWORD closeWaitMs;    // wait after each close broadcast
    DWORD settleDelayMs;  // pause after a started program ended

    static InstallerSeams Real();  // the real calls and waits
};

using InstallerSeam = Seam<InstallerSeams>;

// The live table.
inline InstallerSeams& Seams()
{
    return InstallerSeam::Get();
}

bool HasAdminRights();
bool ReadOsVersion(OSVERSIONINFOEXW& version);
