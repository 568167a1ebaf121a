// The source folder (the command line's first argument when it exists, else the program's own
// folder) and the launcher INI "Kelvor4.ini" in it.
#include "source_folder.h"

#include <windows.h>
#include <shellapi.h>
#include <cwchar>

#include "debug_log.h"
#include "shell_state.h"

namespace shell {

void ReadSourceFolder(const wchar_t* commandLine)
{
    ShellState& s = Shell();
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(commandLine, &count);
    if (!args)
        return;
    if (count >= 2 && GetFileAttributesW(args[1]) != INVALID_FILE_ATTRIBUTES) {
        if (wcslen(args[1]) < _countof(s.sourceFolder)) {
            wcscpy(s.sourceFolder, args[1]);
            s.sourceGiven = true;
        }
    }
    LocalFree(args);
}

bool CInfoGetKvsetPas()
{
    ShellState& s = Shell();
    if (s.sourceFolder[0]) {
        if (wcslen(s.sourceFolder) + wcslen(L"\\Kelvor4.ini") >= _countof(s.iniPath))
            return false;
        _snwprintf(s.iniPath, _countof(s.iniPath), L"%ls\\Kelvor4.ini", s.sourceFolder);
        return true;
    }
    wchar_t module[260];
    DWORD n = GetModuleFileNameW(nullptr, module, _countof(module));
    if (n == 0 || n >= _countof(module))
        return false;
    wchar_t* slash = wcsrchr(module, L'\\');
    if (slash)
        *slash = L'\0';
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
