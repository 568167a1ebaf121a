// Defaults that let a dialog run before the shell has filled in its host: no expansion, no
// variables, no log, the system's message box and the shell's document opening.
#include "dialog_host.h"
#include <shellapi.h>

namespace shell {

DialogHost& Dialogs()
{
    static DialogHost host = [] {
        DialogHost h;
        h.instance = GetModuleHandleW(nullptr);
        h.expand = [](const std::wstring& text) { return text; };
        h.variableInt = [](const wchar_t*) { return 0; };
        h.log = [](const std::wstring&) {};
        h.nextTimerId = [] {
            static UINT_PTR next = 1;
            return next++;
        };
        h.messageRaw = [](const wchar_t*) { return std::wstring(); };
        h.driveType = [](const wchar_t* root) { return GetDriveTypeW(root); };
        h.charset = [] { return static_cast<BYTE>(DEFAULT_CHARSET); };
        h.messageBox = [](UINT style, HWND owner, const wchar_t* text, const wchar_t* caption) {
            return MessageBoxW(owner, text, caption, style);
        };
        h.execPipeOpen = [](HWND, const std::wstring&, DWORD&) { return false; };
        h.shellOpen = [](HWND owner, const std::wstring& file) {
            return reinterpret_cast<INT_PTR>(ShellExecuteW(owner, L"open", file.c_str(), nullptr, nullptr, SW_SHOW));
        };
        return h;
    }();
    return host;
}

}  // namespace shell
