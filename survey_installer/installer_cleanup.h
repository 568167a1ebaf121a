// The installer's data folder and what an uninstall removes besides the files.
#pragma once
#include <string>

// A drive path (X:\...) or a share (\\server\...).
bool IsAbsoluteFolder(const std::wstring& path);
// Common application data + "BrivaneZORVIK" (just the name when the base is unknown).
std::wstring InstallerDataFolder();
void CreateDataFolder(const std::wstring& path);
// The data folder's security descriptor text.
const wchar_t* DataFolderSecurity();
// Silent shell delete of a folder with its contents; a relative path is never deleted.
void DeleteFolderTree(const std::wstring& path);
// The suite store in both views and HKCR\brivanezk10.
void DeleteSuiteKeys();
