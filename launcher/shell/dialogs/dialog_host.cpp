// The detached host's answers that reach the system itself.
#include "dialog_host.h"
#include <shellapi.h>

namespace shell {

int DetachedDialogHost::MessageBox(UINT style, HWND owner, const wchar_t* text, const wchar_t* caption)
{
    return ::MessageBoxW(owner, text, caption, style);
}

INT_PTR DetachedDialogHost::ShellOpen(HWND owner, const std::wstring& file)
{
    return reinterpret_cast<INT_PTR>(ShellExecuteW(owner, L"open", file.c_str(), nullptr, nullptr, SW_SHOW));
}

}  // namespace shell
