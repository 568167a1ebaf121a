/*
 * Fills the script variables that hold folders and registry paths, from the source folder passed
 * in, from calls to Windows and from a value already set in the engine. SetFolderVariables drives
 * it all: it asks for the system folder first, because the program-files fallback and the system
 * drive are both cut from that path. The label of the source's volume becomes part of a registry
 * path. A shell folder that can't be found becomes an empty value, while WINDOWS and TEMP aren't
 * set when their query fails.
 */
#include "folder_variables.h"

#include <shlobj.h>

#include <cwctype>

#include "debug_log.h"
#include "path_helpers.h"
#include "script_engine.h"
#include "system_library.h"
#include "variables.h"
#include "win_handles.h"

namespace {

constexpr wchar_t kLauncherKey[] = L"SOFTWARE\\BRIVANE\\KELVOR4";
constexpr wchar_t kUnknownVolume[] = L"VOL_UNKNOWN";
constexpr DWORD kPathChars = MAX_PATH;

using SHGetFolderPathFn = HRESULT(WINAPI*)(HWND, int, HANDLE, DWORD, LPWSTR);

class ShellFolders {
public:
    ShellFolders() : shell_(LoadSystemLibrary(L"shell32.dll"))
    {
        getFolderPath_ = ProcAddress<SHGetFolderPathFn>(shell_.get(), "SHGetFolderPathW");
    }
    std::wstring Path(int folder) const
    {
        wchar_t path[kPathChars] = {};
        if (getFolderPath_ == nullptr || FAILED(getFolderPath_(nullptr, folder, nullptr, SHGFP_TYPE_CURRENT, path)))
            return std::wstring();
        return path;
    }

private:
    // Held as long as the object lives, because getFolderPath_ points into this library.
    win::UniqueModule shell_;
    SHGetFolderPathFn getFolderPath_ = nullptr;
};

// A volume without a label gives the same empty text as a failed query, and VolumeLabelName turns
// both into kUnknownVolume.
std::wstring VolumeLabelOf(const std::wstring& source)
{
    const std::wstring root = VolumeRootOf(source);
    wchar_t label[kPathChars] = {};
    if (root.empty() || !GetVolumeInformationW(root.c_str(), label, kPathChars, nullptr, nullptr, nullptr, nullptr, 0))
        return std::wstring();
    return label;
}

std::wstring SystemFolder()
{
    wchar_t path[kPathChars] = {};
    const UINT length = GetSystemDirectoryW(path, kPathChars);
    // For a buffer that is too small the call returns the size it needs, so a length of kPathChars
    // or more means that path holds no result.
    return length == 0 || length >= kPathChars ? std::wstring() : RemoveTrailingBackslash(path);
}

std::wstring ProgramFilesFolder(const std::wstring& system)
{
    const std::wstring folder = GetProgramFilesDir();
    // Two characters or fewer, such as a bare "C:", can't name a folder below a drive and count as
    // missing.
    if (folder.size() > 2)
        return folder;
    // Without ProgramFilesDir: the system drive's program-files folder.
    return SystemDriveOf(system) + L"\\Program Files";
}

// When the Windows folder can't be read the function returns at once, so TEMP isn't set either.
void SetWindowsFolders(KV4VARMACRO& vars)
{
    wchar_t windows[kPathChars] = {};
    const UINT length = GetWindowsDirectoryW(windows, kPathChars);
    if (length == 0 || length >= kPathChars) {
        KVDebugLog(L"GetWindowsDirectory Failed.");
        return;
    }
    vars.SetString(L"WINDOWS", RemoveTrailingBackslash(windows));
    wchar_t temp[kPathChars] = {};
    const DWORD tempLength = GetTempPathW(kPathChars, temp);
    if (tempLength > 0 && tempLength < kPathChars)
        vars.SetString(L"TEMP", RemoveTrailingBackslash(temp));
}

}  // namespace

std::wstring VolumeRootOf(const std::wstring& path)
{
    if (path.compare(0, 2, L"\\\\") == 0) {
        const size_t server = path.find(L'\\', 2);
        return server == std::wstring::npos ? std::wstring() : path.substr(0, server + 1);
    }
    const size_t colon = path.find(L':');
    return colon == std::wstring::npos ? std::wstring() : path.substr(0, colon + 1) + L"\\";
}

std::wstring VolumeLabelName(const std::wstring& label)
{
    if (label.empty())
        return kUnknownVolume;
    std::wstring name = label;
    for (wchar_t& c : name)
        if (c == L' ')
            c = L'_';
    return name;
}

std::wstring SystemDriveOf(const std::wstring& path)
{
    if (path.compare(0, 2, L"\\\\") == 0) {
        const size_t server = path.find(L'\\', 2);
        // A path that ends after the server name has no share: npos is passed on, and substr then
        // returns the whole path.
        const size_t share = server == std::wstring::npos ? server : path.find(L'\\', server + 1);
        return path.substr(0, share);
    }
    const size_t colon = path.find(L':');
    if (colon == std::wstring::npos)
        return std::wstring();
    std::wstring drive = path.substr(0, colon + 1);
    for (wchar_t& c : drive)
        c = static_cast<wchar_t>(towupper(c));
    return drive;
}

// NAME must have its value before this call, because INSTALLED_DEVICE_REG is built from it.
void SetFolderVariables(CScriptEngine& engine, const std::wstring& source)
{
    KV4VARMACRO& vars = engine.Variables();
    const ShellFolders shell;
    const std::wstring system = SystemFolder();
    vars.SetString(L"BITMAP", source + L"\\res\\bitmap");
    vars.SetString(L"SCREEN", source + L"\\res\\screen");
    const std::wstring programFiles = ProgramFilesFolder(system);
    vars.SetString(L"PROGRAMFILES", programFiles);
    vars.SetString(L"PROGRAMS", shell.Path(CSIDL_COMMON_PROGRAMS));
    vars.SetString(L"DESKTOP", shell.Path(CSIDL_COMMON_DESKTOPDIRECTORY));
    vars.SetString(L"INSTALL_PATH", programFiles + L"\\Brivane");
    // The label "MY DISC" becomes MY_DISC, and PARAM_REG is then kLauncherKey followed by
    // \MY_DISC.
    const std::wstring volume = VolumeLabelName(VolumeLabelOf(source));
    vars.SetString(L"VOLUMELABEL", volume);
    vars.SetString(L"PARAM_REG", std::wstring(kLauncherKey) + L"\\" + volume);
    vars.SetString(L"INSTALLED_DEVICE_REG",
                   std::wstring(kLauncherKey) + L"\\InstalledDevice\\Brivane " + vars.GetString(L"NAME"));
    vars.SetString(L"SYSTEM", system);
    vars.SetString(L"APPDATA", shell.Path(CSIDL_APPDATA));
    vars.SetString(L"COMMON_APPDATA", shell.Path(CSIDL_COMMON_APPDATA));
    const std::wstring drive = SystemDriveOf(system);
    vars.SetString(L"SYSDRIVE", drive);
    vars.SetString(L"DRIVELETTER", drive);
    SetWindowsFolders(vars);
}
