// The launcher's debug log: one UTF-16 file in the temporary folder, or message boxes,
// as section LOG of the launcher INI asks. Any thread may log.
#pragma once
#include <windows.h>
#include <string>

// The launcher INI whose LOG section configures the log (set by the shell first).
void SetLauncherIniPath(const wchar_t* path);
std::wstring GetLauncherIniPath();

void InitDebugLog();
// Renames a fresh unique "KV4xxxx.tmp" of the temporary folder to ".LOG"; empty on failure.
std::wstring CreateLogFileName();
// The log file of this run; empty when none.
std::wstring GetDebugLogPath();

void WriteDebugLog(const wchar_t* text);
// Writes text unchanged.
void KVDebugLog(const wchar_t* text);
// Formats with the run time's wide formatting (write %ls for wide texts) into 4096 characters;
// a line that cannot be formatted is logged as "KVDebugLog:String copy failed.".
void KVDebugLogFormat(const wchar_t* format, ...);
template <typename... Args>
void KVDebugLog(const wchar_t* format, Args... args)
{
    KVDebugLogFormat(format, args...);
}
void LogDeviceGuid(const GUID& guid);
