// The engine object and its thread: construction of the tables, start and stop from the interface
// thread, and the run of the script on the engine thread.
#include "script_engine.h"

#include <objbase.h>

#include "com_apartment.h"

#include <cwchar>

#include "action_dispatch.h"
#include "debug_log.h"
#include "engine_host.h"
#include "engine_protocol.h"
#include "ini_cache.h"
#include "keywords.h"
#include "macro_expand.h"
#include "procedures.h"
#include "script_events.h"
#include "variables.h"
#include "window_sender.h"

namespace {

// Runs the script on a thread of its own and lets the interface thread start, stop and watch it.
// Start fills the variables, creates the thread and waits for its message queue; the thread then
// waits for the interface to be idle, runs the script, reports the end word to the window and
// closes itself to events. Stop sets quitRequested_ and posts WM_ENGINE_QUIT, which the waits and
// the steps of Run watch for. The flag postTarget_ decides whether events can be posted, and
// threadDone_ whether the end word can be read.
constexpr DWORD kIdleWaitMs = 10000;
constexpr DWORD kStopWaitMs = 3000;
constexpr DWORD kQueueReadyWaitMs = 5000;

// Holds a bare pointer for lookups from other threads; it does not keep the engine alive.
std::atomic<CScriptEngine*> g_engine{nullptr};

// The text is expanded twice, as every LOG argument is, but from the line as written: the
// first expansion must already mask secret values.
void DoLog(CScriptEngine& engine, const ActionCall& call)
{
    // The unexpanded text is preferred; the argument serves only when the call carries no raw
    // text.
    const std::wstring& written = call.raw.empty() ? call.argument : call.raw.front();
    engine.Log(engine.ExpandMacroForLog(written));
}

// The engine's own actions; the action families register theirs (RegisterActions).
void RegisterEngineActions()
{
    RegisterDefaultActionHandler(ACT_LOG, DoLog);
    RegisterDefaultActionHandler(ACT_REMOVEALLMESSAGE, DoRemoveAllMessage);
}

struct EndCode {
    const wchar_t* word;
    WPARAM code;
};

// END and END_CDEJECT have no row, so SendEnd reports them as SCRIPT_END_NORMAL.
const EndCode kEndCodes[] = {
    {L"REBOOT", SCRIPT_END_REBOOT},
    {L"REBOOT_RERUN", SCRIPT_END_REBOOT_RERUN},
    {L"REBOOT_RESUME", SCRIPT_END_REBOOT_RESUME},
};

}  // namespace

CScriptEngine* GetScriptEngine()
{
    return g_engine.load();
}

void SetScriptEngine(CScriptEngine* engine)
{
    g_engine.store(engine);
}

// Both events are manual-reset and start unset, so a signal given before the other thread waits is
// not lost.
CScriptEngine::CScriptEngine()
    : idleEvent_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      queueReady_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
      variables_(std::make_unique<KV4VARMACRO>()),
      iniCache_(std::make_unique<CIniCache>()),
      conditionTable_(std::make_unique<KeywordTable>(ConditionKeywords, 21, 32)),
      actionTable_(std::make_unique<KeywordTable>(ActionKeywords, 74, 128))
{
    // SetErrorMode returns the old mode only by setting a new one, hence the first call with 0;
    // the second restores the old flags with one added. The mode belongs to the whole process, so
    // the destructor puts it back.
    previousErrorMode_ = SetErrorMode(0);
    SetErrorMode(previousErrorMode_ | SEM_FAILCRITICALERRORS);
    iniCache_->Clear();
    RegisterEngineActions();
    SetScriptEngine(this);
}

CScriptEngine::~CScriptEngine()
{
    // The thread must be gone first, because it uses the variables and tables that are destroyed
    // with this object.
    if (thread_)
        Stop();
    SetErrorMode(previousErrorMode_);
    EngineHost& host = EngineHostSlot::Get();
    host.ReleaseProductInfo(*this);
    // After a forced end the variable lock may belong to the dead thread: the work folders are
    // then kept, as after an emergency reboot.
    const bool keepFolders = forcedEnd_ || variables_->GetUInt(L"EMERGENCYREBOOT") != 0;
    for (const std::wstring* folder : {&appDownloadFolder, &xmlDownloadFolder, &appXmlDownloadFolder}) {
        if (!folder->empty() && !keepFolders)
            host.DeleteFolder(*folder);
    }
    CScriptEngine* self = this;
    // Clears the global pointer only if it still names this engine. A failed exchange writes the
    // value it found into its first argument, hence the local copy.
    g_engine.compare_exchange_strong(self, nullptr);
}

bool CScriptEngine::Start(const std::wstring& iniPath, HWND mainWindow, HINSTANCE instance,
                          const std::wstring& rerunPath)
{
    // A thread that has ended by itself still holds its handle, so Stop must be called before
    // another Start.
    if (thread_)
        return false;
    iniPath_ = iniPath;
    mainWindow_ = mainWindow;
    instance_ = instance;
    EngineHostSlot::Get().InitVariables(*this);
    rerunPath_ = rerunPath;
    quitRequested_ = false;
    threadDone_ = false;
    // Created suspended so that thread_ and postTarget_ are set before the thread runs; otherwise
    // a very short run could clear postTarget_ and have the id written over it.
    thread_.reset(CreateThread(nullptr, 0, ScriptThreadProc, this, CREATE_SUSPENDED, &threadId_));
    if (!thread_) {
        KVDebugLog(L"CScriptEngine::Start: CreateThread failed:%lu", GetLastError());
        return false;
    }
    postTarget_ = threadId_;
    ResumeThread(thread_.get());
    // Events may be posted as soon as Start returns: wait until the thread has its queue.
    HANDLE waits[2] = {queueReady_.get(), thread_.get()};
    WaitForMultipleObjects(2, waits, FALSE, kQueueReadyWaitMs);
    return true;
}

bool CScriptEngine::Stop()
{
    if (!thread_)
        return true;
    if (WaitForSingleObject(thread_.get(), 0) == WAIT_TIMEOUT) {
        // The flag is set before the message is posted, so a wait woken by the message finds the
        // request already made.
        quitRequested_ = true;
        PostThreadMessageW(threadId_, WM_ENGINE_QUIT, 0, 0);
        if (WaitForSingleObject(thread_.get(), kStopWaitMs) != WAIT_OBJECT_0) {
            WriteDebugLog(L"Thread is terminated");
            // The thread gets no chance to unwind: its locks stay held and the end of ThreadMain
            // is skipped, so EndWord stays empty.
            TerminateThread(thread_.get(), 0);
            forcedEnd_ = true;
        }
    }
    // ThreadMain clears this itself on a normal end; after a forced end this line is what stops
    // further posts.
    postTarget_ = 0;
    thread_.reset();
    threadId_ = 0;
    return true;
}

bool CScriptEngine::ThreadRunning() const
{
    return thread_ && WaitForSingleObject(thread_.get(), 0) == WAIT_TIMEOUT;
}

bool CScriptEngine::WaitForThreadEnd(DWORD milliseconds) const
{
    return !thread_ || WaitForSingleObject(thread_.get(), milliseconds) == WAIT_OBJECT_0;
}

void CScriptEngine::NotifyInterfaceIdle()
{
    SetEvent(idleEvent_.get());
}

namespace {

bool ExpandOrLog(const MacroExpander& expander, const std::wstring& text, std::wstring& out)
{
    const DWORD code = expander.Expand(text, out);
    if (code != 0)
        KVDebugLog(L"MacroExpand failed:%08x:%ls", static_cast<unsigned>(code), text.c_str());
    return code == 0;
}

}  // namespace

bool CScriptEngine::ExpandMacro(const std::wstring& text, std::wstring& out) const
{
    return ExpandOrLog(MacroExpander(*variables_, *iniCache_), text, out);
}

std::wstring CScriptEngine::ExpandMacro(const std::wstring& text) const
{
    std::wstring out;
    ExpandMacro(text, out);
    return out;
}

TextExpansion CScriptEngine::Expansion() const
{
    // The returned function holds this engine's pointer and must not outlive it.
    return [this](const std::wstring& text) { return ExpandMacro(text); };
}

std::wstring CScriptEngine::ExpandMacroForLog(const std::wstring& text) const
{
    std::wstring out;
    ExpandOrLog(MacroExpander(*variables_, *iniCache_, true), text, out);
    return out;
}

void CScriptEngine::Log(const std::wstring& text) const
{
    WriteDebugLog(ExpandMacroForLog(text).c_str());
}

std::wstring CScriptEngine::EndWord() const
{
    // threadDone_ is set after the last write to endWord_, so testing it first avoids reading the
    // string while the engine thread assigns it.
    return threadDone_ ? endWord_ : std::wstring();
}

DWORD CScriptEngine::WaitQuittable(HANDLE handle, DWORD milliseconds)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        // The window value -1 selects messages posted to the thread itself, and the range of one
        // message leaves script events in the queue.
        if (PeekMessageW(&msg, reinterpret_cast<HWND>(-1), WM_ENGINE_QUIT, WM_ENGINE_QUIT, PM_REMOVE))
            quitRequested_ = true;
        if (quitRequested_)
            return WAIT_ABANDONED;
        DWORD remaining = INFINITE;
        if (milliseconds != INFINITE) {
            // Unsigned subtraction survives the tick counter's wrap: from 0xFFFFFFF0 to 0x10 gives
            // 32 ms.
            const DWORD elapsed = GetTickCount() - start;
            remaining = elapsed >= milliseconds ? 0 : milliseconds - elapsed;
        }
        const DWORD count = handle ? 1 : 0;
        // A newly posted message also ends this wait; if it is no quit request, the loop goes
        // round with the time that remains. With a null handle the count is 0 and WAIT_OBJECT_0
        // then means a message, which is why the next test checks the handle too.
        const DWORD outcome = MsgWaitForMultipleObjects(count, &handle, FALSE, remaining, QS_POSTMESSAGE);
        if (handle && outcome == WAIT_OBJECT_0)
            return WAIT_OBJECT_0;
        if (outcome == WAIT_TIMEOUT)
            return WAIT_TIMEOUT;
        if (outcome == WAIT_FAILED) {
            KVDebugLog(L"CScriptEngine::WaitQuittable: MsgWaitForMultipleObjects failed:%lu", GetLastError());
            return WAIT_TIMEOUT;
        }
    }
}

DWORD WINAPI CScriptEngine::ScriptThreadProc(void* parameter)
{
    static_cast<CScriptEngine*>(parameter)->ThreadMain();
    return 0;
}

void CScriptEngine::ThreadMain()
{
    MSG msg;
    PeekMessageW(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE);  // creates the thread's queue
    // Must follow the peek: PostThreadMessageW fails for a thread that has no queue, and Start
    // returns on this event.
    SetEvent(queueReady_.get());
    {
        const com::Apartment apartment;
        Run();
    }
    // Cleared before the purge, so that later posts are refused instead of leaving strings in a
    // queue nobody empties.
    postTarget_ = 0;
    PurgeScriptEvents();  // events that nobody will read any more
    threadDone_ = true;
}

// The rerun file may have been changed since it was saved: what the host does not recognise as
// saved by this launcher stays out, with a line in the log.
void CScriptEngine::LoadRerunFile(std::wstring& startProcedure)
{
    EngineHost& host = EngineHostSlot::Get();
    const auto saved = [&host](const std::wstring& name, const std::wstring& value) {
        return host.AcceptRerunVariable(name, value);
    };
    std::vector<std::wstring> rejected;
    if (variables_->LoadSection(rerunPath_, L"VARIABLE", saved, &rejected)) {
        host.SetScreenVariables(*this);
    } else {
        KVDebugLog(L"Rerun file %ls has no VARIABLE section; the variables of this start are kept.",
                   rerunPath_.c_str());
    }
    for (const std::wstring& name : rejected)
        KVDebugLog(L"Rerun variable %ls was not saved by this launcher and is ignored.", name.c_str());
    // Set after the load, so a value from the rerun file cannot replace it.
    variables_->SetInt(L"REBOOT_RUN", 1);
    startProcedure = iniCache_->GetString(rerunPath_, L"BEGIN", L"RERUN");
    if (!host.AcceptRerunStart(startProcedure)) {
        KVDebugLog(L"Rerun procedure %ls was not saved by this launcher; the script starts at its beginning.",
                   startProcedure.c_str());
        // Only the starting point is dropped; the accepted variables and REBOOT_RUN stay in force.
        startProcedure.clear();
    }
}

void CScriptEngine::Run()
{
    // A time-out is not an error: the script runs anyway after 10000 ms. A quit request is caught
    // by the next test, and then the window hears of neither start nor end.
    WaitQuittable(idleEvent_.get(), kIdleWaitMs);
    if (QuitRequested())
        return;
    SendToWindow(*this, WM_SCRIPT_ENGINESTARTED);
    std::wstring startProcedure;
    if (!rerunPath_.empty())
        LoadRerunFile(startProcedure);
    const std::wstring mainSection = iniCache_->GetString(iniPath_, L"KELVOR", L"SCRIPT");
    endWord_ = RunMainScript(*this, mainSection, iniPath_, startProcedure);
    SendEnd(endWord_);
}

void CScriptEngine::SendEnd(const std::wstring& endWord)
{
    // Once Stop has asked the thread to end, the interface thread is waiting for it and the
    // window may be gone: nothing more is sent.
    if (!mainWindow_ || QuitRequested())
        return;
    WPARAM code = SCRIPT_END_NORMAL;
    // Case is ignored: reboot gives SCRIPT_END_REBOOT, while an unlisted word keeps
    // SCRIPT_END_NORMAL.
    for (const EndCode& row : kEndCodes)
        if (_wcsicmp(row.word, endWord.c_str()) == 0)
            code = row.code;
    // Set before the send, so the window can already read EjectAtEnd while it handles
    // WM_SCRIPT_END.
    if (_wcsicmp(endWord.c_str(), L"END_CDEJECT") == 0)
        InterlockedExchange(&ejectAtEnd_, 1);
    SendToWindow(*this, WM_SCRIPT_END, code);
}
