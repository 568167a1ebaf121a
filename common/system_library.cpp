#include "system_library.h"

#include <cwctype>
#include <string>

namespace {

constexpr DWORD kFolderChars = MAX_PATH;

// The older systems' form: with the system folder current, a copy in the caller's current folder
// is never reached before the system folder (flags 0: the program's folder first; the altered
// search path: the library's own folder first). The current folder is process-wide, so this form
// is kept for systems that offer nothing better.
HMODULE LoadWithSystemFolderCurrent(const wchar_t* fileName, DWORD flags)
{
    wchar_t systemFolder[kFolderChars + 1] = {};
    wchar_t currentFolder[kFolderChars + 1] = {};
    UINT systemLength = GetSystemDirectoryW(systemFolder, kFolderChars);
    DWORD currentLength = GetCurrentDirectoryW(kFolderChars, currentFolder);
    if (systemLength == 0 || systemLength >= kFolderChars || currentLength == 0 || currentLength >= kFolderChars)
        return nullptr;
    if (!SetCurrentDirectoryW(systemFolder))
        return nullptr;
    HMODULE module = LoadLibraryExW(fileName, nullptr, flags);
    DWORD error = GetLastError();
    SetCurrentDirectoryW(currentFolder);
    SetLastError(error);
    return module;
}

// The search flags, else (rejected as an unknown parameter) the older systems' form.
HMODULE LoadWithSearchFlags(const wchar_t* fileName, DWORD searchFlags, DWORD olderFlags)
{
    HMODULE module = SystemLibrarySeam::Get().loadLibraryEx(fileName, nullptr, searchFlags);
    if (module == nullptr && GetLastError() == ERROR_INVALID_PARAMETER)
        return LoadWithSystemFolderCurrent(fileName, olderFlags);
    return module;
}

bool IsRelative(const wchar_t* path)
{
    const bool drive = iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
    const bool share = path[0] == L'\\' && path[1] == L'\\';
    return !drive && !share;
}

// The full path of path, taken against folder when it is relative; empty when it does not fit.
std::wstring FullPath(const wchar_t* path, const wchar_t* folder)
{
    std::wstring joined = path;
    if (IsRelative(path) && folder && *folder) {
        joined = folder;
        if (joined.back() != L'\\')
            joined += L'\\';
        joined += path;
    }
    wchar_t full[kFolderChars] = {};
    const DWORD length = GetFullPathNameW(joined.c_str(), kFolderChars, full, nullptr);
    if (length == 0 || length >= kFolderChars) {
        SetLastError(length == 0 ? GetLastError() : ERROR_FILENAME_EXCED_RANGE);
        return std::wstring();
    }
    return full;
}

}  // namespace

HMODULE LoadSystemLibrary(const wchar_t* fileName)
{
    if (fileName == nullptr || *fileName == L'\0')
        return nullptr;
    return LoadWithSearchFlags(fileName, LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32, 0);
}

HMODULE LoadLibraryBeside(const wchar_t* path, const wchar_t* folder)
{
    if (path == nullptr || *path == L'\0') {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The search flags take full paths only: a relative one is refused as an invalid parameter.
    const std::wstring full = FullPath(path, folder);
    if (full.empty())
        return nullptr;
    return LoadWithSearchFlags(full.c_str(), LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32,
                               LOAD_WITH_ALTERED_SEARCH_PATH);
}
