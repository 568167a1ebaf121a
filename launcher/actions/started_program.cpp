// Starting a program for an action and waiting for it. Every wait also watches the engine's quit
// request, so stopping the launcher never hangs on an installer that does not end.
#include "started_program.h"

#include "action_params.h"
#include "debug_log.h"
#include "engine_protocol.h"
#include "script_engine.h"

// Waits for the process or the cancel event (when there is one), watching for WM_ENGINE_QUIT.
WaitEnd WaitForProgram(CScriptEngine& engine, HANDLE process, HANDLE cancel)
{
    HANDLE handles[2] = {process, cancel};
    const DWORD count = cancel ? 2 : 1;
    for (;;) {
        MSG msg;
        if (engine.QuitRequested() ||
            PeekMessageW(&msg, reinterpret_cast<HWND>(-1), WM_ENGINE_QUIT, WM_ENGINE_QUIT, PM_NOREMOVE))
            return WaitEnd::Quit;
        const DWORD outcome = MsgWaitForMultipleObjects(count, handles, FALSE, INFINITE, QS_POSTMESSAGE);
        if (outcome == WAIT_OBJECT_0)
            return WaitEnd::Program;
        if (cancel && outcome == WAIT_OBJECT_0 + 1)
            return WaitEnd::Cancel;
        if (outcome == WAIT_FAILED) {
            KVDebugLog(L"WaitForProgram: MsgWaitForMultipleObjects failed:%lu", GetLastError());
            return WaitEnd::Quit;
        }
    }
}

// EXITCODE from a wait: the exit code, or 128 after ending the process on a cancel.
void TakeWaitResult(CScriptEngine& engine, HANDLE process, WaitEnd end)
{
    if (end == WaitEnd::Cancel) {
        TerminateProcess(process, kCancelledExitCode);
        SetExitCode(engine, static_cast<int>(kCancelledExitCode));
        return;
    }
    if (end == WaitEnd::Quit) {
        KVDebugLog(L"The wait for a started program ended: the engine is stopping");
        return;
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) {
        KVDebugLog(L"GetExitCodeProcess failed:%lu", GetLastError());
        return;
    }
    SetExitCode(engine, static_cast<int>(code));
}

bool StartProgram(const std::wstring& commandLine, const std::wstring& directory, win::UniqueHandle& process,
                  const std::wstring& application)
{
    std::wstring line = commandLine;  // CreateProcessW may write into its command line
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION info = {};
    if (!CreateProcessW(application.empty() ? nullptr : application.c_str(), &line[0], nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &info))
        return false;
    CloseHandle(info.hThread);
    process.reset(info.hProcess);
    return true;
}

std::wstring QuotedCommandLine(const std::wstring& path, const std::wstring& options, bool blankAlways)
{
    if (path.find(L'"') != std::wstring::npos)
        return std::wstring();
    std::wstring line = L"\"" + path + L"\"";
    if (blankAlways || !options.empty())
        line += L" " + options;
    if (line.size() > kMaxCommandLineChars)
        return std::wstring();
    return line;
}
