// Starting a program for an action, waiting for it and putting its outcome into EXITCODE.
#pragma once
#include <windows.h>
#include <string>

#include "win_handles.h"

class CScriptEngine;

constexpr DWORD kCancelledExitCode = 128;
// Command lines are bounded to 1023 characters; a longer one is refused, never cut.
constexpr size_t kMaxCommandLineChars = 1023;

// "path" in double quotes, then a blank and the options (the blank also without options when
// blankAlways); empty when the path holds a double quote or the line does not fit.
std::wstring QuotedCommandLine(const std::wstring& path, const std::wstring& options, bool blankAlways);

// CreateProcessW without inheritance, NORMAL_PRIORITY_CLASS, SW_SHOW; the thread handle is closed.
// application, when given, is the full path of the program file that starts (no search).
bool StartProgram(const std::wstring& commandLine, const std::wstring& directory, win::UniqueHandle& process,
                  const std::wstring& application = std::wstring());

enum class WaitEnd { Program, Cancel, Quit };
// Waits for the process or the cancel event (when there is one) without time limit, but ends
// when the engine is asked to quit.
WaitEnd WaitForProgram(CScriptEngine& engine, HANDLE process, HANDLE cancel);
// EXITCODE from a wait: the exit code, or 128 after ending the process on a cancel; unchanged on quit.
void TakeWaitResult(CScriptEngine& engine, HANDLE process, WaitEnd end);
