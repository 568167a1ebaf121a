// Loading of libraries by name: the program's own folder first, then the system folder.
#pragma once
#include <windows.h>

#include "seam.h"

// Loads a library from the folder of the program, else from the system folder; the current
// folder and PATH are never searched, so a copy of the same name planted there is not taken.
// Where the system does not know that search (it rejects the flags with ERROR_INVALID_PARAMETER)
// the system folder is made the current folder for the length of a plain load. Returns NULL on
// failure.
HMODULE LoadSystemLibrary(const wchar_t* fileName);

// An export of a loaded library as a function pointer of the given type; NULL when the library
// or the export is missing.
template <typename Fn>
Fn ProcAddress(HMODULE module, const char* name)
{
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The one call that tells an older system from a newer one; tests replace it to act out a
// system that rejects the search flags.
struct SystemLibraryCalls {
    HMODULE(WINAPI* loadLibraryEx)(LPCWSTR fileName, HANDLE reserved, DWORD flags);

    static SystemLibraryCalls Real() { return {LoadLibraryExW}; }
};
using SystemLibrarySeam = Seam<SystemLibraryCalls>;
