// Starting a program and waiting for it to end.
#pragma once
#include <windows.h>
#include <string>

// Runs the command line (no inherited handles), waits for the program without limit, then
// pauses settleMs. True when the wait succeeded.
bool RunAndWait(const std::wstring& commandLine, DWORD settleMs);
// A program path as the first element of a command line: quoted, so a path with blanks
// cannot be read as another program followed by arguments.
std::wstring QuotedProgram(const std::wstring& path);
