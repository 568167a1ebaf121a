// The stand-ins note what they were asked in a log beside themselves (UTF-8, one line per call),
// so tests see it: the medium programs in "<program>.log" (the arguments, " => " and the result).
#pragma once
#include <windows.h>
#include <string>

namespace printsetup {

// The command line without the program's own name.
std::wstring ArgumentsOf(const wchar_t* commandLine);
void AppendCallLog(const std::wstring& arguments, DWORD result);
// Appends the line and CR LF to the file, as UTF-8.
void AppendUtf8Line(const std::wstring& path, const std::wstring& line);

}  // namespace printsetup
