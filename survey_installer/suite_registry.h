// The suite registry store HKLM\Software\Brivane\ZORVIK: install date, installation identifier,
// auto-send answer, unsupported system version and language values. Both views means the
// 32-bit view and then, under WOW64 only, the 64-bit view. Registry failures are ignored.
#pragma once
#include <windows.h>
#include <string>

namespace suite {

inline constexpr wchar_t kStoreKey[] = L"Software\\Brivane\\ZORVIK";

bool IsRunningOnWow64();
REGSAM Explicit32View();  // KEY_WOW64_32KEY under WOW64, else 0
ULONGLONG CurrentUtcFileTime();

void WriteInstallDate();
bool ReadInstallDate();
// True for "{" + a UUID string + "}".
bool IsBraceGuid(const std::wstring& text);
std::wstring LoadValidGuid();
void WriteSuiteGuid(const std::wstring& kept);
bool ReadUnsupportVersion(DWORD& major, DWORD& minor);
void MirrorUnsupportVersion(DWORD major, DWORD minor);
void WriteDefaultUnsupportVersion();
ULONGLONG ReadAutoSendDate();
void WriteAutoSendDate(ULONGLONG date);
DWORD ReadDwordValue(HKEY root, const wchar_t* key, const wchar_t* value);
bool WriteDwordValue(HKEY root, const wchar_t* key, const wchar_t* value, DWORD data);
void WriteMachineDword(const wchar_t* key, const wchar_t* value, DWORD data);
LONG ReadMachineDword(const wchar_t* key, const wchar_t* value, DWORD& data);
void WriteAutoSendChoice(DWORD answer);

}  // namespace suite
