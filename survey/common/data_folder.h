// The survey data folder: common application data + Brivane\ZORVIK (version.xml, result files).
#pragma once
#include <windows.h>
#include <string>

namespace survey {

inline constexpr wchar_t kDataSubFolder[] = L"Brivane\\ZORVIK";

// Path of the data folder, created with all intermediate folders when it does not exist as a
// folder. False when the common application-data folder is unknown or creation fails.
bool PrepareDataFolder(std::wstring& path);

// The same below a given base folder (what PrepareDataFolder does after finding the base).
bool PrepareDataFolderBelow(const std::wstring& base, std::wstring& path);

}  // namespace survey
