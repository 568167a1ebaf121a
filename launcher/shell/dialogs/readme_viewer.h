// The read-me viewer: a resizable dialog showing a text file of the medium.
#pragma once
#include <string>

namespace shell {

// Modal on the calling thread (the engine's), owned by the main window. The path is expanded.
// IDOK when the file was shown and the viewer closed, 0 when the file could not be shown.
int OpenReadmeDialog(const std::wstring& path);

// The whole file, or false when it cannot be opened, is empty or is unreasonably large.
bool ReadWholeFile(const std::wstring& path, std::string& bytes);

}  // namespace shell
