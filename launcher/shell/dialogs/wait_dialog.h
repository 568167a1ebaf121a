// The modeless wait dialog: a caption and a text of the message file, no buttons; only the
// script closes it.
#pragma once
#include <windows.h>

namespace shell {

// Mode 0-3 selects the texts. Nothing happens while a wait dialog is open; true when one opened.
bool OpenWaitDialog(int mode);
HWND WaitDialogWindow();
void CloseWaitDialog();

}  // namespace shell
