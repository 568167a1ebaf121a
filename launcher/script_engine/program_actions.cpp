// OPEN, APPL, DLL and UNZIPINSTALL. Every wait for a started program also watches the engine's
// quit request, so stopping the launcher never hangs on an installer that does not end.
#include "program_actions.h"

#include <shellapi.h>

#include <array>
#include <utility>

#include "action_params.h"
#include "conditions.h"
#include "debug_log.h"
#include "download_records.h"
#include "engine_messages.h"
#include "exec_pipe.h"
#include "file_actions.h"
#include "keywords.h"
#include "script_engine.h"
#include "unzip_package.h"
#include "variable_actions.h"
#include "variables.h"
#include "win_handles.h"

namespace {

// ---------------------------------------------------------------- waiting for programs

enum class WaitEnd { Program, Cancel, Quit };

// Waits for the process or the cancel event (when there is one), watching for WM_ENGINE_QUIT.
WaitEnd WaitForProgram(CScriptEngine& engine, HANDLE process, HANDLE cancel)
{
    // The process sits at index 0, so if it ends at the same moment as the cancel is signalled,
    // the wait reports the program's end. Without a cancel event count is 1 and the second entry
    // is not waited on.
    HANDLE handles[2] = {process, cancel};
    const DWORD count = cancel ? 2 : 1;
    for (;;) {
        MSG msg;
        // This look comes before each wait because the wait wakes only for messages that arrive
        // after the queue was last examined. HWND -1 limits it to messages posted to the thread
        // itself, and PM_NOREMOVE leaves the quit message in the queue for the code that reads it
        // next.
        if (engine.QuitRequested() ||
            PeekMessageW(&msg, reinterpret_cast<HWND>(-1), WM_ENGINE_QUIT, WM_ENGINE_QUIT, PM_NOREMOVE))
            return WaitEnd::Quit;
        const DWORD outcome = MsgWaitForMultipleObjects(count, handles, FALSE, INFINITE, QS_POSTMESSAGE);
        if (outcome == WAIT_OBJECT_0)
            return WaitEnd::Program;
        // A posted message ends the wait with WAIT_OBJECT_0 + count. With count 1 that is the same
        // number as a signalled cancel event, so cancel has to be tested as well; otherwise a
        // stray message would look like a cancel. A message outcome falls through and the loop
        // checks for the quit again.
        if (cancel && outcome == WAIT_OBJECT_0 + 1)
            return WaitEnd::Cancel;
        // A failed wait would fail again at once, so it ends the loop as a quit does. The started
        // program is left running.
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
        // Termination is only requested here. EXITCODE takes the constant directly instead of
        // asking a process that may not be gone yet.
        TerminateProcess(process, kCancelledExitCode);
        SetExitCode(engine, static_cast<int>(kCancelledExitCode));
        return;
    }
    // On a quit the program keeps running and EXITCODE keeps its earlier value, which is 1 when
    // APPL or UNZIPINSTALL started it.
    if (end == WaitEnd::Quit) {
        KVDebugLog(L"The wait for a started program ended: the engine is stopping");
        return;
    }
    DWORD code = 0;
    if (!GetExitCodeProcess(process, &code)) {
        KVDebugLog(L"GetExitCodeProcess failed:%lu", GetLastError());
        return;
    }
    // Codes above the int range turn negative: 0xC0000005 is stored as -1073741819.
    SetExitCode(engine, static_cast<int>(code));
}

// On success process owns the new handle and closes it when it goes out of scope; on failure it is
// left as it was. The command line must not be empty, which both callers check first.
bool StartProgram(const std::wstring& commandLine, const std::wstring& directory, win::UniqueHandle& process)
{
    std::wstring line = commandLine;  // CreateProcessW may write into its command line
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    // Without this flag Windows ignores wShowWindow.
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION info = {};
    // With no separate program name, Windows takes the program from the first token of the command
    // line. A path with blanks therefore has to arrive quoted, as QuotedCommandLine builds it. An
    // empty directory becomes null, which lets the program inherit the launcher's current
    // directory.
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                        directory.empty() ? nullptr : directory.c_str(), &startup, &info))
        return false;
    // Closing the thread handle does not affect the running thread; only the process handle is
    // needed for waiting.
    CloseHandle(info.hThread);
    process.reset(info.hProcess);
    return true;
}

// SendMessageW returns after the window has handled the message, so a change to the window is done
// before the action takes its next step.
void SendToMainWindow(CScriptEngine& engine, UINT message, WPARAM wParam)
{
    if (engine.MainWindow())
        SendMessageW(engine.MainWindow(), message, wParam, 0);
}

// Builds a LET call out of an action's PARAMETER entry. The calling action's file goes along, so
// LET works against the same script file as the action itself.
void RunLetSection(CScriptEngine& engine, const ActionCall& call, const std::wstring& section)
{
    if (section.empty())
        return;
    ActionCall let;
    let.id = ACT_LET;
    let.key = L"LET";
    let.argument = section;
    let.file = call.file;
    DoLet(engine, let);
}

// An empty condition counts as false, so an action without a CANCEL or HIDE entry runs without
// that option.
bool IsCondition(CScriptEngine& engine, const ActionCall& call, const std::wstring& section)
{
    return !section.empty() && EvaluateCondition(section, engine, call.file);
}

// ---------------------------------------------------------------- OPEN

bool IsProgramMode(const std::wstring& parameters)
{
    // The 10 is the length of the switch. "-NOURALMSG /S" selects program mode, while "-nouralmsg"
    // does not, because the comparison is case-sensitive. The switch is not removed: the full
    // parameters are still passed on.
    return parameters.size() >= 10 && parameters.compare(0, 10, L"-NOURALMSG") == 0;
}

// The result may be INVALID_HANDLE_VALUE, which sends DoOpen to the shell instead. When OS is
// WinVista, a missing pipe is tried again up to three times, one second apart, so the fallback can
// start about three seconds late.
HANDLE OpenPipeWithRetries(CScriptEngine& engine, const std::wstring& path)
{
    HANDLE pipe = OpenExecPipe();
    if (pipe != INVALID_HANDLE_VALUE || engine.Variables().GetString(L"OS") != L"WinVista")
        return pipe;
    for (int retry = 0; retry < 3 && pipe == INVALID_HANDLE_VALUE; ++retry) {
        KVDebugLog(L"FileExecute Failed:%d:(%ls)", retry, path.c_str());
        GetActionSeams().sleep(1000);
        pipe = OpenExecPipe();
    }
    return pipe;
}

// Follows the ShellExecute convention that values above 32 mean success: 33 gives EXITCODE 0, and
// 2 (file not found) gives 1. Answers from the exec pipe are judged by the same rule outside
// program mode.
void JudgeShellResult(CScriptEngine& engine, DWORD_PTR result, const std::wstring& path)
{
    if (result > 32) {
        SetExitCode(engine, 0);
        return;
    }
    KVDebugLog(L"DoOpen '%ls' is can't open.", path.c_str());
    SetExitCode(engine, 1);
}

// Takes over the pipe and closes it as soon as the exchange is finished, before EXITCODE is set.
void OpenThroughPipe(CScriptEngine& engine, win::UniqueFile pipe, bool programMode, const std::wstring& path,
                     const std::wstring& parameters, const std::wstring& directory)
{
    ExecPipeRequest request;
    // If the texts cannot be put into the request, nothing is sent and the action ends with
    // EXITCODE 1. It does not fall back to the shell.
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
    // The same answer means two things. An answer of 5 becomes EXITCODE 5 in program mode, where
    // it is the program's own code, but 1 otherwise, where it is a shell error.
    if (programMode)
        SetExitCode(engine, static_cast<int>(answer));
    else
        JudgeShellResult(engine, answer, path);
}

// Program mode when no pipe could be opened. There is no cancel event here, so the wait ends with
// the program or with the engine's quit.
void OpenProgramThroughShell(CScriptEngine& engine, const std::wstring& path, const std::wstring& parameters,
                             const std::wstring& directory)
{
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    // The shell returns hProcess only when this flag is set, and the caller then has to close the
    // handle; the UniqueHandle below does that.
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.hwnd = engine.MainWindow();
    info.lpVerb = L"open";
    info.lpFile = path.c_str();
    info.lpParameters = parameters.c_str();
    info.lpDirectory = directory.empty() ? nullptr : directory.c_str();
    info.nShow = SW_SHOW;
    if (!ShellExecuteExW(&info))
        KVDebugLog(L"DoOpen: ShellExecuteExW(%ls) failed:%lu", path.c_str(), GetLastError());
    // The shell may open a file without starting a process, for instance by handing it to a
    // program that is already running. Then there is nothing to wait for.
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
// Maps the WAIT values that announce a second process to the class of the window it opens. The
// window is the only lead to that process, since the launcher did not start it.
const SecondProcess kSecondProcesses[] = {
    {L"IS5", L"InstallShield_Win"},
    {L"MSI", L"MsiHiddenWindow"},
};
// Both times are in milliseconds. The window is looked for at 0, 500, 1000 and so on up to 60000,
// which makes 121 looks with 120 sleeps between them.
constexpr DWORD kSecondWindowSearch = 60000;
constexpr DWORD kSecondWindowPoll = 500;

HWND FindSecondWindow(const wchar_t* windowClass)
{
    for (DWORD slept = 0;; slept += kSecondWindowPoll) {
        HWND window = FindWindowW(windowClass, nullptr);
        if (window)
            return window;
        if (slept >= kSecondWindowSearch)
            return nullptr;
        GetActionSeams().sleep(kSecondWindowPoll);
    }
}

// Some installer families hand over to a second process and end the first: follow that one.
void FollowSecondProcess(CScriptEngine& engine, const std::wstring& wait, HANDLE cancel)
{
    // Stays null for a WAIT value outside the table, including an empty one; the action is then
    // complete with the first program's exit code.
    const wchar_t* windowClass = nullptr;
    for (const SecondProcess& row : kSecondProcesses)
        if (_wcsicmp(wait.c_str(), row.wait) == 0)
            windowClass = row.windowClass;
    if (!windowClass)
        return;
    HWND window = FindSecondWindow(windowClass);
    // If no window turns up in time, EXITCODE stays at the first program's code.
    if (!window)
        return;
    KVDebugLog(L"Found 2nd EXE's Window");
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    // The handle must allow waiting, reading the exit code and, on a cancel, terminating the
    // process; full access covers all three.
    win::UniqueHandle process(OpenProcess(PROCESS_ALL_ACCESS, FALSE, processId));
    if (!process) {
        KVDebugLog(L"DoAppl: OpenProcess of the second program failed:%lu", GetLastError());
        return;
    }
    // The second program's result replaces the first one's in EXITCODE. The same cancel event is
    // watched, so a cancel still works after the handover.
    TakeWaitResult(engine, process.get(), WaitForProgram(engine, process.get(), cancel));
    KVDebugLog(L"End 2nd EXE");
}

// PATH holds the name of a variable, not a folder. If PATH is INSTDIR, that variable holds
// C:\Tools and FILE is setup.exe, the program is C:\Tools\setup.exe. When no folder comes out,
// FILE is used alone.
std::wstring ApplProgramPath(CScriptEngine& engine, const ParameterSection& keys)
{
    const std::wstring file = keys.Raw(L"FILE");
    const std::wstring variable = keys.Raw(L"PATH");
    std::wstring folder;
    if (!variable.empty())
        engine.Variables().Lookup(variable, folder);
    const std::wstring program = folder.empty() ? file : folder + L"\\" + file;
    return ResolveRegionFile(engine, program, {});
}

void RunAndWait(CScriptEngine& engine, const std::wstring& path, const std::wstring& commandLine,
                const std::wstring& directory, const std::wstring& wait, HANDLE cancel)
{
    win::UniqueHandle process;
    // An empty command line is QuotedCommandLine's refusal. In both failures EXITCODE keeps the 1
    // that DoAppl set beforehand.
    if (commandLine.empty() || !StartProgram(commandLine, directory, process)) {
        KVDebugLog(L"DoAppl '\"%ls\"' is can't open.", path.c_str());
        return;
    }
    // Sent once the program is running: 0 when a cancel event exists for this run, 1 when there is
    // none.
    SendToMainWindow(engine, WM_SCRIPT_PROGRESSPOS, cancel ? 0 : 1);
    // With NONE the program runs on by itself. Its handle is closed on return, EXITCODE stays 1,
    // and DoAppl restores a hidden window at once.
    if (_wcsicmp(wait.c_str(), L"NONE") == 0)
        return;
    const WaitEnd end = WaitForProgram(engine, process.get(), cancel);
    TakeWaitResult(engine, process.get(), end);
    process.reset();
    // After a cancel or a quit no second program is looked for, which also spares the search of up
    // to a minute.
    if (end == WaitEnd::Program)
        FollowSecondProcess(engine, wait, cancel);
}

// ---------------------------------------------------------------- DLL

struct SlotWord {
    const wchar_t* word;
    SlotType type;
};
const SlotWord kSlotWords[] = {
    {L"DWORD", SlotType::Dword},
    {L"LPDWORD", SlotType::DwordPointer},
    {L"LPSTR", SlotType::Text},
};

// Type words must match exactly, case included. None tells FillDllSlots that the word is not a
// type.
SlotType SlotTypeOf(const std::wstring& word)
{
    for (const SlotWord& row : kSlotWords)
        if (word == row.word)
            return row.type;
    return SlotType::None;
}

// The raw text is kept beside the expanded value because WriteBackSlots later reads the variable's
// name from it. Base 0 lets the script choose the notation: 16, 0x10 and 020 all give 16, and text
// that is no number gives 0.
void FillSlot(CScriptEngine& engine, DllSlot& slot, SlotType type, const std::wstring& raw)
{
    slot.type = type;
    slot.raw = raw;
    const std::wstring value = engine.ExpandMacro(raw);
    if (type != SlotType::Text) {
        slot.value = wcstoul(value.c_str(), nullptr, 0);
        return;
    }
    // A text that is too long is logged and cut, not refused. wcsncpy writes no terminator when
    // the source fills the count, so the last character is set by hand.
    if (value.size() >= _countof(slot.text))
        KVDebugLog(L"DoDLL ERROR.STR_PARM is too long.");
    wcsncpy(slot.text, value.c_str(), _countof(slot.text) - 1);
    slot.text[_countof(slot.text) - 1] = L'\0';
}

// The index is ignored. It only lets a pack of indices expand into the same number of DWORD_PTR
// parameters.
template <size_t>
using Arg = DWORD_PTR;

// An export's address as the function type it is called with.
template <typename Function>
Function AsFunction(FARPROC address)
{
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

// In 32-bit code a stdcall function removes its own arguments from the stack, so the function type
// must have exactly as many parameters as the export. A wrong count would leave the stack shifted
// after the call.
template <size_t... I>
DWORD CallStdcall(FARPROC function, const DWORD_PTR* arguments, std::index_sequence<I...>)
{
    using Function = DWORD(__stdcall*)(Arg<I>...);
    return AsFunction<Function>(function)(arguments[I]...);
}

template <size_t... I>
constexpr auto MakeStdcallTable(std::index_sequence<I...>)
{
    using Caller = DWORD (*)(FARPROC, const DWORD_PTR*);
    return std::array<Caller, sizeof...(I)>{
        {[](FARPROC f, const DWORD_PTR* a) { return CallStdcall(f, a, std::make_index_sequence<I + 1>()); }...}};
}

// Under cdecl the caller clears the stack, so an export that takes fewer arguments can be given
// all eight and ignores the rest. That is why no count is needed here.
DWORD CallCdecl(FARPROC function, const DWORD_PTR (&a)[kDllSlots])
{
    using Function = DWORD(__cdecl*)(DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR, DWORD_PTR,
                                     DWORD_PTR);
    return AsFunction<Function>(function)(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

// The calling convention that TYPE names; the result is 0 when no call is made.
DWORD CallDriverFileInstaller(FARPROC function, const std::wstring& type, const DWORD_PTR (&arguments)[kDllSlots],
                              size_t valueCount)
{
    // A missing TYPE means CDECL, and the names are compared without regard to case.
    if (type.empty() || _wcsicmp(type.c_str(), L"CDECL") == 0)
        return CallCdecl(function, arguments);
    if (_wcsicmp(type.c_str(), L"STDCALL") != 0) {
        KVDebugLog(L"Bad calling convension ");
        return 0;
    }
    static const auto table = MakeStdcallTable(std::make_index_sequence<kDllSlots>());
    // The values come as pairs of type word and value, so six values mean three arguments and
    // table[2]. With no pairs, or more than kDllSlots of them, STDCALL makes no call.
    const size_t count = valueCount / 2;
    if (count == 0 || count > kDllSlots)
        return 0;
    return table[count - 1](function, arguments);
}

// Hands results back to script variables. Only the two types passed by address are considered,
// since the export cannot change a DWORD passed by value.
void WriteBackSlots(CScriptEngine& engine, const DllSlot (&slots)[kDllSlots])
{
    for (const DllSlot& slot : slots) {
        if (slot.type != SlotType::DwordPointer && slot.type != SlotType::Text)
            continue;
        if (slot.raw.size() < 2 || slot.raw[0] != L'%')
            continue;
        // Drops the first and last character, so %COUNT% gives COUNT.
        const std::wstring name = slot.raw.substr(1, slot.raw.size() - 2);
        // Only variables that already exist are updated; none is created here.
        if (!engine.Variables().IsDefined(name))
            continue;
        // A number is written back even when it is 0, but an empty text leaves the variable as it
        // was.
        if (slot.type == SlotType::DwordPointer)
            engine.Variables().SetInt(name, static_cast<int>(slot.value));
        else if (slot.text[0] != L'\0')
            engine.Variables().SetString(name, slot.text);
    }
}

// ---------------------------------------------------------------- UNZIPINSTALL

std::wstring TextOf(const CountedString* text)
{
    return text && text->buffer ? std::wstring(text->buffer) : std::wstring();
}

// The restored list is used when REBOOT_RUN is not 0, even if a current list exists, and also when
// the current list is missing or empty. The result can still be null, which ExtractApplication
// checks.
DownloadList* ListToUnzip(CScriptEngine& engine)
{
    DownloadList* list = GetCurrentDownloadList(engine);
    if (engine.Variables().GetUInt(L"REBOOT_RUN") != 0 || !list || list->count == 0 || !list->items)
        list = RestoreDownloadList(engine);
    return list;
}

// The item at index must exist. The library is freed before the result is judged, so a failed
// extraction releases it too.
bool ExtractItem(DownloadList& list, DWORD index, std::wstring& folder)
{
    UnzipLibrary library;
    if (LoadUnzipLibrary(library) != 0)
        return false;
    const DWORD result = UnzipDownloadedItem(library, list, index);
    FreeUnzipLibrary(library);
    if (result != 0)
        return false;
    // The folder is read only after the extraction, from the item's own record. An empty folder or
    // one that FitsPath rejects counts as failure.
    folder = TextOf(list.items[index]->extractedFolder);
    return !folder.empty() && FitsPath(folder);
}

// Extracts the download of the application and gives the folder it unpacked to.
bool ExtractApplication(CScriptEngine& engine, const std::wstring& appId, std::wstring& folder)
{
    if (appId.empty())
        return false;
    DownloadList* list = ListToUnzip(engine);
    if (!list || !list->items)
        return false;
    for (DWORD i = 0; i < list->count; ++i) {
        const DownloadItem* item = list->items[i];
        if (!item)
            continue;
        const std::wstring name = TextOf(item->name);
        KVDebugLog(L"stAPID %ls", name.c_str());
        // The first item whose name matches exactly decides the result; if its extraction fails,
        // later items are not tried.
        if (name == appId)
            return ExtractItem(*list, i, folder);
    }
    return false;
}

}  // namespace

// The path C:\My App\setup.exe with the option /S gives "C:\My App\setup.exe" /S. An empty result
// means refusal: a quote inside the path would end the quoting early, and a line above
// kMaxCommandLineChars is not cut. With blankAlways a blank follows the path even without options.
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

// Pairs are consumed in order: DWORD, 5, LPSTR, %NAME% fills slots 0 and 1. Pairs beyond the last
// slot are ignored.
void FillDllSlots(CScriptEngine& engine, const std::vector<std::wstring>& values, DllSlot (&slots)[kDllSlots])
{
    size_t next = 0;
    for (DllSlot& slot : slots) {
        if (next >= values.size())
            return;
        const SlotType type = SlotTypeOf(values[next]);
        // An unknown word moves the walk on by one value but still uses up a slot: X, DWORD, 5
        // leaves slot 0 untouched and puts 5 into slot 1.
        if (type == SlotType::None) {
            ++next;
            continue;
        }
        if (next + 1 >= values.size())
            return;  // a type word without a value ends the walk
        FillSlot(engine, slot, type, values[next + 1]);
        next += 2;
    }
}

// For the two pointer types the result is an address inside the slot itself, so the slot must stay
// in place until the export has returned and its results are read.
DWORD_PTR DllSlotArgument(DllSlot& slot)
{
    switch (slot.type) {
    case SlotType::Dword:
        return slot.value;
    case SlotType::DwordPointer:
        return reinterpret_cast<DWORD_PTR>(&slot.value);
    case SlotType::Text:
        return reinterpret_cast<DWORD_PTR>(slot.text);
    default:
        return 0;
    }
}

void DoOpen(CScriptEngine& engine, const ActionCall& call)
{
    const ParameterSection keys(engine, call);
    // Expansion comes after the region file is resolved, so macros in the resolved name are
    // replaced too.
    const std::wstring path = engine.ExpandMacro(ResolveRegionFile(engine, keys.Raw(L"FILE"), keys.All(L"REGION")));
    const std::wstring parameters = keys.Expanded(L"OPTION");
    const std::wstring directory = keys.Expanded(L"CURRENTDIR");
    const bool programMode = IsProgramMode(parameters);
    win::UniqueFile pipe(OpenPipeWithRetries(engine, path));
    if (pipe) {
        OpenThroughPipe(engine, std::move(pipe), programMode, path, parameters, directory);
        return;
    }
    if (programMode) {
        OpenProgramThroughShell(engine, path, parameters, directory);
        return;
    }
    // This way gives no process handle, so EXITCODE only tells whether the shell accepted the
    // file; nothing is waited for.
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
    if (IsCondition(engine, call, keys.Raw(L"CANCEL"))) {
        // The event has a name so that another part of the system can open and signal it, and it
        // must exist before the program starts. It begins unsignalled and resets itself once a
        // wait has taken it. If it cannot be created, the program still runs, without a cancel.
        cancel.reset(CreateEventW(nullptr, FALSE, FALSE, kCancelEventName));
        if (!cancel)
            KVDebugLog(L"DoAppl: CreateEventW(%ls) failed:%lu", kCancelEventName, GetLastError());
    }
    const bool hide = engine.MainWindow() && IsCondition(engine, call, keys.Raw(L"HIDE"));
    if (hide) {
        SendToMainWindow(engine, WM_SCRIPT_SHOWWINDOW, 0);
        SendToMainWindow(engine, WM_SCRIPT_STARTPROGRESS, 1);
    }
    RunLetSection(engine, call, keys.Raw(L"PARAMETER"));
    // Set after LET has run and before the start, so 1 is what remains if the program cannot be
    // started or no exit code is obtained.
    SetExitCode(engine, 1);
    RunAndWait(engine, path, QuotedCommandLine(path, options, false), directory, wait, cancel.get());
    cancel.reset();
    // Undoes the hiding in reverse order: the progress stops first, then the window returns.
    if (hide) {
        SendToMainWindow(engine, WM_SCRIPT_STARTPROGRESS, 0);
        SendToMainWindow(engine, WM_SCRIPT_SHOWWINDOW, 1);
    }
}

void DoDLL(CScriptEngine& engine, const ActionCall& call)
{
    const ParameterSection keys(engine, call);
    const std::wstring path = ResolveRegionFile(engine, keys.Raw(L"FILE"), keys.All(L"REGION"));
    const std::wstring functionName = keys.Raw(L"FUNC");
    const std::vector<std::wstring> values = keys.All(L"PARAMETER");
    // The library stays loaded until this function returns, which keeps the export's address valid
    // during the call. Each early return from here on unloads it and leaves EXITCODE unchanged.
    win::UniqueModule library(LoadLibraryExW(path.c_str(), nullptr, 0));
    if (!library) {
        KVDebugLog(L"%ls is not found.", path.c_str());
        return;
    }
    const FARPROC function = GetProcAddress(library.get(), "DriverFileInstaller");
    if (!function) {
        KVDebugLog(L"%ls's address not found.", functionName.c_str());
        return;
    }
    if (values.size() % 2 != 0)
        return;
    DllSlot slots[kDllSlots];
    FillDllSlots(engine, values, slots);
    DWORD_PTR arguments[kDllSlots];
    // Some of these arguments point into slots, so the array has to outlive both the call and
    // WriteBackSlots.
    for (int i = 0; i < kDllSlots; ++i)
        arguments[i] = DllSlotArgument(slots[i]);
    const DWORD result = CallDriverFileInstaller(function, keys.Raw(L"TYPE"), arguments, values.size());
    SetExitCode(engine, static_cast<int>(result));
    WriteBackSlots(engine, slots);
}

void DoUnzipInstall(CScriptEngine& engine, const ActionCall& call)
{
    const ParameterSection keys(engine, call);
    const std::wstring appId = keys.Raw(L"APPID");
    const std::wstring file = keys.Raw(L"FILE");
    const std::wstring options = keys.Expanded(L"OPTION");
    const std::wstring directory = keys.Expanded(L"CURRENTDIR");
    const std::wstring pathVariable = keys.Raw(L"PATH");
    std::wstring folder;
    if (!ExtractApplication(engine, appId, folder)) {
        KVDebugLog(L"Failed to Unzip %ls", appId.c_str());
        return;
    }
    // Here PATH names a variable that receives the folder, the reverse of its use in APPL. It is
    // set before LET runs, so the LET section can already use it.
    if (!pathVariable.empty())
        engine.Variables().SetString(pathVariable, folder);
    RunLetSection(engine, call, keys.Raw(L"PARAMETER"));
    SetExitCode(engine, 1);
    const std::wstring commandLine = QuotedCommandLine(folder + L"\\" + file, options, true);
    win::UniqueHandle process;
    if (commandLine.empty() || !StartProgram(commandLine, directory, process))
        return;
    TakeWaitResult(engine, process.get(), WaitForProgram(engine, process.get(), nullptr));
}

void RegisterFileAndProgramActions()
{
    // An action added to this group needs a row here, or this function gives the dispatcher no
    // handler for it.
    const std::pair<int, ActionHandler> handlers[] = {
        {ACT_MKDIR, DoMkdir},
        {ACT_RMDIR, DoRmdir},
        {ACT_FILECOPY, DoFileCopy},
        {ACT_WRITEPPSTRING, DoWritePPString},
        {ACT_DELETE_FOLDER, static_cast<ActionHandler>(DoDeleteFolder)},
        {ACT_OPEN, DoOpen},
        {ACT_APPL, DoAppl},
        {ACT_DLL, DoDLL},
        {ACT_UNZIPINSTALL, DoUnzipInstall},
    };
    for (const auto& row : handlers)
        RegisterActionHandler(row.first, row.second);
}
