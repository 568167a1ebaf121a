// Procedures and the screen-event loop. Result words are compared with case: "next" is a
// procedure name, not NEXT.
#include "procedures.h"

#include <atomic>
#include <cwchar>

#include "action_dispatch.h"
#include "debug_log.h"
#include "engine_protocol.h"
#include "ini_cache.h"
#include "script_engine.h"
#include "script_events.h"
#include "variables.h"
#include "window_sender.h"

namespace {

// Runs a script as a chain of procedures, where the word each one returns decides what runs next.
// RunMainScript loads the list, RunProcedureList steps through it, and RunProcedure runs the
// INITIALIZE section, then prepares the screen and waits for events in RunScreenEvents or a
// registered detection loop. Each event goes through RunEventSection, which runs the section named
// for it until a result leaves the screen. Scripts see the progress in the variables CURRENT_PROC,
// SCREENFILE and LPARAM.
std::atomic<DetectionLoop> g_detectionLoop{nullptr};

const wchar_t* const kEndWords[] = {L"END", L"END_CDEJECT", L"REBOOT", L"REBOOT_RERUN", L"REBOOT_RESUME"};

// Index of the first procedure line named like the wanted name (any case); -1 when none.
int FindProcedure(const std::vector<IniLine>& procedures, const std::wstring& name)
{
    // Of two lines with the same name only the first can be reached by name; the other runs only
    // through NEXT or PREV.
    for (size_t i = 0; i < procedures.size(); ++i)
        if (_wcsicmp(procedures[i].key.c_str(), name.c_str()) == 0)
            return static_cast<int>(i);
    return -1;
}

void ShowScreen(CScriptEngine& engine, const std::wstring& screenPath)
{
    // Without a main window the screen messages are skipped and the procedure still runs.
    if (!engine.MainWindow())
        return;
    if (screenPath.empty()) {
        SendToWindow(engine, WM_SCRIPT_SHOWWINDOW, 0);
        return;
    }
    // The screen path goes out before the show message, so the window has its new screen when told
    // to show.
    SendTextsToWindow(engine, WM_SCRIPT_SCREEN, {screenPath});
    SendToWindow(engine, WM_SCRIPT_SHOWWINDOW, 1);
}

}  // namespace

// An empty result or THIS means "stay here"; any other word leaves the screen.
bool KeepsScreen(const std::wstring& result)
{
    return result.empty() || result == L"THIS";
}

bool RunEventSection(CScriptEngine& engine, const std::wstring& iniPath, const std::wstring& procedure,
                     const MSG& msg, std::wstring& result)
{
    const auto* namePtr = reinterpret_cast<const wchar_t*>(msg.wParam);
    const auto* valuePtr = reinterpret_cast<const wchar_t*>(msg.lParam);
    const std::wstring name = namePtr ? namePtr : L"";
    if (valuePtr)
        engine.Variables().SetString(L"LPARAM", valuePtr);
    // Name and value must be used or copied before this line. Freeing ahead of the first return
    // releases them also for events that no section handles.
    FreeEventStrings(msg.wParam, msg.lParam);
    if (name.empty())
        return false;
    // The event name is a key in the procedure's section, and its value names the section of
    // actions to run.
    const std::wstring section = engine.IniCache().GetString(iniPath, procedure, name);
    if (section.empty())
        return false;
    // Written even when the screen stays, so a loop ended by a quit returns the result of the last
    // event handled.
    result = ExecuteAction(engine, iniPath, section);
    return !KeepsScreen(result);
}

bool IsEndWord(const std::wstring& word)
{
    for (const wchar_t* endWord : kEndWords)
        if (word == endWord)
            return true;
    return false;
}

// Hands back the former loop so that the caller can restore it; a null pointer removes the
// registration.
DetectionLoop RegisterDetectionLoop(DetectionLoop loop)
{
    return g_detectionLoop.exchange(loop);
}

std::wstring RunMainScript(CScriptEngine& engine, const std::wstring& mainSection, const std::wstring& iniPath,
                           const std::wstring& startProcedure)
{
    std::vector<IniLine> procedures;
    if (!engine.IniCache().GetSection(iniPath, mainSection, procedures))
        return std::wstring();
    return RunProcedureList(procedures, startProcedure, engine, iniPath);
}

std::wstring RunProcedureList(const std::vector<IniLine>& procedures, const std::wstring& startProcedure,
                              CScriptEngine& engine, const std::wstring& iniPath)
{
    if (procedures.empty())
        return std::wstring();
    // Without a start procedure the first line of the list begins.
    std::wstring wanted = startProcedure.empty() ? procedures.front().key : startProcedure;
    for (;;) {
        int index = FindProcedure(procedures, wanted);
        if (index < 0) {
            engine.Log(L"Procedure [" + wanted + L"] is not found.\n");
            return wanted;
        }
        engine.Log(wanted);
        // Moves by position for BEGIN, NEXT and PREV; only a procedure name leaves this loop for a
        // new search.
        for (;;) {
            const std::wstring& key = procedures[index].key;
            engine.Variables().SetString(L"CURRENT_PROC", key);
            const std::wstring result = RunProcedure(key, engine, iniPath);
            // Checked before the result is read, so that a BEGIN or NEXT returned during a quit
            // starts nothing more.
            if (engine.QuitRequested())
                return result;
            if (result == L"BEGIN") {
                index = 0;
            } else if (IsEndWord(result)) {
                return result;
            } else if (result == L"NEXT") {
                // NEXT from the last procedure ends the run and is returned itself: in a list of
                // three, index 2 becomes 3 and stops.
                if (++index >= static_cast<int>(procedures.size()))
                    return result;
            } else if (result == L"PREV") {
                if (index > 0)
                    --index;  // the first procedure has no previous one: it runs again
            } else {
                // Any other word is taken as a procedure name, including an empty one, which ends
                // the run above unless a line matches it.
                wanted = result;
                break;
            }
        }
    }
}

std::wstring RunProcedure(const std::wstring& procedure, CScriptEngine& engine, const std::wstring& iniPath)
{
    CIniCache& cache = engine.IniCache();
    const std::wstring initialize = cache.GetString(iniPath, procedure, L"INITIALIZE");
    if (!initialize.empty()) {
        const std::wstring result = ExecuteAction(engine, iniPath, initialize);
        // INITIALIZE can send the script elsewhere, for example with NEXT, before any screen is
        // shown.
        if (!KeepsScreen(result) || engine.QuitRequested())
            return result;
    }
    const std::wstring screenPath = engine.ExpandMacro(cache.GetString(iniPath, procedure, L"SCREEN"));
    // Cleared only after SCREEN is expanded, so the SCREEN value can still refer to the former
    // SCREENFILE.
    engine.Variables().SetString(L"SCREENFILE", L"");
    const std::wstring beginSection = cache.GetString(iniPath, procedure, L"BEGIN");
    if (_wcsicmp(procedure.c_str(), L"INSTALL_DETECTPRINTER_PROC") == 0) {
        // Loads the pointer once, so that a change of registration between the test and the call
        // cannot make it null.
        if (DetectionLoop loop = g_detectionLoop.load())
            return loop(iniPath, procedure, engine, screenPath, beginSection);
        engine.Log(L"Printer detection is not available; [" + procedure + L"] waits for screen events.\n");
    }
    return RunScreenEvents(iniPath, procedure, engine, screenPath, beginSection);
}

std::wstring RunScreenEvents(const std::wstring& iniPath, const std::wstring& procedure, CScriptEngine& engine,
                             const std::wstring& screenPath, const std::wstring& beginSection)
{
    // Comes before the screen is shown, so events posted by the new screen are not purged with the
    // old ones.
    PurgeScriptEvents();
    ShowScreen(engine, screenPath);
    std::wstring result;
    if (!beginSection.empty()) {
        result = ExecuteAction(engine, iniPath, beginSection);
        if (!KeepsScreen(result))
            return result;
    }
    MSG msg;
    // GetMessageW returns 0 for WM_QUIT and -1 on failure, and both end the loop. The quit flag is
    // tested first because the call blocks until a message arrives.
    while (!engine.QuitRequested() && GetMessageW(&msg, nullptr, 0, 0) > 0) {
        // Messages with a window go to that window's procedure. Engine messages are posted to the
        // thread without one, so DispatchMessageW could not deliver them and they are handled
        // below.
        if (msg.hwnd) {
            DispatchMessageW(&msg);
            continue;
        }
        if (msg.message == WM_ENGINE_QUIT)
            break;
        if (msg.message == WM_ENGINE_EVENT && RunEventSection(engine, iniPath, procedure, msg, result))
            break;
    }
    return result;
}
