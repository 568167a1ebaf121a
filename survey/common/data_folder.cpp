// The common application-data folder is asked for once per process: it does not change while
// a survey program runs.
#include "data_folder.h"

#include <shlobj.h>

namespace survey {

namespace {

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, the directory bit included, so without the first
    // test a missing path would pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool CommonAppDataFolder(std::wstring& path)
{
    static std::wstring cached;
    // Only a successful answer fills the cache, so a failed query is tried again on the next call.
    if (cached.empty()) {
        wchar_t buffer[MAX_PATH] = {};
        if (FAILED(SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, buffer)))
            return false;
        cached = buffer;
    }
    path = cached;
    return true;
}

}  // namespace

bool PrepareDataFolderBelow(const std::wstring& base, std::wstring& path)
{
    if (base.empty())
        return false;
    std::wstring folder = base;
    if (folder.back() != L'\\')
        folder += L'\\';
    folder += kDataSubFolder;
    if (!IsFolder(folder) && SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr) != ERROR_SUCCESS)
        return false;
    // Set only on success; after a failure the caller's string is unchanged.
    path = folder;
    return true;
}

bool PrepareDataFolder(std::wstring& path)
{
    std::wstring base;
    if (!CommonAppDataFolder(base))
        return false;
    return PrepareDataFolderBelow(base, path);
}

}  // namespace survey
