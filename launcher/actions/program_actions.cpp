// OPEN and APPL.
#include "program_actions.h"

#include <shellapi.h>

#include <utility>

#include "action_params.h"
#include "conditions.h"
#include "debug_log.h"
#include "downloaded_code.h"
#include "exec_pipe.h"
#include "keywords.h"
#include "language_variables.h"
#include "machine_table.h"
#include "script_engine.h"
#include "started_program.h"
#include "variable_actions.h"
#include "variables.h"
#include "window_sender.h"
#include "engine_protocol.h"
#include "win_handles.h"

namespace {

// An empty section name counts as false without any evaluation, so an APPL section that has no
// CANCEL or HIDE value simply goes without that feature.
bool IsCondition(CScriptEngine& engine, const ActionCall& call, const std::wstring& section)
{
    return !section.empty() && EvaluateCondition(section, engine, call.file);
}

// ---------------------------------------------------------------- OPEN

bool IsProgramMode(const std::wstring& parameters)
{
    // Only the first ten characters count, and their case matters: "-NOURALMSG /s" is program
    // mode, "/s -NOURALMSG" is not. The marker is not cut off; it is passed on with the other
    // parameters.
    return parameters.size() >= 10 && parameters.compare(0, 10, L"-NOURALMSG") == 0;
}

// Where OS is WinVista a failed open is tried three more times, each after a second's sleep, so a
// missing pipe costs about three seconds there and nothing elsewhere. INVALID_HANDLE_VALUE as the
// result sends DoOpen on to the shell.
HANDLE OpenPipeWithRetries(CScriptEngine& engine, const std::wstring& path)
{
    HANDLE pipe = OpenExecPipe();
    if (pipe != INVALID_HANDLE_VALUE || engine.Variables().GetString(L"OS") != L"WinVista")
        return pipe;
    for (int retry = 0; retry < 3 && pipe == INVALID_HANDLE_VALUE; ++retry) {
        KVDebugLog(L"FileExecute Failed:%d:(%ls)", retry, path.c_str());
        Machine().sleep(1000);
        pipe = OpenExecPipe();
    }
    return pipe;
}

void JudgeShellResult(CScriptEngine& engine, DWORD_PTR result, const std::wstring& path)
{
    // ShellExecute reports success with a value above 32, so 33 gives EXITCODE 0 while 32 and
    // below give 1.
    if (result > 32) {
        SetExitCode(engine, 0);
        return;
    }
    KVDebugLog(L"DoOpen '%ls' is can't open.", path.c_str());
    SetExitCode(engine, 1);
}

// Takes ownership of the pipe and closes it on each path before EXITCODE is set. A request that
// cannot be filled is never sent.
void OpenThroughPipe(CScriptEngine& engine, win::UniqueFile pipe, bool programMode, const std::wstring& path,
                     const std::wstring& parameters, const std::wstring& directory)
{
    ExecPipeRequest request;
    if (!FillExecPipeRequest(request, engine.MainWindow(), path, parameters, directory)) {
        pipe.reset();
        KVDebugLog(L"DoOpen Error while copying strings.");
        SetExitCode(engine, 1);
        return;
    }
    DWORD answer = 0;
    const bool exchanged = ExchangeExecPipeRequest(pipe.get(), request, answer);
    pipe.reset();
    if (!exchanged) {
        // No answer is no success, in either mode.
        KVDebugLog(L"DoOpen '%ls' is can't open.", path.c_str());
        SetExitCode(engine, 1);
        return;
    }
    // The mode decides what the answer means. In program mode it goes into EXITCODE unchanged,
    // otherwise it is judged as a shell result: an answer of 5 gives EXITCODE 5 in the first case
    // and 1 in the second.
    if (programMode)
        SetExitCode(engine, static_cast<int>(answer));
    else
        JudgeShellResult(engine, answer, path);
}

void OpenProgramThroughShell(CScriptEngine& engine, const std::wstring& path, const std::wstring& parameters,
                             const std::wstring& directory, HeldFile& held)
{
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    // Without this flag the shell returns no process handle and there would be nothing to wait
    // for. With it the handle belongs to the caller, which is why it goes into a UniqueHandle
    // below.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = engine.MainWindow();
    info.lpVerb = L"open";
    info.lpFile = path.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = directory.empty() ? nullptr : directory.c_str();
    info.nShow = SW_SHOW;
    if (!ShellExecuteExW(&info))
        KVDebugLog(L"DoOpen: ShellExecuteExW(%ls) failed:%lu", path.c_str(), GetLastError());
    // The shell call is over, so the hold on the file ends here and does not last through the wait
    // for the program.
    held.reset();
    if (!info.hProcess) {
        SetExitCode(engine, 0);
        return;
    }
    win::UniqueHandle process(info.hProcess);
    TakeWaitResult(engine, process.get(), WaitForProgram(engine, process.get(), nullptr));
}

// ---------------------------------------------------------------- APPL

struct SecondProcess {
    const wchar_t* wait;
    const wchar_t* windowClass;
};
// Pairs a WAIT value, compared without regard to case, with the window class by which the second
// process is found. A WAIT value that is not in this table ends the action with the first program.
const SecondProcess kSecondProcesses[] = {
    {L"IS5", L"InstallShield_Win"},
    {L"MSI", L"MsiHiddenWindow"},
};
// Both values are milliseconds. Only the sleeps are counted, so the search looks at 0, 500, 1000
// and so on up to 60000: 121 looks with 120 sleeps between them.
constexpr DWORD kSecondWindowSearch = 60000;
constexpr DWORD kSecondWindowPoll = 500;

// Looks before it checks the limit, so a window that appears during the last sleep is still found.
// The cancel event is not watched while this search runs.
HWND FindSecondWindow(const wchar_t* windowClass)
{
    for (DWORD slept = 0;; slept += kSecondWindowPoll) {
        HWND window = FindWindowW(windowClass, nullptr);
        if (window)
            return window;
        if (slept >= kSecondWindowSearch)
            return nullptr;
        Machine().sleep(kSecondWindowPoll);
    }
}

// Some installer families hand over to a second process and end the first: follow that one.
void FollowSecondProcess(CScriptEngine& engine, const std::wstring& wait, HANDLE cancel)
{
    const wchar_t* windowClass = nullptr;
    for (const SecondProcess& row : kSecondProcesses)
        if (_wcsicmp(wait.c_str(), row.wait) == 0)
            windowClass = row.windowClass;
    if (!windowClass)
        return;
    // If no window turns up, the result already taken from the first program stands.
    HWND window = FindSecondWindow(windowClass);
    if (!window)
        return;
    KVDebugLog(L"Found 2nd EXE's Window");
    DWORD processId = 0;
    // The window is only the way to the process: its owner's id gives the handle that is waited
    // on, so the wait ends with that process and not with the window.
    GetWindowThreadProcessId(window, &processId);
    win::UniqueHandle process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId));
    if (!process) {
        KVDebugLog(L"DoAppl: OpenProcess of the second program failed:%lu", GetLastError());
        return;
    }
    TakeWaitResult(engine, process.get(), WaitForProgram(engine, process.get(), cancel));
    KVDebugLog(L"End 2nd EXE");
}

std::wstring ApplProgramPath(CScriptEngine& engine, const ParameterSection& keys)
{
    const std::wstring file = keys.Raw(L"FILE");
    const std::wstring variable = keys.Raw(L"PATH");
    std::wstring folder;
    // PATH holds the name of a variable, not a folder. If PATH is TARGET, TARGET holds C:\Temp and
    // FILE is setup.exe, the program is C:\Temp\setup.exe; with an empty folder FILE is used
    // alone.
    if (!variable.empty())
        engine.Variables().Lookup(variable, folder);
    const std::wstring program = folder.empty() ? file : folder + L"\\" + file;
    return ResolveRegionFile(engine, keys.File(), program, {});
}

void RunAndWait(CScriptEngine& engine, const std::wstring& path, const std::wstring& commandLine,
                const std::wstring& directory, const std::wstring& wait, HANDLE cancel)
{
    StartPlan plan = PlanStart(engine, L"APPL", path, L"", L".exe");
    if (!plan.allowed)
        return;
    win::UniqueHandle process;
    // The path from the plan is handed over only when the plan was checked; otherwise StartProgram
    // gets an empty one and has just the command line to go by.
    if (commandLine.empty() || !StartProgram(commandLine, directory, process, plan.checked ? plan.path : L"")) {
        KVDebugLog(L"DoAppl '\"%ls\"' is can't open.", path.c_str());
        return;
    }
    // The program has been started, so its file need not be held during the wait.
    plan.held.reset();
    // The message carries 0 when there is a cancel event and 1 when the run cannot be cancelled.
    SendToWindow(engine, WM_SCRIPT_PROGRESSPOS, cancel ? 0 : 1);
    // NONE returns while the program is still running; leaving the function closes the handle but
    // does not end the process.
    if (_wcsicmp(wait.c_str(), L"NONE") == 0)
        return;
    const WaitEnd end = WaitForProgram(engine, process.get(), cancel);
    TakeWaitResult(engine, process.get(), end);
    process.reset();
    // Only a wait that ended with WaitEnd::Program leads on to a second process; after any other
    // end nothing more is followed.
    if (end == WaitEnd::Program)
        FollowSecondProcess(engine, wait, cancel);
}

}  // namespace

void DoOpen(CScriptEngine& engine, const ActionCall& call)
{
    const ParameterSection keys(engine, call);
    const std::wstring named =
        engine.ExpandMacro(keys.RegionFile(L"FILE"));
    const std::wstring parameters = keys.Expanded(L"OPTION");
    const std::wstring directory = keys.Expanded(L"CURRENTDIR");
    const bool programMode = IsProgramMode(parameters);
    // A downloaded file is held from its check until the shell or the pipe's server has it.
    StartPlan plan = PlanStart(engine, L"OPEN", named, directory, nullptr);
    if (!plan.allowed) {
        SetExitCode(engine, 1);
        return;
    }
    // A reference into the plan, so the plan has to stay alive for as long as the path is used.
    const std::wstring& path = plan.path;
    // The pipe comes first. Without it, program mode starts the file through the shell and waits
    // for it, while the plain mode only judges whether the shell could open it.
    win::UniqueFile pipe(OpenPipeWithRetries(engine, path));
    if (pipe) {
        OpenThroughPipe(engine, std::move(pipe), programMode, path, parameters, directory);
        return;
    }
    if (programMode) {
        OpenProgramThroughShell(engine, path, parameters, directory, plan.held);
        return;
    }
    const HINSTANCE result = ShellExecuteW(GetDesktopWindow(), L"open", path.c_str(), parameters.c_str(),
                                           directory.empty() ? nullptr : directory.c_str(), SW_SHOW);
    JudgeShellResult(engine, reinterpret_cast<DWORD_PTR>(result), path);
}

void DoAppl(CScriptEngine& engine, const ActionCall& call)
{
    const ParameterSection keys(engine, call);
    const std::wstring path = ApplProgramPath(engine, keys);
    const std::wstring options = keys.Expanded(L"OPTION");
    const std::wstring directory = keys.Expanded(L"CURRENTDIR");
    const std::wstring wait = keys.Raw(L"WAIT");
    win::UniqueHandle cancel;
    // The named event is created before the program starts, so it exists for the whole wait. If it
    // cannot be created the run goes on as one that cannot be cancelled.
    if (IsCondition(engine, call, keys.Raw(L"CANCEL"))) {
        cancel.reset(CreateEventW(nullptr, FALSE, FALSE, kCancelEventName));
        if (!cancel)
            KVDebugLog(L"DoAppl: CreateEventW(%ls) failed:%lu", kCancelEventName, GetLastError());
    }
    const bool hide = engine.MainWindow() && IsCondition(engine, call, keys.Raw(L"HIDE"));
    if (hide) {
        SendToWindow(engine, WM_SCRIPT_SHOWWINDOW, 0);
        SendToWindow(engine, WM_SCRIPT_STARTPROGRESS, 1);
    }
    // Runs after the path, options and directory were read, so variables it sets no longer change
    // this command line.
    RunLetSection(engine, call, keys.Raw(L"PARAMETER"));
    // Failure is the starting value: when RunAndWait returns before it has a wait result, EXITCODE
    // is not left over from an earlier action.
    SetExitCode(engine, 1);
    RunAndWait(engine, path, QuotedCommandLine(path, options, false), directory, wait, cancel.get());
    cancel.reset();
    // The same flag guards both halves, so the window is shown again only if it was hidden here,
    // with the two messages undone in reverse order.
    if (hide) {
        SendToWindow(engine, WM_SCRIPT_STARTPROGRESS, 0);
        SendToWindow(engine, WM_SCRIPT_SHOWWINDOW, 1);
    }
}
