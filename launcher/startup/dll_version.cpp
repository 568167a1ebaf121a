/*
 * Asks a library for its version through its exported DllGetVersion, with 0 for a failure at any
 * step.
 */
#include "dll_version.h"

#include <shlwapi.h>

#include "system_library.h"
#include "win_handles.h"

DWORD GetDllVersion(const wchar_t* library)
{
    HMODULE module = GetModuleHandleW(library);
    // Stays empty for a module already in the process, because GetModuleHandleW adds no reference
    // to give back.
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
    // Version 6.10 becomes 0x0006000A.
    return (info.dwMajorVersion << 16) | (info.dwMinorVersion & 0xFFFF);
}
