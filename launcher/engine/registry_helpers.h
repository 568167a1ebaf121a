// The launcher's registry store under HKEY_LOCAL_MACHINE in the process's default view or the
// 64-bit view, and the value-to-text rule shared by registry references and GET_HKCU.
#pragma once
#include <windows.h>
#include <string>

enum class RegView { Default, Wow64_64 };

namespace reg {

// "x64" (exactly, with case) selects the 64-bit view.
RegView ViewFromPart(const std::wstring& part);

bool ValueExists(RegView view, const std::wstring& keyPath, const std::wstring& valueName);
// REG_SZ as is, REG_MULTI_SZ with "|" between entries, REG_DWORD as signed decimal; else empty.
std::wstring ReadValueText(RegView view, const std::wstring& keyPath, const std::wstring& valueName);
// The same conversion for a value read from any open key.
std::wstring QueryValueText(HKEY key, const std::wstring& valueName);

bool WriteText(RegView view, const std::wstring& keyPath, const std::wstring& valueName,
               const std::wstring& text);
// "|" separates the entries; a text of more than 1023 characters is refused.
bool WriteList(RegView view, const std::wstring& keyPath, const std::wstring& valueName,
               const std::wstring& text);
bool WriteDword(RegView view, const std::wstring& keyPath, const std::wstring& valueName, DWORD value);
bool WriteQword(RegView view, const std::wstring& keyPath, const std::wstring& valueName,
                unsigned long long value);
bool DeleteValue(RegView view, const std::wstring& keyPath, const std::wstring& valueName);
// Deletes the last part of the path, which must have no sub-keys.
bool DeleteKey(RegView view, const std::wstring& keyPath);

}  // namespace reg
