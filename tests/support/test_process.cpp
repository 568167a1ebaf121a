/*
 * Starts a program, keeps its process handle and id, and polls the desktop for windows that belong
 * to it. Start builds a command line and passes it to StartCommandLine, which must succeed before
 * the waits can report anything. The window waits share one enumeration callback that matches by
 * process id, and the destructor ends a process that is still running.
 */
#include "test_process.h"

namespace testsupport {
namespace {

// Carries the search through the LPARAM of EnumWindows. The accept pointer is borrowed from the
// caller, which is enough because EnumWindows returns after its last callback.
struct WindowSearch {
    DWORD processId;
    const std::function<bool(HWND)>* accept;
    HWND found;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM context)
{
    auto* search = reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    // The caller's test runs last, so it sees just visible windows of this process. TRUE goes on
    // to the next window, FALSE ends the enumeration.
    if (owner != search->processId || !IsWindowVisible(window) || !(*search->accept)(window))
        return TRUE;
    search->found = window;
    return FALSE;
}

}  // namespace

TestProcess::~TestProcess()
{
    // A timeout of 0 asks whether the process still runs without waiting.
    if (process_ && WaitForSingleObject(process_.get(), 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.get(), 99);
        // TerminateProcess returns before the process is gone, so its end is awaited for up to 5
        // seconds.
        WaitForSingleObject(process_.get(), 5000);
    }
}

bool TestProcess::Start(const std::wstring& exePath, const std::wstring& arguments, const std::wstring& directory)
{
    std::wstring commandLine = L"\"" + exePath + L"\"";
    if (!arguments.empty())
        commandLine += L" " + arguments;
    return StartCommandLine(commandLine, directory);
}

bool TestProcess::StartCommandLine(const std::wstring& commandLine, const std::wstring& directory)
{
    // CreateProcessW may change the command line in place, so it works on a copy.
    std::wstring line = commandLine;
    STARTUPINFOW startup{sizeof startup};
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &info))
        return false;
    CloseHandle(info.hThread);
    process_.reset(info.hProcess);
    // While the process handle stays open Windows does not reuse this id, so windows can be
    // matched by it.
    id_ = info.dwProcessId;
    return true;
}

bool TestProcess::WaitForExit(DWORD milliseconds)
{
    return process_ && WaitForSingleObject(process_.get(), milliseconds) == WAIT_OBJECT_0;
}

DWORD TestProcess::ExitCode() const
{
    // This value also comes back when no process was started.
    DWORD code = STILL_ACTIVE;
    if (process_)
        GetExitCodeProcess(process_.get(), &code);
    return code;
}

HWND TestProcess::WaitForWindow(const std::function<bool(HWND)>& accept, DWORD milliseconds) const
{
    const DWORD start = GetTickCount();
    for (;;) {
        WindowSearch search{id_, &accept, nullptr};
        EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
        if (search.found)
            return search.found;
        // The unsigned difference stays right when the tick count wraps. The checks follow the
        // search, so even a limit of 0 gives one look.
        if (GetTickCount() - start > milliseconds || !process_ || WaitForSingleObject(process_.get(), 0) == WAIT_OBJECT_0)
            return nullptr;
        Sleep(20);
    }
}

HWND TestProcess::WaitForDialog(int controlId, DWORD milliseconds) const
{
    return WaitForWindow([controlId](HWND window) { return GetDlgItem(window, controlId) != nullptr; }, milliseconds);
}

}  // namespace testsupport
