// The source folder (the command line's first argument when it exists, else the program's own
// folder) and the launcher INI "Kelvor4.ini" in it.
#include "source_folder.h"

#include <windows.h>
#include <shellapi.h>
#include <cwchar>

#include "debug_log.h"

namespace shell {
namespace {

struct SourceState {
    wchar_t sourceFolder[260] = {};
    bool sourceGiven = false;
    wchar_t iniPath[260] = {};
};

SourceState& Source()
{
    // The one instance is made on first use and lives until the program ends, so the pointers the
    // getters hand out stay valid.
    static SourceState source;
    return source;
}

}  // namespace

void ResetSourceFolder()
{
    // Pointers handed out earlier now show empty strings, since the buffers are overwritten in
    // place.
    Source() = SourceState();
}

const wchar_t* SourceFolder()
{
    return Source().sourceFolder;
}

bool SourceGiven()
{
    return Source().sourceGiven;
}

const wchar_t* LauncherIniPath()
{
    return Source().iniPath;
}

void ReadSourceFolder(const wchar_t* commandLine)
{
    SourceState& s = Source();
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(commandLine, &count);
    if (!args)
        return;
    if (count >= 2 && GetFileAttributesW(args[1]) != INVALID_FILE_ATTRIBUTES) {
        // A path of 260 characters or more is dropped and sourceGiven stays false; 259 still
        // leaves room for the terminator.
        if (wcslen(args[1]) < _countof(s.sourceFolder)) {
            wcscpy(s.sourceFolder, args[1]);
            s.sourceGiven = true;
        }
    }
    LocalFree(args);
}

bool CInfoGetKvsetPas()
{
    SourceState& s = Source();
    if (s.sourceFolder[0]) {
        // The file name adds 12 characters, so a folder of 247 fits (259 plus the terminator) and
        // one of 248 is refused.
        if (wcslen(s.sourceFolder) + wcslen(L"\\Kelvor4.ini") >= _countof(s.iniPath))
            return false;
        _snwprintf(s.iniPath, _countof(s.iniPath), L"%ls\\Kelvor4.ini", s.sourceFolder);
        return true;
    }
    wchar_t module[260];
    DWORD n = GetModuleFileNameW(nullptr, module, _countof(module));
    // A return equal to the buffer size means the path was cut off.
    if (n == 0 || n >= _countof(module))
        return false;
    wchar_t* slash = wcsrchr(module, L'\\');
    if (slash)
        *slash = L'\0';
    // Later calls find the folder set and take the branch above, which does not look for the file.
    wcscpy(s.sourceFolder, module);
    if (wcslen(module) + wcslen(L"\\Kelvor4.ini") >= _countof(s.iniPath))
        return false;
    _snwprintf(s.iniPath, _countof(s.iniPath), L"%ls\\Kelvor4.ini", module);
    if (GetFileAttributesW(s.iniPath) != INVALID_FILE_ATTRIBUTES)
        return true;
    KVDebugLog(L"CDruvexEnv::CInfoGetKvsetPas\nPROC = INI File Open Error");
    return false;
}

}  // namespace shell
