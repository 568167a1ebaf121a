// The install-progress window: a skinned popup above the main window with the application name,
// two lines of text, a status text, a progress bar and the cancel button of the running
// installer. At most one exists; the main window creates, updates and destroys it on the
// interface thread.
#pragma once
#include <windows.h>
#include <string>
#include <vector>
#include "engine_protocol.h"

namespace shell {


// Child ids. The application name has an id of its own (the lower text keeps 1003).
enum : int {
    IDC_PROGRESS_CANCEL = 1001,
    IDC_PROGRESS_UPPER = 1002,
    IDC_PROGRESS_LOWER = 1003,
    IDC_PROGRESS_STATUS = 1007,
    IDC_PROGRESS_NAME = 1008,
    IDC_PROGRESS_ANIMATION = 1010,
    IDC_PROGRESS_BAR = 1011,
};

// Texts: upper line, title and status, cancel-button caption, percent, lower line (as the request
// carries them; an empty one ends the list). The cancel event is the installer's; the window
// keeps its own handle to it. True when the window was created; nothing when one exists.
bool CreateInstProgressWindow(const std::vector<std::wstring>& texts, HANDLE cancelEvent);
// Replaces the texts, and the cancel event when one is given; false when there is no window.
bool UpdateInstProgress(const std::vector<std::wstring>& texts, HANDLE cancelEvent);
// The application name in large type.
void SetInstProgressText(const std::wstring& name);
// From WM_SCRIPT_PROGRESSPOS: 0 shows the cancel button (when a cancel event is known).
void SetInstProgressCancellable(WORD position);
void DestroyInstProgress();
HWND InstProgressWindow();

// The percent of text 4: a decimal number from 0 to 100; anything else is 0.
int ProgressPercent(const std::wstring& text);

}  // namespace shell
