/*
 * Starts a program from a complete command line, blocks until it ends and then pauses; the
 * program's exit code is not looked at.
 */
#include "process_runner.h"

#include "win_handles.h"

std::wstring QuotedProgram(const std::wstring& path)
{
    return L"\"" + path + L"\"";
}

bool RunAndWait(const std::wstring& commandLine, DWORD settleMs)
{
    // CreateProcessW may write into the command line buffer, so it gets a copy of its own.
    std::wstring line = commandLine;
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup,
                        &info))
        return false;
    win::UniqueHandle process(info.hProcess);
    CloseHandle(info.hThread);
    bool waited = WaitForSingleObject(process.get(), INFINITE) == WAIT_OBJECT_0;
    process.reset();
    Sleep(settleMs);
    return waited;
}
