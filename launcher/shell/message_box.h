#pragma once
#include <windows.h>

namespace shell {

// MessageBoxW, with right-to-left reading and right alignment while RTLREADING is 1.
int ShowMessageBox(UINT style, HWND owner, const wchar_t* text, const wchar_t* caption);

}  // namespace shell
