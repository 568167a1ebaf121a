#include "system_library.h"

namespace {

constexpr DWORD kFolderChars = MAX_PATH;

// The older systems' form: a plain load searches the program's folder, then the system
// folder; with the system folder current, a copy in the caller's current folder is never
// reached before it. The current folder is process-wide, so this form is kept for systems
// that offer nothing better.
HMODULE LoadWithSystemFolderCurrent(const wchar_t* fileName)
{
    wchar_t systemFolder[kFolderChars + 1] = {};
    wchar_t currentFolder[kFolderChars + 1] = {};
    UINT systemLength = GetSystemDirectoryW(systemFolder, kFolderChars);
    DWORD currentLength = GetCurrentDirectoryW(kFolderChars, currentFolder);
    if (systemLength == 0 || systemLength >= kFolderChars || currentLength == 0 || currentLength >= kFolderChars)
        return nullptr;
    if (!SetCurrentDirectoryW(systemFolder))
        return nullptr;
    HMODULE module = LoadLibraryW(fileName);
    DWORD error = GetLastError();
    SetCurrentDirectoryW(currentFolder);
    SetLastError(error);
    return module;
}

}  // namespace

HMODULE LoadSystemLibrary(const wchar_t* fileName)
{
    if (fileName == nullptr || *fileName == L'\0')
        return nullptr;
    HMODULE module = SystemLibrarySeam::Get().loadLibraryEx(fileName, nullptr,
                                                       LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (module == nullptr && GetLastError() == ERROR_INVALID_PARAMETER)
        return LoadWithSystemFolderCurrent(fileName);
    return module;
}
