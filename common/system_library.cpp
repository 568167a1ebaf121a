#include "system_library.h"

HMODULE LoadSystemLibrary(const wchar_t* fileName)
{
    if (fileName == nullptr || *fileName == L'\0')
        return nullptr;
    // LOAD_LIBRARY_SEARCH_SYSTEM32 keeps the search away from the application and current
    // folders without touching the process-wide current folder, which other threads use.
    return LoadLibraryExW(fileName, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
}
