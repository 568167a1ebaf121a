// Loading of libraries: system libraries by name (the program's own folder, then the system
// folder) and other libraries by path (their own folder, then the system folder).
#pragma once
#include <windows.h>

#include "seam.h"

// Loads a library from the folder of the program, else from the system folder; the current
// folder and PATH are never searched, so a copy of the same name planted there is not taken.
// Where the system does not know that search (it rejects the flags with ERROR_INVALID_PARAMETER)
// the system folder is made the current folder for the length of a plain load. Returns NULL on
// failure.
HMODULE LoadSystemLibrary(const wchar_t* fileName);

// Loads the library at a path (one of the medium, or one a script names). What it depends on is
// taken from the library's own folder and the system folder only; the current folder and PATH are
// never searched, so a dependency planted there is not taken. A relative path is taken against
// folder (the source folder) when one is given; what is still relative then counts from the
// current folder, as every other use of a relative source folder does. Where the system does not
// know that search, the library is loaded with the altered search order (its own folder first)
// while the system folder is the current folder. Returns NULL on failure.
HMODULE LoadLibraryBeside(const wchar_t* path, const wchar_t* folder);

// An export of a loaded library as a function pointer of the given type; NULL when the library
// or the export is missing.
template <typename Fn>
Fn ProcAddress(HMODULE module, const char* name)
{
    return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The one call that tells an older system from a newer one; tests replace it to act out a
// system that rejects the search flags (Windows XP, and Vista and 7 without their update).
struct SystemLibraryCalls {
    HMODULE(WINAPI* loadLibraryEx)(LPCWSTR fileName, HANDLE reserved, DWORD flags);

    static SystemLibraryCalls Real() { return {LoadLibraryExW}; }
};
using SystemLibrarySeam = Seam<SystemLibraryCalls>;
