// A refusal also cancels a shutdown already under way (CancelShutdown, looked up at the call: not
// every system has it); the message is shown later, from a posted message, outside the query.
#include "session_end.h"

#include "engine_bridge.h"
#include "engine_protocol.h"
#include "message_box.h"

namespace shell {
namespace {

struct SessionEnd {
    bool block = true;
    std::wstring refusalText, refusalCaption;
    bool refusalShowing = false;
};

SessionEnd& End()
{
    static SessionEnd end;
    return end;
}

}  // namespace

void ResetSessionEnd()
{
    End() = SessionEnd();
}

void SetSessionEndMode(LPARAM mode, const std::wstring& text, const std::wstring& caption)
{
    SessionEnd& e = End();
    if (mode == 0 || mode == 1)
        e.block = mode == 1;
    e.refusalText = text;
    e.refusalCaption = caption;
}

const std::wstring& RefusalText()
{
    return End().refusalText;
}

const std::wstring& RefusalCaption()
{
    return End().refusalCaption;
}

LRESULT OnQueryEndSession(HWND window)
{
    SessionEnd& e = End();
    if (!e.block) {
        e.refusalText.clear();
        e.refusalCaption.clear();
        return 1;
    }
    bridge::SetVarInt(L"REBOOT", 1);
    using CancelFn = BOOL(WINAPI*)();
    auto cancel = reinterpret_cast<CancelFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "CancelShutdown")));
    if (cancel)
        cancel();
    bridge::PostEvent(L"REBOOTREJECT_EVENT", nullptr);
    PostMessageW(window, WM_VIEW_SHUTDOWNREFUSED, 0, 0);
    return 0;
}

void OnShutdownRefused(HWND window)
{
    SessionEnd& e = End();
    if (e.refusalShowing)
        return;
    e.refusalShowing = true;
    ShowMessageBox(MB_ICONERROR, window, e.refusalText.c_str(), e.refusalCaption.c_str());
    e.refusalShowing = false;
}

}  // namespace shell
