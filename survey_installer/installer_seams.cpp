/*
 * Supplies the real system calls and waits behind the replaceable Seams() table. Real() fills the
 * table, and callers reach the functions through it, so a test can swap one without touching the
 * installer.
 */
#include "installer_seams.h"

#include <shlobj.h>

#include "win_handles.h"

namespace {

using RtlGetVersionFn = LONG(WINAPI*)(OSVERSIONINFOEXW*);
using SetDirectoryIdExFn = BOOL(WINAPI*)(HINF, DWORD, PCWSTR, DWORD, DWORD, PVOID);

FARPROC NtdllExport(const char* name)
{
    // ntdll.dll is loaded in every process, so no LoadLibrary is needed; a missing export gives
    // null.
    return GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name);
}

// Wine's SetupSetDirectoryIdExW is a stub that crashes its caller: there the plain form,
// which takes the same text, is used.
bool SetDirectoryId(HINF inf, DWORD id, const wchar_t* path)
{
    bool underWine = NtdllExport("wine_get_version") != nullptr;
    auto setEx = reinterpret_cast<SetDirectoryIdExFn>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"setupapi.dll"), "SetupSetDirectoryIdExW")));
    // SETDIRID_NOT_FULL_PATH is needed because the text is a brand name and not a full path.
    if (!underWine && setEx != nullptr)
        return setEx(inf, id, path, SETDIRID_NOT_FULL_PATH, 0, nullptr) != FALSE;
    return SetupSetDirectoryIdW(inf, id, path) != FALSE;
}

}  // namespace

bool HasAdminRights()
{
    win::UniqueKey key;
    DWORD disposition = 0;
    // Rights are tested by doing: creating a key under HKLM\SYSTEM needs them. The key is
    // volatile, so it disappears at the next restart even if the delete below does not happen.
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"SYSTEM\\KelvorInstCheck", 0, nullptr, REG_OPTION_VOLATILE, KEY_WRITE,
                        nullptr, key.put(), &disposition) != ERROR_SUCCESS)
        return false;
    key.reset();
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, L"SYSTEM\\KelvorInstCheck");
    return true;
}

// The true version: GetVersionEx reports what the program's manifest claims.
bool ReadOsVersion(OSVERSIONINFOEXW& version)
{
    version = OSVERSIONINFOEXW{};
    // The size must be set before the call, as it tells the system that the extended structure is
    // passed.
    version.dwOSVersionInfoSize = sizeof version;
    auto rtlGetVersion = reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(NtdllExport("RtlGetVersion")));
    if (rtlGetVersion != nullptr && rtlGetVersion(&version) == 0)
        return true;
    return GetVersionExW(reinterpret_cast<OSVERSIONINFOW*>(&version)) != FALSE;
}

InstallerSeams InstallerSeams::Real()
{
    // The values follow the order of the struct's members: closeWaitMs is 5000 and settleDelayMs
    // is 3000.
    return InstallerSeams{HasAdminRights, ReadOsVersion, SetDirectoryId, SHGetFolderPathW, 5000, 3000};
}
