// ExecuteAction: runs one action section line by line, with IF blocks and the flow actions, and
// hands every other action to the handler registered for its id.
#pragma once
#include <string>
#include <vector>

class CScriptEngine;

// What a handler gets, as the argument rule of its action says.
struct ActionCall {
    int id = 0;
    std::wstring key;                     // the action name as written
    std::wstring argument;                // first argument, as read or expanded again
    std::wstring file;                    // script file, for actions that read parameter sections
    bool condition = false;               // result of the condition section (download actions)
    std::vector<std::wstring> arguments;  // every argument as read
    std::vector<std::wstring> raw;        // every argument as written in the script
};

using ActionHandler = void (*)(CScriptEngine& engine, const ActionCall& call);

// Registers the handler of an action id (1-74); returns the handler it replaces. Actions without a
// handler are logged as not available and do nothing.
ActionHandler RegisterActionHandler(int id, ActionHandler handler);
ActionHandler GetActionHandler(int id);
// Registers the handler only when the action has none yet (the engine's own defaults).
void RegisterDefaultActionHandler(int id, ActionHandler handler);

constexpr int kMaxGosubDepth = 64;

std::wstring ExecuteAction(CScriptEngine& engine, const std::wstring& scriptFile, const std::wstring& section);

// The state of one running section; GOSUB starts a fresh one a level deeper.
struct SectionState {
    std::wstring file;
    std::wstring section;
    int depth = 0;
    bool inIf = false;
    bool branch = false;
    bool returnNow = false;
    std::wstring result;
};

std::wstring ExecuteActionAtDepth(CScriptEngine& engine, const std::wstring& scriptFile,
                                  const std::wstring& section, int depth);
// The dispatcher's own log lines: "[file,section] key" and the complaint.
void LogActionLine(CScriptEngine& engine, const SectionState& state, const std::wstring& key,
                   const wchar_t* complaint);
