// Runs programs of the host (the Unix side under Wine) from a test: the loopback web fixture and
// the tools that make certificates and signed packages. Wine starts such programs without giving
// the caller a process handle, so a run is followed through the files it writes.
#pragma once
#include <windows.h>
#include <string>

namespace testsupport {

// The host's path of a Windows path (empty when Wine cannot map it).
std::wstring UnixPath(const std::wstring& windowsPath);
// A host path as a Windows path (through drive Z:).
std::wstring WindowsPathOfUnix(const std::wstring& unixPath);
// Quotes a text for the host shell.
std::wstring ShellQuote(const std::wstring& text);
// Starts "/bin/sh -c command" on the host; then waits until doneFile exists (at most ms).
bool RunHostCommand(const std::wstring& command, const std::wstring& doneFile, DWORD ms);

}  // namespace testsupport
