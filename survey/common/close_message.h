// The registered window message by which the installer ends running survey programs.
#pragma once
#include <windows.h>

namespace survey {

inline constexpr wchar_t kCloseMessageName[] = L"ZORVIKPANEL_CLOSE";

// RegisterWindowMessageW(L"ZORVIKPANEL_CLOSE"); it carries no parameters (both 0).
UINT RegisterCloseMessage();

}  // namespace survey
