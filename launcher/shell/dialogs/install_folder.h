// The checks on an installation folder chosen in the folder browser.
#pragma once
#include <windows.h>
#include <string>

namespace shell {

// True when the path can take an installation: on a fixed or RAM drive, and either missing
// (creatable) or a folder in which a file can be made and deleted.
bool CheckInstallFolder(const std::wstring& path);

// The nearest existing folder at or above the path, trailing parts removed one at a time; a drive
// root keeps its backslash. Empty when none exists.
std::wstring FindExistingParent(const std::wstring& path);

enum class FolderVerdict { Usable, Unusable, TooLong };

// The browser's judgement of a chosen folder: Unusable is reported with KVE6, TooLong with KVE10.
FolderVerdict JudgeFolderChoice(const std::wstring& path);

// The message key of a verdict other than Usable.
const wchar_t* FolderVerdictMessageKey(FolderVerdict verdict);

}  // namespace shell
