/*
 * Decides whether the running system is too new for the survey programs, by fetching ZorvikLink's
 * key/value list and looking up this program's entry. A missing library or function, or a failed
 * call, counts as unsupported. When the listed limit lies above the running version, that limit is
 * saved in the suite store.
 */
#include "os_support.h"

#include "suite_registry.h"
#include "system_library.h"

namespace {

// ZorvikLink declares no calling convention for OpenInfoServer: it is called as cdecl.
using OpenInfoServerFn = int(__cdecl*)(DWORD, DWORD, DWORD, DWORD* keys, DWORD* values);

constexpr size_t kListSize = 256;
constexpr DWORD kThisProgramKey = 0x00060007;

// 0x0006FFFF matches as well: a low word of FFFF covers the whole of high word 6.
bool SelectsThisProgram(DWORD key)
{
    return key == kThisProgramKey || ((key & 0xFFFF) == 0xFFFF && (key >> 16) == 6);
}

}  // namespace

DWORD FirstUnsupportedVersion(const DWORD* keys, const DWORD* values, size_t count)
{
    for (size_t i = 0; i < count && keys[i] != 0; ++i) {
        if (SelectsThisProgram(keys[i]))
            return values[i];
    }
    return 0;
}

bool IsOsUnsupported(const OSVERSIONINFOEXW* version)
{
    if (version == nullptr || (version->dwPlatformId == VER_PLATFORM_WIN32_NT && version->dwMajorVersion < 11))
        return false;
    // Kept loaded until the process ends.
    HMODULE link = LoadSystemLibrary(L"ZORVIKLINK.DLL");
    auto openInfoServer = link ? reinterpret_cast<OpenInfoServerFn>(
                                     reinterpret_cast<void*>(GetProcAddress(link, "OpenInfoServer")))
                               : nullptr;
    if (openInfoServer == nullptr)
        return true;
    // Zeroed, so a list that fills less than the arrays still ends at a 0 key.
    DWORD keys[kListSize] = {}, values[kListSize] = {};
    if (openInfoServer(0, 0, 0, keys, values) == 0)
        return true;
    DWORD unsupported = FirstUnsupportedVersion(keys, values, kListSize);
    // With major in the high word a plain comparison orders versions: 11.2 is 0x000B0002, below a
    // limit of 0x000C0000.
    DWORD running = (version->dwMajorVersion << 16) | (version->dwMinorVersion & 0xFFFF);
    if (running >= unsupported)
        return true;
    suite::WriteMachineDword(suite::kStoreKey, L"UnsupportMajor", unsupported >> 16);
    suite::WriteMachineDword(suite::kStoreKey, L"UnsupportMinor", unsupported & 0xFFFF);
    return false;
}
