// The ANSI log that each download thread writes beside its file ("<folder>\<name>.log"): one line
// per event, flushed at once. It never holds a login.
#pragma once
#include <windows.h>

#include <string>

// Opens (creates or empties) the log of the current download thread; lines are dropped when the
// file cannot be opened.
void OpenDownloadLog(const std::wstring& path);
void CloseDownloadLog();
void WriteDownloadLog(const wchar_t* text);
// One value formatted into the text (%08x, %d and the like; %ls for a wide text).
void WriteDownloadLog(const wchar_t* format, DWORD value);
