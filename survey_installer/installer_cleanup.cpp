/*
 * Creates the shared data folder with its own access rules and removes folders and registry keys
 * on an uninstall. InstallerDataFolder supplies the path that the create and delete functions are
 * given, and DeleteFolderTree refuses what IsAbsoluteFolder does not accept. DeleteSuiteKeys
 * clears the view the process normally sees and, under WOW64, the 64-bit view as well.
 */
#include "installer_cleanup.h"

#include <windows.h>
#include <sddl.h>
#include <shlobj.h>
#include <shellapi.h>
#include <cwctype>

#include "installer_seams.h"
#include "newer_api.h"
#include "suite_registry.h"
#include "system_library.h"

namespace {

// Users and authenticated users may read, write and delete inside the folder; only
// administrators and the system get full control.
constexpr wchar_t kDataFolderSddl[] =
    L"D:(A;OICI;GWGRSDDTDC;;;BU)(A;OICI;GWGRSDDTDC;;;AU)(A;OICI;GA;;;BA)(A;OICI;GA;;;SY)";

using RegDeleteKeyExFn = LONG(WINAPI*)(HKEY, LPCWSTR, REGSAM, DWORD);

bool IsDirectory(const std::wstring& path)
{
    DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES;
}

void DeleteStoreIn64BitView()
{
    HMODULE advapi = LoadSystemLibrary(L"ADVAPI32.DLL");
    if (!advapi)
        return;
    // Looked up at run time because not every Windows version exports it. The pointer is valid
    // only until FreeLibrary below.
    auto deleteEx = reinterpret_cast<RegDeleteKeyExFn>(
        reinterpret_cast<void*>(GetProcAddress(advapi, "RegDeleteKeyExW")));
    if (deleteEx) {
        // RegDeleteKeyExW takes no sub-keys with it: remove the device tree first.
        HKEY store = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, suite::kStoreKey, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, &store) ==
            ERROR_SUCCESS) {
            // With a null sub-key name this empties the store key but leaves the key itself, which
            // deleteEx then removes.
            newer::RegDeleteTreeW(store, nullptr);
            RegCloseKey(store);
        }
        deleteEx(HKEY_LOCAL_MACHINE, suite::kStoreKey, KEY_WOW64_64KEY, 0);
    }
    FreeLibrary(advapi);
}

}  // namespace

bool IsAbsoluteFolder(const std::wstring& path)
{
    // C:\Setup passes; C:Setup and \Setup do not, as they depend on the current drive or folder.
    // The size test comes first so that the indexes exist.
    bool drive = path.size() >= 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\';
    bool share = path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';
    return drive || share;
}

const wchar_t* DataFolderSecurity()
{
    return kDataFolderSddl;
}

std::wstring InstallerDataFolder()
{
    wchar_t base[MAX_PATH] = {};
    if (FAILED(Seams().getFolderPath(nullptr, CSIDL_COMMON_APPDATA, nullptr, SHGFP_TYPE_CURRENT, base)))
        base[0] = L'\0';
    // C:\ProgramData gives C:\ProgramData\BrivaneZORVIK. Without a base only the bare name is
    // left, which DeleteFolderTree rejects as relative.
    std::wstring path = base;
    if (!path.empty() && path.back() != L'\\')
        path += L'\\';
    return path + L"BrivaneZORVIK";
}

void CreateDataFolder(const std::wstring& path)
{
    // An existing path is left as it is, with the permissions it already has.
    if (IsDirectory(path))
        return;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    SECURITY_ATTRIBUTES attributes = {sizeof attributes, nullptr, FALSE};
    if (ConvertStringSecurityDescriptorToSecurityDescriptorW(kDataFolderSddl, SDDL_REVISION_1, &descriptor, nullptr))
        attributes.lpSecurityDescriptor = descriptor;
    // Also creates missing parent folders. Without a descriptor the default security applies; with
    // one, it must stay allocated until this call returns.
    SHCreateDirectoryExW(nullptr, path.c_str(), descriptor ? &attributes : nullptr);
    if (descriptor)
        LocalFree(descriptor);
}

void DeleteFolderTree(const std::wstring& path)
{
    // Never a drive root, an empty path or a path relative to whatever folder is current.
    if (path.size() < 4 || !IsAbsoluteFolder(path))
        return;
    std::wstring from = path + L'\0';  // the list ends with a double NUL
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // No dialogs at all, and without FOF_ALLOWUNDO the files do not go to the recycle bin.
    op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
    SHFileOperationW(&op);
}

void DeleteSuiteKeys()
{
    // RegDeleteKeyW fails on a key that has sub-keys, so the tree goes first in both places.
    newer::RegDeleteTreeW(HKEY_LOCAL_MACHINE, suite::kStoreKey);
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, suite::kStoreKey);
    newer::RegDeleteTreeW(HKEY_CLASSES_ROOT, L"brivanezk10");
    RegDeleteKeyW(HKEY_CLASSES_ROOT, L"brivanezk10");
    if (suite::IsRunningOnWow64())
        DeleteStoreIn64BitView();
}
