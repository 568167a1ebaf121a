// Read access to the suite registry store (HKLM, 32-bit view), written by the installer.
#pragma once
#include <windows.h>

namespace survey {

inline constexpr wchar_t kSuiteStoreKey[] = L"Software\\Brivane\\ZORVIK";
inline constexpr wchar_t kPrimaryLangIdValue[] = L"PRIMARY_LANGID";
inline constexpr wchar_t kSubLangIdValue[] = L"SUB_LANGID";

// The DWORD value of the suite registry store; 0 on any failure.
DWORD ReadSurveyDword(const wchar_t* valueName);

// The DWORD value of any key; 0 when the key or value is missing or not a DWORD.
// view is 0, KEY_WOW64_32KEY or KEY_WOW64_64KEY.
DWORD ReadRegistryDword(HKEY root, const wchar_t* subKey, const wchar_t* valueName, REGSAM view);

}  // namespace survey
