// The folder comes from a script variable: an unset variable expands to its own name, a
// relative path would resolve against the current folder and a root would wipe a drive,
// so all three are refused. Each file gets one delete attempt, so a locked file cannot
// keep the exit path looping.
#include "folder_cleanup.h"
#include <windows.h>
#include "debug_log.h"
#include "win_handles.h"

namespace shell {
namespace {

constexpr int kMaxDepth = 32;

bool IsRoot(const std::wstring& path)
{
    std::wstring p = path;
    while (!p.empty() && (p.back() == L'\\' || p.back() == L'/'))
        p.pop_back();
    if (p.size() == 2 && p[1] == L':')
        return true;
    if (p.rfind(L"\\\\", 0) == 0) {
        size_t server = p.find(L'\\', 2);
        return server == std::wstring::npos || p.find(L'\\', server + 1) == std::wstring::npos;
    }
    return false;
}

void DeleteTree(const std::wstring& folder, int depth)
{
    if (depth > kMaxDepth)
        return;
    WIN32_FIND_DATAW data;
    win::UniqueFind find(FindFirstFileW((folder + L"\\*.*").c_str(), &data));
    if (!find)
        return;
    do {
        std::wstring name = data.cFileName;
        if (name == L"." || name == L"..")
            continue;
        std::wstring path = folder + L"\\" + name;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            continue;  // never follow a link out of the work folder
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            DeleteTree(path, depth + 1);
            RemoveDirectoryW(path.c_str());
            continue;
        }
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
        if (!DeleteFileW(path.c_str()))
            KVDebugLog(L"DeleteFolderFiles: DeleteFileW %ls failed, error %lu", path.c_str(), GetLastError());
    } while (FindNextFileW(find.get(), &data));
}

}  // namespace

bool IsDeletableFolder(const std::wstring& folder)
{
    if (folder.empty() || folder.find(L'%') != std::wstring::npos || IsRoot(folder))
        return false;
    bool drive = folder.size() > 3 && iswalpha(folder[0]) && folder[1] == L':' && folder[2] == L'\\';
    bool unc = folder.rfind(L"\\\\", 0) == 0;
    if (!drive && !unc)
        return false;
    return folder.find(L"\\..") == std::wstring::npos;
}

bool DeleteFolderFiles(const std::wstring& folder)
{
    if (!IsDeletableFolder(folder)) {
        KVDebugLog(L"DeleteFolderFiles: refused folder \"%ls\"", folder.c_str());
        return false;
    }
    std::wstring f = folder;
    while (f.back() == L'\\')
        f.pop_back();
    DeleteTree(f, 0);
    return true;
}

}  // namespace shell
