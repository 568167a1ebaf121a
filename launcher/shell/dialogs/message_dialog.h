// The OK/Cancel message dialog with the script's own texts, and the timed notice.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "engine_protocol.h"

namespace shell {

// Texts: message, title, button 1, button 2 (as the request carries them; each is expanded, an
// absent one stays empty). Modal on the calling thread, owned by the main window. IDOK for the
// first button, IDCANCEL for the second, 0 when the dialog was destroyed otherwise.
int ShowMessageDialog(const std::vector<std::wstring>& texts);

// Texts: text and caption. Modeless, owned by the main window, which must route its keyboard
// input to it (TimedNoticeWindow). Nothing happens while a notice is open; 1 when one opened.
// When the time is up the notice sends WM_VIEW_NOTICEEXPIRED to the main window, which closes
// it with CloseTimedNotice.
int ShowTimedNotice(const std::vector<std::wstring>& texts, DWORD milliseconds);
HWND TimedNoticeWindow();
void CloseTimedNotice();

}  // namespace shell
