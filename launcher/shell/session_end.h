// The end of the Windows session while the launcher runs: refused (the script's REBOOTMODE) with
// its message shown, or let through.
#pragma once
#include <windows.h>

#include <string>

namespace shell {

// Refused, without texts.
void ResetSessionEnd();
// WM_SCRIPT_REBOOTMODE: mode 1 refuses the end of the session, 0 lets it through, any other value
// keeps the choice; the texts of the refusal message are replaced in every case.
void SetSessionEndMode(LPARAM mode, const std::wstring& text, const std::wstring& caption);
const std::wstring& RefusalText();
const std::wstring& RefusalCaption();

// WM_QUERYENDSESSION: a refusal sets REBOOT, tells the script (REBOOTREJECT_EVENT) and posts the
// message (WM_VIEW_SHUTDOWNREFUSED).
LRESULT OnQueryEndSession(HWND window);
// WM_VIEW_SHUTDOWNREFUSED: the refusal message, once at a time.
void OnShutdownRefused(HWND window);

}  // namespace shell
