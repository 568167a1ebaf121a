// What the launcher's dialogs need from the rest of the launcher: the program, the main window,
// value expansion and variables of the engine, the debug log, the timer ids of the screen, the
// message box and the ways of opening a web page. The shell fills it before the first dialog
// opens; the dialogs themselves know nothing else of the launcher.
#pragma once
#include <windows.h>
#include <functional>
#include <string>

namespace shell {

struct DialogHost {
    HINSTANCE instance = nullptr;
    HWND mainWindow = nullptr;
    int iconResource = 101;
    // Value expansion (INI, registry and variable references) with the engine's store.
    std::function<std::wstring(const std::wstring&)> expand;
    std::function<int(const wchar_t* name)> variableInt;
    std::function<void(const std::wstring&)> log;
    // The next id of the timer-id counter.
    std::function<UINT_PTR()> nextTimerId;
    // A key of the message file's STRING section as written (no expansion of its own references).
    std::function<std::wstring(const wchar_t* key)> messageRaw;
    // The drive type of a root ("X:\\"), through the launcher's machine table.
    std::function<UINT(const wchar_t* root)> driveType;
    // The character set of the message file (never 0).
    std::function<BYTE()> charset;
    // The launcher's message box (right-to-left when the script asks for it).
    std::function<int(UINT style, HWND owner, const wchar_t* text, const wchar_t* caption)> messageBox;
    // Asks the exec-pipe server to open a file; false when there is no server. The answer is the
    // server's (above 32 is success; 0 when the server took the request but did not answer).
    std::function<bool(HWND owner, const std::wstring& file, DWORD& answer)> execPipeOpen;
    // Opens a document with the shell; the ShellExecute result.
    std::function<INT_PTR(HWND owner, const std::wstring& file)> shellOpen;
};

DialogHost& Dialogs();

}  // namespace shell
