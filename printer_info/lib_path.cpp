// Library path lookup through ostrelbase.ini beside the host program.
#include "lib_path.h"

#include <windows.h>
#include <vector>

#include "win_handles.h"

namespace tess {

namespace {

std::wstring hostProgramPath()
{
    wchar_t buf[MAX_PATH + 1] = {};
    // A path that does not fit is cut and the return value equals the buffer size, MAX_PATH + 1,
    // which the next check rejects together with 0.
    DWORD n = GetModuleFileNameW(nullptr, buf, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH)
        return {};
    return buf;
}

// The result has no trailing slash: "C:\app\tool.exe" gives "C:\app". A path without any slash
// gives an empty string.
std::wstring folderOf(const std::wstring& path)
{
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

// A drive letter with colon or two leading slashes count as absolute. A single leading slash does
// not, so such a path is joined to the base folder.
bool isAbsolute(const std::wstring& path)
{
    if (path.size() >= 2 && path[1] == L':')
        return true;
    return path.size() >= 2 && (path[0] == L'\\' || path[0] == L'/') && (path[1] == L'\\' || path[1] == L'/');
}

bool isFolder(const std::wstring& path)
{
    DWORD attr = GetFileAttributesW(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY);
}

// A REG_SZ of at most 520 bytes below HKEY_LOCAL_MACHINE names the library's folder.
std::wstring readRegistryPath(const std::wstring& keyPath, const std::wstring& valueName)
{
    win::UniqueKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return {};
    wchar_t value[261] = {};
    DWORD type = 0;
    // 520 bytes are 260 characters, one fewer than the buffer holds, which leaves room for a
    // terminator. A longer value makes the query fail and gives an empty path.
    DWORD bytes = 520;
    if (RegQueryValueExW(key.get(), valueName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    // Registry strings need not be terminated, so the end is set from the size returned: 8 bytes
    // put the NUL at index 4.
    value[bytes / sizeof(wchar_t) < 260 ? bytes / sizeof(wchar_t) : 260] = L'\0';
    return value;
}

// Finds the folder the ini gives for one library. Its own section may name a registry key and
// value; if either is missing, the entry under [library] is read, with the base folder as its
// default. Once both are given, a failed registry lookup yields empty and does not go on to
// [library].
std::wstring configuredFolder(const std::wstring& ini, const std::wstring& base, const wchar_t* libraryFileName)
{
    std::wstring key = readIniString(ini, libraryFileName, L"key", L"", kPathChars);
    std::wstring name = readIniString(ini, libraryFileName, L"name", L"", kPathChars);
    std::wstring path;
    if (!key.empty() && !name.empty()) {
        path = readRegistryPath(key, name);
    } else {
        path = readIniString(ini, L"library", libraryFileName, base.c_str(), kPathChars);
        if (!path.empty() && !isAbsolute(path))
            path = base + L"\\" + path;
    }
    if (path.empty())
        return {};
    path = normalisePath(path);
    if (path.empty())
        return {};
    // The setting may name a folder or a file. "C:\lib\x.dll", when it is no existing folder,
    // gives "C:\lib".
    return isFolder(path) ? path : folderOf(path);
}

}  // namespace

std::wstring hostProgramFolder()
{
    return folderOf(hostProgramPath());
}

// The last dot alone ends the name, so "tool.v2.exe" gives "tool.v2".
std::wstring hostProgramBaseName()
{
    std::wstring path = hostProgramPath();
    size_t slash = path.find_last_of(L"\\/");
    std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring ostrelIniPath()
{
    std::wstring folder = hostProgramFolder();
    return folder.empty() ? std::wstring() : folder + L"\\ostrelbase.ini";
}

// A folder of that name does not count as the file.
bool fileExists(const std::wstring& path)
{
    DWORD attr = GetFileAttributesW(path.c_str());
    return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

std::wstring normalisePath(const std::wstring& path)
{
    wchar_t buf[kPathChars] = {};
    // Resolves "." and ".." parts without checking that the path exists. When the buffer is too
    // small the call returns the size it needs, hence the upper check.
    DWORD n = GetFullPathNameW(path.c_str(), kPathChars, buf, nullptr);
    if (n == 0 || n >= kPathChars)
        return {};
    return buf;
}

std::wstring readIniString(const std::wstring& ini, const wchar_t* section, const wchar_t* key,
                           const wchar_t* fallback, size_t capacity)
{
    std::vector<wchar_t> buf(capacity + 1, L'\0');
    GetPrivateProfileStringW(section, key, fallback, buf.data(), static_cast<DWORD>(capacity), ini.c_str());
    return buf.data();
}

bool getLibPath(const wchar_t* libraryFileName, wchar_t (&path)[kPathChars])
{
    return resolveLibPath(ostrelIniPath(), hostProgramFolder(), libraryFileName, path);
}

// Builds the full path of a library from an explicit ini and base folder. Without an ini file the
// base folder is used; an ini that exists but leads to no folder means failure, with no return to
// the base.
bool resolveLibPath(const std::wstring& ini, const std::wstring& base, const wchar_t* libraryFileName,
                    wchar_t (&path)[kPathChars])
{
    // Emptied first, so every failure leaves the caller an empty string.
    path[0] = L'\0';
    if (ini.empty() || base.empty() || !libraryFileName)
        return false;
    std::wstring folder = base;
    if (fileExists(ini)) {
        folder = configuredFolder(ini, base, libraryFileName);
        if (folder.empty())
            return false;
    }
    // A drive root such as "C:\" already ends in a backslash, other folders normally do not.
    if (!folder.empty() && folder.back() != L'\\')
        folder += L'\\';
    std::wstring full = folder + libraryFileName;
    // Refuses a path that would not fit with its terminator, so the copy below cannot shorten it
    // to a different name.
    if (full.size() >= kPathChars)
        return false;
    wcsncpy(path, full.c_str(), kPathChars - 1);
    path[kPathChars - 1] = L'\0';
    return true;
}

}  // namespace tess
