// The installer's data folder and what an uninstall removes besides the files.
#pragma once
#include <string>

// Common application data + "BrivaneZORVIK" (just the name when the base is unknown).
std::wstring InstallerDataFolder();
void CreateDataFolder(const std::wstring& path);
// The data folder's security descriptor text.
const wchar_t* DataFolderSecurity();
// Silent shell delete of a folder with its contents.
void DeleteFolderTree(const std::wstring& path);
// The suite store in both views and HKCR\brivanezk10.
void DeleteSuiteKeys();
