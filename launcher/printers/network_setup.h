// The maker's network-setup library: printer search and cableless set-up. The library is loaded
// for one call and only from a full path, never by a name looked up through the search order.
#pragma once
#include <windows.h>
#include <functional>
#include <optional>
#include <string>

// Result codes of ZKILSX_CablelessSetup that ask for another try.
bool IsCablelessRetryResult(int result);
constexpr int kCablelessMaxRetries = 10;
constexpr DWORD kCablelessRetryDelay = 3000;

// True for "X:\..." and "\\server\...": paths that name one file whatever the current folder is.
bool IsFullyQualifiedPath(const std::wstring& path);

// The result of ZKILSX_SearchPrinter(option); none when the library or the export is missing.
std::optional<int> CallSearchPrinter(const std::wstring& libraryPath, const std::wstring& option);
// The last result of ZKILSX_CablelessSetup, called again after wait(3000) while it asks for a
// retry, at most ten more times; a wait that returns false ends the retries. None when the library
// or the export is missing.
std::optional<int> CallCablelessSetup(const std::wstring& libraryPath, const std::function<bool(DWORD)>& wait);
