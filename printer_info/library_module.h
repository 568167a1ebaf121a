// The library's own module, noted at process attach: its file name labels log lines and its
// folder holds the security setting.
#pragma once
#include <windows.h>
#include <string>

namespace tess {

void setLibraryModule(HMODULE module);
// Folder of Tessline.dll (of the host program when the code is linked into a program).
std::wstring libraryFolder();

}  // namespace tess
