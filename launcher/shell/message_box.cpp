// The launcher's message boxes: right-to-left reading when the script asks for it.
#include "message_box.h"

#include "engine_bridge.h"

namespace shell {

int ShowMessageBox(UINT style, HWND owner, const wchar_t* text, const wchar_t* caption)
{
    if (bridge::GetVarInt(L"RTLREADING") == 1)
        style |= MB_RTLREADING | MB_RIGHT;
    return MessageBoxW(owner, text, caption, style);
}

}  // namespace shell
