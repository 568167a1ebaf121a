// The main window as the host of its screen's controls, with what the controls share: the
// character set of the message file and the folder text that the folder controls and the folder
// browser share.
#pragma once
#include <windows.h>

#include <string>

#include "control_host.h"

namespace shell {

// The one host of the launcher's controls: the main window, its surfaces, the control table and
// its focus and key rules.
controls::ControlHost& MainWindowControlHost();

// The default character set and no folder text.
void ResetControlSite();
// The low byte of `%MESSAGE%;STRING;CHARSET` as the controls' character set (DEFAULT_CHARSET for
// 0): at window creation and after each language change.
void LoadMessageCharset();
BYTE MessageCharset();
// The shared folder text, at most 259 characters.
std::wstring SharedFolder();
void SetSharedFolder(const std::wstring& text);

}  // namespace shell
