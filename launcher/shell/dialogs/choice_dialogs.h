// The three-button and two-button dialogs with their button that opens a web page.
#pragma once
#include <windows.h>

namespace shell {

// Modal on the calling thread (the engine's), owned by the main window; texts from the variables
// TRIBTNDLG_TITLE, _BTN1, _BTN2, _BTN3 and _MSG. 1 for the first button or the close button, 2
// for the second; 0 when the dialog could not be set up. The third button opens the web page.
int OpenTriBtnDialog();

// Texts from TWINBTNDLG_TITLE, _BTN1 (the web-page button), _BTN2 and _MSG. IDCANCEL for the
// second button, IDOK for the close button, 0 when the dialog could not be set up.
int OpenTwinBtnDialog();

// Opens the page of the variable OSERRORURL through the exec-pipe server, else the shell; only
// an absolute http or https address is opened. 1 when the open reported success.
int OpenWebBtn(HWND dialog);

}  // namespace shell
