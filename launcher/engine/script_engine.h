// The launcher's one script interpreter: owns the variables, the INI cache and the keyword tables
// and runs the script on its own thread, talking to the main window by SendMessageW only.
#pragma once
#include <windows.h>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ini_tokenizer.h"
#include "win_handles.h"

class CIniCache;
class KV4VARMACRO;
class KeywordTable;
class CScriptEngine;

// What the engine needs from the start-up variables and the product documents, which live
// elsewhere. An empty member means that piece is not part of this program; the engine then
// leaves that step out, and IFEXISTFILE logs that it cannot resolve its file.
struct EngineHooks {
    // Fills the predefined variables; run by Start on the interface thread before the thread starts.
    std::function<void(CScriptEngine&)> initVariables;
    // Sets SCREENWIDTH and the other screen variables again after a resume replaced the store.
    std::function<void(CScriptEngine&)> setScreenVariables;
    // Resolves a FILE value of a script file and its REGION values to one path (language and
    // region rule).
    std::function<std::wstring(CScriptEngine&, const std::wstring& scriptFile, const std::wstring& file,
                               const std::vector<std::wstring>& regions)> resolveRegionFile;
    // Frees the product record of the disc-information document; run by the destructor.
    std::function<void(CScriptEngine&)> releaseProductInfo;
    // Deletes a download work folder with its contents; run by the destructor.
    std::function<void(const std::wstring& folder)> deleteFolder;
    // At a resume: whether a variable of the rerun file, and its starting procedure, are the ones
    // this launcher saved. Without them everything in the rerun file is taken.
    std::function<bool(const std::wstring& name, const std::wstring& value)> acceptRerunVariable;
    std::function<bool(const std::wstring& procedure)> acceptRerunStart;
};

class CScriptEngine {
public:
    CScriptEngine();  // publishes itself as the one engine (GetScriptEngine)
    ~CScriptEngine();
    CScriptEngine(const CScriptEngine&) = delete;
    CScriptEngine& operator=(const CScriptEngine&) = delete;

    // Interface thread. The rerun path is empty for an ordinary start. Returns once the engine
    // thread can take events; false when the thread could not be created.
    bool Start(const std::wstring& iniPath, HWND mainWindow, HINSTANCE instance,
               const std::wstring& rerunPath, EngineHooks hooks = {});
    // Interface thread: asks the thread to end (WM_ENGINE_QUIT), forces it after 3000 ms.
    bool Stop();
    // Waits until the engine thread has ended by itself (after WM_SCRIPT_END); false on time-out.
    bool WaitForThreadEnd(DWORD milliseconds) const;

    // Set by the interface thread once its message loop runs; the engine thread waits for it
    // (at most 10000 ms) before it runs the script.
    void NotifyInterfaceIdle();
    HANDLE InterfaceIdleEvent() const { return idleEvent_.get(); }

    // Any thread: posts WM_ENGINE_EVENT with heap copies of the name and the value (may be null).
    bool PostScriptEvent(const wchar_t* name, const wchar_t* value);
    bool PostScriptEvent(const std::wstring& name, const std::wstring& value);

    // Value expansion with this engine's variables and INI cache. An expansion that fails (the
    // result would pass kMaxExpansionChars, or memory runs out) logs "MacroExpand failed" and
    // gives the empty text; the second form then returns false, so a caller can leave its value
    // unset.
    std::wstring ExpandMacro(const std::wstring& text) const;
    bool ExpandMacro(const std::wstring& text, std::wstring& out) const;
    // ExpandMacro as a function object, for the token helpers of the script-file core.
    TextExpansion Expansion() const;
    // The same, with the values of secret variables (proxy password, DECRYPT results) masked:
    // for texts that go to the debug log.
    std::wstring ExpandMacroForLog(const std::wstring& text) const;
    // The LOG routine: expands the text (secrets masked) and writes it as one debug-log line.
    void Log(const std::wstring& text) const;

    KV4VARMACRO& Variables() { return *variables_; }
    CIniCache& IniCache() const { return *iniCache_; }
    const KeywordTable& ConditionTable() const { return *conditionTable_; }
    const KeywordTable& ActionTable() const { return *actionTable_; }
    const EngineHooks& Hooks() const { return hooks_; }

    const std::wstring& IniPath() const { return iniPath_; }
    HWND MainWindow() const { return mainWindow_; }
    HINSTANCE Instance() const { return instance_; }
    DWORD ThreadId() const { return threadId_; }  // 0 before Start and after Stop
    // True while the engine thread exists and has not ended.
    bool ThreadRunning() const;
    bool EjectAtEnd() const { return ejectAtEnd_ != 0; }
    // The script's end word once the thread has ended (empty before).
    std::wstring EndWord() const;

    // True once Stop asked the engine thread to end; every wait of the thread watches it.
    bool QuitRequested() const { return quitRequested_.load(); }
    // Engine thread: waits for a handle (or only for the time when it is null) while watching for
    // WM_ENGINE_QUIT. Returns WAIT_OBJECT_0, WAIT_TIMEOUT, or WAIT_ABANDONED when asked to quit.
    DWORD WaitQuittable(HANDLE handle, DWORD milliseconds);

    // Engine thread: the run of the script (also called directly by tests and the thread entry).
    void Run();

    // State that other actions keep in the engine.
    std::wstring appDownloadFolder;
    std::wstring xmlDownloadFolder;
    std::wstring appXmlDownloadFolder;
    DWORD cdInfoSearchFlags[2] = {0, 0};
    std::vector<std::wstring> languageList;
    DWORD timerStartTick = 0;
    DWORD timerInterval = 0;
    DWORD timerFired = 0;
    std::wstring timerSection;
    DWORD proxyRetryResult = 0;

private:
    static DWORD WINAPI ScriptThreadProc(void* engine);
    void ThreadMain();
    void LoadRerunFile(std::wstring& startProcedure);
    void SendEnd(const std::wstring& endWord);

    std::wstring iniPath_;
    HWND mainWindow_ = nullptr;
    HINSTANCE instance_ = nullptr;
    win::UniqueHandle thread_;
    DWORD threadId_ = 0;
    win::UniqueHandle idleEvent_;
    win::UniqueHandle queueReady_;
    std::unique_ptr<KV4VARMACRO> variables_;
    std::unique_ptr<CIniCache> iniCache_;
    std::unique_ptr<KeywordTable> conditionTable_;
    std::unique_ptr<KeywordTable> actionTable_;
    UINT previousErrorMode_ = 0;
    std::wstring rerunPath_;
    std::wstring endWord_;
    volatile LONG ejectAtEnd_ = 0;
    std::atomic<bool> quitRequested_{false};
    std::atomic<bool> threadDone_{false};
    bool forcedEnd_ = false;  // the thread was terminated and may have died holding a lock
    std::atomic<DWORD> postTarget_{0};  // thread id events go to; 0 once the engine stops
    EngineHooks hooks_;
};

// The one engine of the process (null when none exists). The constructor sets it and the
// destructor clears it; the shell may clear it earlier.
CScriptEngine* GetScriptEngine();
void SetScriptEngine(CScriptEngine* engine);

// Free-function forms used by the window code and the download threads.
bool PostScriptEvent(CScriptEngine* engine, const wchar_t* name, const wchar_t* value);
bool PostScriptEvent(CScriptEngine* engine, const std::wstring& name, const std::wstring& value);
