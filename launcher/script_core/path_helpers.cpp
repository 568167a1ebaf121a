// Path and folder helpers of the launcher.
#include "path_helpers.h"

#include <shlobj.h>
#include <cwchar>
#include <cwctype>

#include "newer_api.h"
#include "win_handles.h"

namespace {

// Examines paths, looks up system folders, creates folder trees and handles lists of
// NUL-terminated strings. IsDeletableFolder judges a path by its spelling alone, while
// GetPathRoot, CreateDirectoryTree and the two pattern searches ask the system. The list functions
// rely on one layout: entries stand one after another, each with its own NUL, and an empty entry
// ends the list.
bool IsRootPath(const std::wstring& path)
{
    std::wstring p = path;
    while (!p.empty() && (p.back() == L'\\' || p.back() == L'/'))
        p.pop_back();
    if (p.size() == 2 && p[1] == L':')
        return true;
    if (p.rfind(L"\\\\", 0) == 0) {
        // A server alone or a server with its share is a root: "\\server\share" has no backslash
        // after the share name, while "\\server\share\x" has one and is not a root.
        const size_t server = p.find(L'\\', 2);
        return server == std::wstring::npos || p.find(L'\\', server + 1) == std::wstring::npos;
    }
    return false;
}

}  // namespace

// Does not check that the folder exists. "C:\data" passes; "C:\", "C:data" and "data" do not.
bool IsDeletableFolder(const std::wstring& folder)
{
    if (folder.empty() || folder.find(L'%') != std::wstring::npos || IsRootPath(folder))
        return false;
    const bool drive = folder.size() > 3 && iswalpha(folder[0]) && folder[1] == L':' && folder[2] == L'\\';
    const bool share = folder.rfind(L"\\\\", 0) == 0;
    if (!drive && !share)
        return false;
    // This also turns down names that merely begin with two dots, such as "C:\data\..old".
    return folder.find(L"\\..") == std::wstring::npos;
}

namespace {

constexpr size_t kMaxPathChars = MAX_PATH - 1;

bool IsFolder(DWORD attributes)
{
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring FolderOf(const std::wstring& pattern)
{
    const size_t slash = pattern.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : pattern.substr(0, slash + 1);
}

bool IsDotEntry(const wchar_t* name)
{
    return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0;
}

// Index after the root that CreateDirectoryTree must not try to create: "C:\", "\\server\share\".
size_t RootLength(const std::wstring& path)
{
    // "C:\data" gives 3; "C:data", which is relative to the drive's current folder, gives 2.
    if (path.size() >= 2 && path[1] == L':')
        return path.size() >= 3 && path[2] == L'\\' ? 3 : 2;
    if (path.compare(0, 2, L"\\\\") != 0)
        return path.size() >= 1 && path[0] == L'\\' ? 1 : 0;
    const size_t server = path.find(L'\\', 2);
    if (server == std::wstring::npos)
        return path.size();
    const size_t share = path.find(L'\\', server + 1);
    return share == std::wstring::npos ? path.size() : share + 1;
}

bool EnsureFolder(const std::wstring& prefix)
{
    const DWORD attributes = GetFileAttributesW(prefix.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return IsFolder(attributes);
    // Another process may create the folder after the attribute test, so ERROR_ALREADY_EXISTS
    // counts as success.
    return CreateDirectoryW(prefix.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
}

}  // namespace

std::wstring RemoveTrailingBackslash(const std::wstring& path)
{
    if (!path.empty() && path.back() == L'\\')
        return path.substr(0, path.size() - 1);
    return path;
}

std::wstring GetProgramFilesDir()
{
    wchar_t buffer[260] = {};
    DWORD bytes = sizeof(buffer) - sizeof(wchar_t);
    const LSTATUS status = newer::RegGetValueW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\MICROSOFT\\WINDOWS\\CURRENTVERSION",
                                        L"ProgramFilesDir", RRF_RT_REG_SZ, nullptr, buffer, &bytes);
    // Without a registry value the first two characters of the system folder are used, so the
    // result is then a bare drive such as "C:".
    if (status != ERROR_SUCCESS || buffer[0] == L'\0') {
        wchar_t system[MAX_PATH] = {};
        if (GetSystemDirectoryW(system, MAX_PATH) < 2)
            return std::wstring();
        return std::wstring(system, 2);
    }
    return RemoveTrailingBackslash(buffer);
}

std::wstring GetSpecialFolderPath(int folderId)
{
    PIDLIST_ABSOLUTE items = nullptr;
    if (FAILED(SHGetSpecialFolderLocation(nullptr, folderId, &items)) || items == nullptr)
        return std::wstring();
    wchar_t path[MAX_PATH] = {};
    const BOOL converted = SHGetPathFromIDListW(items, path);
    // The caller owns the item list, so it is freed whether or not the conversion worked.
    CoTaskMemFree(items);
    return converted ? std::wstring(path) : std::wstring();
}

std::wstring GetPathRoot(const std::wstring& path)
{
    std::wstring root;
    if (path.find(L"\\\\") != std::wstring::npos) {
        const size_t end = path.size() > 2 ? path.find(L'\\', 2) : std::wstring::npos;
        root = path.substr(0, end);
    } else {
        const size_t colon = path.find(L':');
        if (colon == std::wstring::npos)
            return std::wstring();
        root = path.substr(0, colon + 1);
    }
    // Leaves room for the backslash added below and the NUL: 258 + 1 + 1 = 260.
    root = root.substr(0, kMaxPathChars - 1);
    if (!root.empty())
        CharUpperBuffW(&root[0], static_cast<DWORD>(root.size()));
    const UINT type = GetDriveTypeW((root + L"\\").c_str());
    if (type == DRIVE_UNKNOWN || type == DRIVE_NO_ROOT_DIR)
        return std::wstring();
    return root;
}

// The roots come from GetPathRoot, which returns an empty text when it finds no usable one; two
// empty roots compare equal.
bool IsSameDrive(const std::wstring& a, const std::wstring& b)
{
    return _wcsicmp(GetPathRoot(a).c_str(), GetPathRoot(b).c_str()) == 0;
}

bool CreateDirectoryTree(const std::wstring& fullPath)
{
    const std::wstring path = fullPath.substr(0, kMaxPathChars);
    if (path.empty())
        return false;
    const size_t root = RootLength(path);
    // Creates the parents from the top down, as CreateDirectoryW makes only the last level. For
    // "C:\a\b" the root length is 3, the loop ensures "C:\a" at i = 4, and the step after it
    // ensures "C:\a\b". With a trailing backslash the loop already covers the last folder.
    for (size_t i = root; i < path.size(); ++i) {
        if (path[i] != L'\\' || i == root)
            continue;
        if (!EnsureFolder(path.substr(0, i)))
            return false;
    }
    if (path.size() > root && path.back() != L'\\' && !EnsureFolder(path))
        return false;
    return IsFolder(GetFileAttributesW(path.c_str()));
}

std::wstring FindFirstMatchPath(const std::wstring& pattern)
{
    WIN32_FIND_DATAW data;
    win::UniqueFind find(FindFirstFileW(pattern.c_str(), &data));
    if (!find)
        return pattern;
    do {
        // The search reports bare names, so the folder part is put back: "C:\a\*.txt" matching
        // b.txt gives "C:\a\b.txt".
        if (!IsDotEntry(data.cFileName))
            return FolderOf(pattern) + data.cFileName;
    } while (FindNextFileW(find.get(), &data));
    return pattern;
}

bool ExistsFileInPattern(const std::wstring& pattern)
{
    WIN32_FIND_DATAW data;
    win::UniqueFind find(FindFirstFileW(pattern.c_str(), &data));
    if (!find)
        return false;
    do {
        // The entries "." and ".." are directories, so this test passes over them too.
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
            return true;
    } while (FindNextFileW(find.get(), &data));
    return false;
}

// Must skip ";" entries exactly as GetMultiSzEntry does, so that 1 to the count are its valid
// numbers. For "a", ";b", "c" the count is 2 and entry 2 is "c".
int GetMultiSzCount(const wchar_t* list)
{
    if (list == nullptr)
        return 0;
    int count = 0;
    for (const wchar_t* entry = list; *entry != L'\0'; entry += wcslen(entry) + 1) {
        if (*entry != L';')
            ++count;
    }
    return count;
}

void GetMultiSzEntry(const wchar_t* list, int n, wchar_t* out)
{
    out[0] = L'\0';
    int counted = 0;
    for (const wchar_t* p = list; p && *p; p += wcslen(p) + 1) {
        if (*p == L';')
            continue;
        if (++counted == n) {
            // wcsncpy pads with NULs up to 259 characters, so out needs room for 260 even when the
            // entry is short. Longer entries are cut.
            wcsncpy(out, p, 259);
            out[259] = L'\0';
            return;
        }
    }
}

// Advances position and roomLeft only on success, so a failed call leaves the list as it was. The
// empty entry that ends the list is not written here: "abc" fits a room of 4 but leaves none for
// that last NUL.
bool AppendMultiSzEntry(wchar_t*& position, size_t& roomLeft, const wchar_t* text)
{
    if (position == nullptr || text == nullptr)
        return false;
    const size_t needed = wcslen(text) + 1;
    if (needed > roomLeft)
        return false;
    wmemcpy(position, text, needed);
    position += needed;
    roomLeft -= needed;
    return true;
}
