// Path and folder helpers. Libraries are loaded with LoadSystemLibrary (common/system_library.h).
#pragma once
#include <windows.h>
#include <cstddef>
#include <string>

std::wstring RemoveTrailingBackslash(const std::wstring& path);
// ProgramFilesDir of the system, else the system drive; without a trailing backslash.
std::wstring GetProgramFilesDir();
// A shell special folder (CSIDL_*); empty on failure.
std::wstring GetSpecialFolderPath(int folderId);

// "C:" or "\\server" upper-cased; empty when the path has no usable root.
std::wstring GetPathRoot(const std::wstring& path);
bool IsSameDrive(const std::wstring& a, const std::wstring& b);

// A folder a delete may take: a full path below a drive or share root ("X:\dir...",
// "\\server\share\dir..."), no "%" left by an unset variable and no ".." step. Empty, relative
// and root paths are refused: a script variable that is unset or empty must never make a delete
// reach the current folder or a whole drive.
bool IsDeletableFolder(const std::wstring& folder);

// Creates every missing folder of the path; true when the whole path exists as folders.
bool CreateDirectoryTree(const std::wstring& path);
// The folder of the pattern joined with the first match; the pattern itself when nothing matches.
std::wstring FindFirstMatchPath(const std::wstring& pattern);
// True when the pattern (wildcards allowed) matches at least one file that is not a folder.
bool ExistsFileInPattern(const std::wstring& pattern);

// Entries of a double-NUL list that do not begin with ";".
int GetMultiSzCount(const wchar_t* list);
// The n-th (1-based) of those entries into out (260 characters, cut to fit); empty when there is none.
void GetMultiSzEntry(const wchar_t* list, int n, wchar_t* out);
// Appends text and its NUL at position when they fit in roomLeft (characters); advances both.
bool AppendMultiSzEntry(wchar_t*& position, size_t& roomLeft, const wchar_t* text);
