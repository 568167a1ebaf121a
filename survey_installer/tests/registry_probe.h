// Registry reads and writes of the tests, in a chosen view (0, KEY_WOW64_32KEY, KEY_WOW64_64KEY).
#pragma once
#include <windows.h>
#include <string>

namespace installertest {

bool KeyExists(HKEY root, const std::wstring& key, REGSAM view = 0);
bool ValueExists(HKEY root, const std::wstring& key, const wchar_t* value, REGSAM view = 0);
DWORD Dword(HKEY root, const std::wstring& key, const wchar_t* value, REGSAM view = 0, DWORD missing = 0xDEADBEEF);
ULONGLONG Qword(HKEY root, const std::wstring& key, const wchar_t* value, REGSAM view = 0);
// Text of a REG_SZ value, with or without a stored terminator; "(missing)" when absent.
std::wstring Text(HKEY root, const std::wstring& key, const wchar_t* value, REGSAM view = 0);
// Stored size in bytes (to tell texts written without a terminator); -1 when absent.
long StoredSize(HKEY root, const std::wstring& key, const wchar_t* value, REGSAM view = 0);
void SetDword(HKEY root, const std::wstring& key, const wchar_t* value, DWORD data, REGSAM view = 0);
void SetQword(HKEY root, const std::wstring& key, const wchar_t* value, ULONGLONG data, REGSAM view = 0);
void SetText(HKEY root, const std::wstring& key, const wchar_t* value, const std::wstring& data, REGSAM view = 0);
void DeleteKeyTree(HKEY root, const std::wstring& key, REGSAM view = 0);
// The suite store removed in both views, so a test starts from a machine without it.
void ClearSuiteStore();

inline constexpr wchar_t kStore[] = L"Software\\Brivane\\ZORVIK";

}  // namespace installertest
