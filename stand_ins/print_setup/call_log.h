// The medium programs' stand-ins note every run in "<program>.log" beside themselves (UTF-8, one
// line per run: the arguments, " => " and the result), so tests see what they were asked.
#pragma once
#include <windows.h>
#include <string>

namespace printsetup {

// The command line without the program's own name.
std::wstring ArgumentsOf(const wchar_t* commandLine);
void AppendCallLog(const std::wstring& arguments, DWORD result);

}  // namespace printsetup
