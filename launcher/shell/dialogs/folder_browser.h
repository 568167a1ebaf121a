// The folder browser that chooses an installation folder.
#pragma once
#include <windows.h>
#include <string>

namespace shell {

// Runs the browser owned by the given window, preselecting the folder given (or the nearest
// existing folder above it). Returns the chosen folder when it can take the installation; an
// unusable choice is reported in an error box and gives an empty text, as does cancelling.
std::wstring SelectInstallFolder(HWND owner, const std::wstring& preselect);

// The browser's window while it is open (the medium watch disables it), else null.
HWND FolderBrowserWindow();

}  // namespace shell
