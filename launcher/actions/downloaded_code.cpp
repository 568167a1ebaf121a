// Paths are compared in one form: full, without the "\\?\" prefix, short folder names written out,
// upper case, no trailing backslash. A file counts as downloaded when that form of its path lies
// in that form of a download folder.
#include "downloaded_code.h"

#include <shlwapi.h>

#include <algorithm>

#include "action_host.h"
#include "debug_log.h"
#include "ini_cache.h"
#include "launcher_ini.h"
#include "macro_expand.h"
#include "script_engine.h"
#include "variables.h"

namespace {

// The DL_LIST variables never describe more files than this; a larger count is damaged data.
constexpr DWORD kMaxListedFiles = 4096;

// The longer prefix is tested first because it also begins with the shorter one.
// \\?\UNC\server\share becomes \\server\share, and \\?\C:\a becomes C:\a.
std::wstring WithoutDevicePrefix(const std::wstring& path)
{
    if (path.compare(0, 8, L"\\\\?\\UNC\\") == 0)
        return L"\\\\" + path.substr(8);
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return path.substr(4);
    return path;
}

// Relative names resolve against the current directory of the process. The first call returns the
// size with the terminator, the second the length without it; a second result that no longer fits,
// or any failure, gives an empty string.
std::wstring FullPath(const std::wstring& path)
{
    if (path.empty())
        return std::wstring();
    const DWORD size = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (size == 0)
        return std::wstring();
    std::wstring full(size, L'\0');
    const DWORD length = GetFullPathNameW(path.c_str(), size, &full[0], nullptr);
    if (length == 0 || length >= size)
        return std::wstring();
    full.resize(length);
    return WithoutDevicePrefix(full);
}

// The full path with the short names of its existing folders written out.
std::wstring LongForm(const std::wstring& full)
{
    // The system can write out a path just when it exists as a whole, so this fails for a file
    // that is not there yet.
    const DWORD size = GetLongPathNameW(full.c_str(), nullptr, 0);
    if (size > 0) {
        std::wstring longer(size, L'\0');
        const DWORD length = GetLongPathNameW(full.c_str(), &longer[0], size);
        if (length > 0 && length < size) {
            longer.resize(length);
            return longer;
        }
    }
    // Splits off the last part, converts the parent and puts the part back. For
    // C:\PROGRA~1\new\a.exe with no folder "new", the calls climb to C:\PROGRA~1, lengthen that
    // and append \new\a.exe. A backslash before position 3 belongs to the root and ends the climb.
    const size_t slash = full.rfind(L'\\');
    if (slash == std::wstring::npos || slash < 3)
        return full;
    return LongForm(full.substr(0, slash)) + full.substr(slash);
}

// Both sides of a path comparison must go through here, since IsWithin compares character by
// character. A path that cannot be resolved comes out empty, and callers have to test for that.
std::wstring ComparableForm(const std::wstring& path)
{
    std::wstring form = LongForm(FullPath(path));
    while (form.size() > 3 && form.back() == L'\\')
        form.pop_back();
    if (!form.empty())
        CharUpperBuffW(&form[0], static_cast<DWORD>(form.size()));
    return form;
}

// The character after the folder must be a backslash: C:\DL holds C:\DL\A.EXE but not
// C:\DLX\A.EXE. The empty folder is ruled out first because it would match every path.
bool IsWithin(const std::wstring& form, const std::wstring& folder)
{
    return !folder.empty() && form.compare(0, folder.size(), folder) == 0 &&
           (form.size() == folder.size() || form[folder.size()] == L'\\');
}

bool IsVolumeRoot(const std::wstring& form)
{
    if (form.size() <= 3)
        return true;
    return form.compare(0, 2, L"\\\\") == 0 && std::count(form.begin() + 2, form.end(), L'\\') <= 1;
}

std::wstring FolderOf(const std::wstring& file)
{
    const size_t slash = file.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : file.substr(0, slash);
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// No folder and no drive: the system looks for it along its search path.
bool IsBareName(const std::wstring& named)
{
    return named.find_first_of(L"\\/:") == std::wstring::npos;
}

bool IsRelative(const std::wstring& named)
{
    return !(named.size() >= 2 && named[1] == L':') && named[0] != L'\\' && named[0] != L'/';
}

// The file of a "file:" address; empty for any other address. A drive letter is no address.
bool FileOfAddress(const std::wstring& named, std::wstring& file)
{
    // A colon at index 1 is a drive letter, as in C:\a.exe. The return value says whether the name
    // is an address, not whether a file was found: an http address and a file address that cannot
    // be converted both give true with an empty file.
    const size_t colon = named.find(L':');
    if (colon == std::wstring::npos || colon == 1)
        return false;
    file.clear();
    if (_wcsnicmp(named.c_str(), L"file:", 5) != 0)
        return true;
    wchar_t path[MAX_PATH * 2] = {};
    DWORD length = _countof(path);
    if (SUCCEEDED(PathCreateFromUrlW(named.c_str(), path, &length, 0)))
        file = path;
    return true;
}

// The name with the extension the system adds when the name has none and only that file exists.
std::wstring WithExtension(const std::wstring& full, const wchar_t* extension)
{
    if (!extension || full.empty() || Exists(full))
        return full;
    const size_t slash = full.rfind(L'\\');
    // The search for a dot starts at the last backslash, so dots in folder names do not count:
    // C:\v1.2\setup can still become C:\v1.2\setup.exe.
    if (full.find(L'.', slash == std::wstring::npos ? 0 : slash) != std::wstring::npos)
        return full;
    const std::wstring extended = full + extension;
    return Exists(extended) ? extended : full;
}

std::wstring Searched(const std::wstring& named, const wchar_t* extension)
{
    wchar_t found[MAX_PATH * 2] = {};
    const DWORD length = SearchPathW(nullptr, named.c_str(), extension, _countof(found), found, nullptr);
    // When the buffer is too small, SearchPathW returns the size it needs; that is treated like a
    // name that was not found.
    return length > 0 && length < _countof(found) ? FullPath(found) : std::wstring();
}

// The launcher INI: the file of the variable INI, else the one the engine was started with.
std::wstring LauncherIni(CScriptEngine& engine)
{
    const std::wstring ini = engine.Variables().GetString(L"INI");
    return ini.empty() ? engine.IniPath() : ini;
}

// A failed deletion is just logged; PlanStart has already withdrawn its permission to start by
// then.
void DeleteRefused(const std::wstring& file)
{
    if (Exists(file) && !DeleteFileW(file.c_str()))
        KVDebugLog(L"DeleteFileW(%ls) failed:%lu", file.c_str(), GetLastError());
}

}  // namespace

void SetDownloadFailed()
{
    wchar_t value[32] = {};
    const std::wstring ini = GetVariableMacroChar(L"INI");
    KV4GetPrivateProfileString(L"KELVOR", L"CAPTUREMODE", value, 32, ini.c_str());
    if (wcstoul(value, nullptr, 0) == 0)
        SetVariableMacroInt(L"DL_FAILED", 1);
}

// Collects the names as they stand, then brings each into the comparable form and filters it. The
// list is built anew on each call, so it follows changes to the variables and to the current list.
std::vector<std::wstring> DownloadFolders(CScriptEngine& engine)
{
    KV4VARMACRO& variables = engine.Variables();
    const std::wstring source = variables.GetString(L"SRC");
    std::vector<std::wstring> named = {engine.appDownloadFolder, engine.appXmlDownloadFolder, engine.xmlDownloadFolder};
    for (const wchar_t* name : {L"WORK_DLAPPFOLDER", L"WORK_DLAPPXML_FOLDER", L"WORK_DLXMLFOLDER", L"DL_LIST.WORKPATH"})
        named.push_back(variables.GetString(name));
    // With an empty SRC the joined name would be \DL_FOLDER, a folder at the root of the current
    // drive.
    if (!source.empty())
        for (const wchar_t* folder : {L"DL_FOLDER", L"DL_APPXML", L"LATEST_XML"})
            named.push_back(source + L"\\" + folder);
    const DWORD listed = std::min(variables.GetUInt(L"DL_LIST.LISTNUM"), kMaxListedFiles);
    // DLPATH names a file, so its folder is what gets listed.
    for (DWORD i = 0; i < listed; ++i)
        named.push_back(FolderOf(variables.GetString(L"DL_LIST.PLIST" + std::to_wstring(i) + L".DLPATH")));
    for (const std::wstring& folder : ActionHostSlot::Get().DownloadListFolders(engine))
        named.push_back(folder);
    const std::wstring medium = ComparableForm(source);
    std::vector<std::wstring> folders;
    for (const std::wstring& folder : named) {
        const std::wstring form = ComparableForm(folder);
        // The test asks whether the source lies in the folder, not the reverse. With SRC D:\SETUP,
        // the folder D:\SETUP is dropped while D:\SETUP\DL_FOLDER stays. A volume root is dropped
        // too, because it would turn every file on that volume into a download.
        if (form.empty() || IsVolumeRoot(form) || (!medium.empty() && IsWithin(medium, form)))
            continue;
        if (std::find(folders.begin(), folders.end(), form) == folders.end())
            folders.push_back(form);
    }
    return folders;
}

bool IsInDownloadFolder(CScriptEngine& engine, const std::wstring& path)
{
    const std::wstring form = ComparableForm(path);
    if (form.empty())
        return false;
    for (const std::wstring& folder : DownloadFolders(engine))
        if (IsWithin(form, folder))
            return true;
    return false;
}

std::vector<PublisherPin> PinnedPublishers(CScriptEngine& engine)
{
    ValueList values;
    engine.IniCache().GetValues(LauncherIni(engine), L"KELVOR", L"PUBLISHER_SHA256", values);
    for (std::wstring& value : values)
        value = engine.ExpandMacro(value);
    return ParsePublisherPins(values);
}

// On success held owns the open handles, so the caller has to keep it alive until the file has
// started or loaded.
bool CheckDownloadedFile(CScriptEngine& engine, const wchar_t* road, const std::wstring& file, HeldFile& held)
{
    const TrustVerdict verdict = OpenVerifiedFile(file, PinnedPublishers(engine), held);
    if (verdict == TrustVerdict::Trusted)
        return true;
    KVDebugLog(L"%ls: %ls is refused: %ls", road, file.c_str(), TrustVerdictText(verdict));
    SetDownloadFailed();
    return false;
}

std::wstring LocateStartedFile(const std::wstring& named, const std::wstring& directory, const wchar_t* extension)
{
    if (named.empty())
        return std::wstring();
    std::wstring file;
    // An address ends the lookup here even when it yields no file, so it is not tried as a path.
    if (FileOfAddress(named, file))
        return file.empty() ? file : FullPath(file);
    if (IsBareName(named)) {
        if (!directory.empty()) {
            // WithExtension returns the plain path when neither form exists, so the result has to
            // be tested before it is preferred to the search path.
            const std::wstring inDirectory = WithExtension(FullPath(directory + L"\\" + named), extension);
            if (Exists(inDirectory))
                return inDirectory;
        }
        return Searched(named, extension);
    }
    const std::wstring path = !directory.empty() && IsRelative(named) ? directory + L"\\" + named : named;
    return WithExtension(FullPath(path), extension);
}

// Starts from a plan that allows the name as given and changes it just for a file in a download
// folder. The caller must start plan.path, not the name it passed in, and must stop when allowed
// is false.
StartPlan PlanStart(CScriptEngine& engine, const wchar_t* road, const std::wstring& named,
                    const std::wstring& directory, const wchar_t* extension)
{
    StartPlan plan;
    plan.path = named;
    const std::wstring file = LocateStartedFile(named, directory, extension);
    // A name that finds nothing, or a folder, which OPEN may be given, keeps the default plan and
    // is left to the system.
    if (file.empty() || IsFolder(file) || !IsInDownloadFolder(engine, file))
        return plan;
    // Set before the check so that the check and the start use one full path, with no second
    // search that could find another file.
    plan.path = file;
    plan.checked = CheckDownloadedFile(engine, road, file, plan.held);
    if (!plan.checked) {
        plan.allowed = false;
        DeleteRefused(file);
    }
    return plan;
}
