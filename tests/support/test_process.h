// A program started by a test: its exit and the top-level windows it shows. A process still
// running when the owner goes is ended, so a failed test never leaves one behind.
#pragma once
#include <windows.h>
#include <functional>
#include <string>

#include "win_handles.h"

namespace testsupport {

class TestProcess {
public:
    TestProcess() = default;
    ~TestProcess();
    TestProcess(const TestProcess&) = delete;
    TestProcess& operator=(const TestProcess&) = delete;

    // The program with its path quoted, then the arguments; in directory when one is given.
    bool Start(const std::wstring& exePath, const std::wstring& arguments, const std::wstring& directory = L"");
    // A whole command line, quoted by the caller.
    bool StartCommandLine(const std::wstring& commandLine, const std::wstring& directory = L"");
    bool WaitForExit(DWORD milliseconds);  // true when it ended in time
    DWORD ExitCode() const;                // STILL_ACTIVE while it runs
    DWORD id() const { return id_; }
    HANDLE handle() const { return process_.get(); }

    // A visible top-level window of this process that the test accepts; nullptr after the time
    // limit or once the process has ended.
    HWND WaitForWindow(const std::function<bool(HWND)>& accept, DWORD milliseconds) const;
    // "This process's dialog": a visible top-level window of the process with a control of that id.
    HWND WaitForDialog(int controlId, DWORD milliseconds) const;

private:
    win::UniqueHandle process_;
    DWORD id_ = 0;
};

}  // namespace testsupport
