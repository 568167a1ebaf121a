// A folder the user picks must take the installation: local, writable, and short enough for the
// installers that will work below it.
#include "install_folder.h"
#include <cwctype>

namespace shell {
namespace {

constexpr size_t kMaxInstallPath = 150;

bool HasDriveRoot(const std::wstring& path)
{
    return path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
}

bool IsBareDriveRoot(const std::wstring& path)
{
    return path.size() == 3 && HasDriveRoot(path);
}

bool IsLocalDrive(const std::wstring& path)
{
    if (!HasDriveRoot(path))
        return false;
    const std::wstring root = path.substr(0, 3);
    const UINT type = GetDriveTypeW(root.c_str());
    return type == DRIVE_FIXED || type == DRIVE_RAMDISK;
}

bool IsExistingFolder(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Whether a file can be made there: the only honest test of write access.
bool CanCreateFileIn(const std::wstring& folder)
{
    wchar_t temp[MAX_PATH];
    if (folder.size() >= MAX_PATH - 14 || GetTempFileNameW(folder.c_str(), L"Druvex", 0, temp) == 0)
        return false;
    DeleteFileW(temp);
    return true;
}

// FindFirstFileW on the path itself: a folder entry, not merely something by that name.
bool FindsFolderEntry(const std::wstring& path)
{
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW(path.c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    FindClose(find);
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace

bool CheckInstallFolder(const std::wstring& path)
{
    if (!IsLocalDrive(path))
        return false;
    DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        DWORD error = GetLastError();
        return error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND;
    }
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return false;
    return CanCreateFileIn(path);
}

std::wstring FindExistingParent(const std::wstring& path)
{
    std::wstring candidate = path;
    // Each pass removes one part, so the loop ends within the path's length.
    while (!candidate.empty()) {
        if (IsExistingFolder(candidate))
            return candidate;
        if (IsBareDriveRoot(candidate))
            return std::wstring();
        while (candidate.size() > 1 && candidate.back() == L'\\' && !IsBareDriveRoot(candidate))
            candidate.pop_back();
        const size_t slash = candidate.find_last_of(L'\\');
        if (slash == std::wstring::npos)
            return std::wstring();
        candidate.resize(slash == 2 && HasDriveRoot(candidate) ? 3 : slash);
    }
    return std::wstring();
}

FolderVerdict JudgeFolderChoice(const std::wstring& path)
{
    if (!CheckInstallFolder(path) || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return FolderVerdict::Unusable;
    if (!IsBareDriveRoot(path) && !FindsFolderEntry(path))
        return FolderVerdict::Unusable;
    if (path.size() > kMaxInstallPath)
        return FolderVerdict::TooLong;
    if (!IsLocalDrive(path))
        return FolderVerdict::Unusable;
    return FolderVerdict::Usable;
}

const wchar_t* FolderVerdictMessageKey(FolderVerdict verdict)
{
    return verdict == FolderVerdict::TooLong ? L"KVE10" : L"KVE6";
}

}  // namespace shell
