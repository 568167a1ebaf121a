// Loading of libraries by name: the program's own folder first, then the system folder.
#pragma once
#include <windows.h>

// Loads a library from the folder of the program, else from the system folder; the current
// folder and PATH are never searched, so a copy of the same name planted there is not taken.
// Where the system does not know that search (it rejects the flags with ERROR_INVALID_PARAMETER)
// the system folder is made the current folder for the length of a plain load. Returns NULL on
// failure.
HMODULE LoadSystemLibrary(const wchar_t* fileName);

// The one call that tells an older system from a newer one; tests replace it to act out a
// system that rejects the search flags.
struct SystemLibrarySeam {
    HMODULE(WINAPI* loadLibraryEx)(LPCWSTR fileName, HANDLE reserved, DWORD flags);
};
SystemLibrarySeam& systemLibrarySeam();

// Replaces the seam for its scope and puts the previous calls back afterwards.
class ScopedSystemLibrarySeam {
public:
    explicit ScopedSystemLibrarySeam(const SystemLibrarySeam& replacement) : saved_(systemLibrarySeam())
    {
        systemLibrarySeam() = replacement;
    }
    ~ScopedSystemLibrarySeam() { systemLibrarySeam() = saved_; }
    ScopedSystemLibrarySeam(const ScopedSystemLibrarySeam&) = delete;
    ScopedSystemLibrarySeam& operator=(const ScopedSystemLibrarySeam&) = delete;

private:
    SystemLibrarySeam saved_;
};
