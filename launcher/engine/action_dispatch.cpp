// The dispatcher: one argument rule per action (what the handler gets), one handler slot per
// action id, and the line loop with its IF, ELSE and ENDIF state.
#include "action_dispatch.h"

#include <atomic>

#include "builtin_actions.h"
#include "conditions.h"
#include "engine_protocol.h"
#include "ini_cache.h"
#include "ini_tokenizer.h"
#include "keywords.h"
#include "script_engine.h"
#include "window_sender.h"

namespace {

// Tells PrepareCall how many arguments a line needs and which fields of the ActionCall to fill.
// "As read" means the value ReadActionLine produced with the engine's expansion setting; "again"
// puts that value through ExpandMacro once more. A new rule needs a case in the count check and,
// unless it passes nothing, one in the filling switch.
enum class ArgRule {
    ReqAgainFile,         // at least one argument; first expanded again; script file
    ReqAgain,             // at least one argument; first expanded again
    ReqRead,              // at least one argument; first as read
    ReqReadFile,          // at least one argument; first as read; script file
    ReqNotPassed,         // at least one argument, which is not passed
    ReqCondition,         // first argument names a condition section; the handler gets its result
    ExactlyOneFile,       // exactly one argument, not passed; script file
    ExactlyOneAgainFile,  // exactly one argument, expanded again; script file
    SectionOrFile,        // first again; the second (again) names the file, else the script file
    ProgressFile,         // the second (again) names the file, else the script file; first not passed
    OptionalRead,         // without an argument nothing happens
    OptionalAgain,
    ThreeRead,            // three arguments as read; with fewer nothing happens
    NoArgument,
};

// Ties an action id to its rule; the handler itself is registered separately in g_handlers.
struct ActionRule {
    int id;
    ArgRule rule;
};

// An action that RunBuiltinAction does not take must have an entry here, even when a handler is
// registered for it: CarryOut looks up the rule first and logs an id without one as not valid.
// FindRule takes the first match, so a second entry for an id would have no effect.
const ActionRule kActionRules[] = {
    {ACT_LET, ArgRule::ReqAgainFile}, {ACT_DECRYPT, ArgRule::ReqAgainFile}, {ACT_GET_HKCU, ArgRule::ReqAgainFile},
    {ACT_URLENCODE, ArgRule::ReqAgainFile}, {ACT_CALC, ArgRule::ReqAgainFile}, {ACT_OPEN, ArgRule::ReqAgainFile},
    {ACT_UNZIPINSTALL, ArgRule::ReqAgainFile}, {ACT_APPL, ArgRule::ReqAgainFile}, {ACT_DLL, ArgRule::ReqAgainFile},
    {ACT_MESSAGE, ArgRule::ReqAgainFile}, {ACT_FILECOPY, ArgRule::ReqAgainFile},
    {ACT_WRITEPPSTRING, ArgRule::ReqAgainFile}, {ACT_MKDIR, ArgRule::ReqAgainFile}, {ACT_RMDIR, ArgRule::ReqAgainFile},
    {ACT_ADDPRINTER, ArgRule::ReqAgainFile}, {ACT_SEARCHPRINTER, ArgRule::ReqAgainFile},
    {ACT_CABLELESSSETUP, ArgRule::ReqAgainFile},
    {ACT_DELETEREG, ArgRule::ReqAgain}, {ACT_LANGUAGE, ArgRule::ReqAgain}, {ACT_COUNTRY, ArgRule::ReqAgain},
    {ACT_DISKSPACE, ArgRule::ReqAgain}, {ACT_DRIVELETTER, ArgRule::ReqAgain}, {ACT_DRIVEINFO, ArgRule::ReqAgain},
    {ACT_RMBACKSLASH, ArgRule::ReqAgain}, {ACT_GET_INTERNET_CONNECTION_STATE, ArgRule::ReqAgain},
    {ACT_DELETE_FOLDER, ArgRule::ReqAgain},
    {ACT_LOG, ArgRule::ReqRead}, {ACT_SETWINDOWZPOS, ArgRule::ReqRead}, {ACT_STARTWAITDLG, ArgRule::ReqRead},
    {ACT_OPENTRIBTNDLG, ArgRule::ReqRead}, {ACT_OPENTWINBTNDLG, ArgRule::ReqRead},
    {ACT_SEARCH_PRNICON, ArgRule::ReqRead}, {ACT_SETCOUNTRYLIST, ArgRule::ReqRead},
    {ACT_STARTLATESTDL, ArgRule::ReqRead}, {ACT_LOADPROXY_INFO, ArgRule::ReqRead},
    {ACT_GETPROXY_INFO, ArgRule::ReqRead}, {ACT_CONFIRMPROXY_INFO, ArgRule::ReqRead},
    {ACT_REBOOTMODE, ArgRule::ReqReadFile}, {ACT_EJECTMODE, ArgRule::ReqReadFile}, {ACT_TIMER, ArgRule::ReqReadFile},
    {ACT_SAVERERUN, ArgRule::ReqReadFile}, {ACT_DELETERERUN, ArgRule::ReqReadFile},
    {ACT_OPENREADME, ArgRule::ReqReadFile}, {ACT_CHECKIFCOPYWSPT, ArgRule::ReqReadFile},
    {ACT_SAVE_ZORVIKLOG, ArgRule::ReqReadFile},
    {ACT_UPDATEPROGRESSDLG, ArgRule::ReqNotPassed},
    {ACT_APPDOWNLOADDLG, ArgRule::ReqCondition}, {ACT_VESSARIDOWNLOAD, ArgRule::ReqCondition},
    {ACT_CREATEPROGRESSDLG, ArgRule::ReqCondition},
    {ACT_INITITEM, ArgRule::ExactlyOneFile},
    {ACT_ERASEITEM, ArgRule::ExactlyOneAgainFile}, {ACT_ITEMINFO_INSTALLED, ArgRule::ExactlyOneAgainFile},
    {ACT_CHECK_ALLON, ArgRule::ExactlyOneAgainFile}, {ACT_CHECK_ALLOFF, ArgRule::ExactlyOneAgainFile},
    {ACT_ITEMINFO, ArgRule::SectionOrFile}, {ACT_ITEMINFO_EASY, ArgRule::SectionOrFile},
    {ACT_INITPROGRESS, ArgRule::ProgressFile},
    {ACT_PROGRESS, ArgRule::OptionalRead}, {ACT_REDRAW, ArgRule::OptionalRead},
    {ACT_SETFOCUS, ArgRule::OptionalAgain},
    {ACT_GETSTRING_FROMLIST, ArgRule::ThreeRead},
    {ACT_SELECTFOLDER, ArgRule::NoArgument}, {ACT_DLLARBITRATE, ArgRule::NoArgument},
    {ACT_REMOVEALLMESSAGE, ArgRule::NoArgument},
};

// Indexed directly by action id. Ids start at 1, so slot 0 stays unused, which is why the array
// has one element more than ACT_COUNT. Static storage starts the slots as null, meaning no
// handler.
std::atomic<ActionHandler> g_handlers[ACT_COUNT + 1];

const ActionRule* FindRule(int id)
{
    for (const ActionRule& rule : kActionRules)
        if (rule.id == id)
            return &rule;
    return nullptr;
}

// Skip ends the line silently, while NoParameter makes CarryOut log a complaint; in both cases the
// handler is not called.
enum class Prepared { Run, Skip, NoParameter };

// Fills the call as the rule says; Skip when the rule makes the line do nothing.
Prepared PrepareCall(CScriptEngine& engine, ArgRule rule, const SectionState& state, ActionCall& call)
{
    const size_t count = call.arguments.size();
    // Does no bounds check of its own: the count check below has to guarantee that the index
    // exists.
    auto again = [&](size_t index) { return engine.ExpandMacro(call.arguments[index]); };
    // This first switch only checks the number of arguments, so the second one can index them
    // freely.
    switch (rule) {
    case ArgRule::ReqAgainFile:
    case ArgRule::ReqAgain:
    case ArgRule::ReqRead:
    case ArgRule::ReqReadFile:
    case ArgRule::ReqNotPassed:
    case ArgRule::ReqCondition:
        if (count == 0)
            return Prepared::NoParameter;
        break;
    case ArgRule::ExactlyOneFile:
    case ArgRule::ExactlyOneAgainFile:
        // Here too many arguments are refused as well as none, and both are logged as a missing
        // parameter.
        if (count != 1)
            return Prepared::NoParameter;
        break;
    case ArgRule::SectionOrFile:
    case ArgRule::ProgressFile:
        if (count == 0)
            return Prepared::NoParameter;
        break;
    case ArgRule::OptionalRead:
    case ArgRule::OptionalAgain:
        if (count == 0)
            return Prepared::Skip;
        break;
    case ArgRule::ThreeRead:
        // More than three are accepted; the handler finds them all in call.arguments, while
        // call.argument holds just the first.
        if (count < 3)
            return Prepared::Skip;
        break;
    case ArgRule::NoArgument:
        // Returns before the filling switch, so argument, file and condition keep their initial
        // values.
        return Prepared::Run;
    }
    // The second switch fills the call. call.arguments and call.raw were set by CarryOut and reach
    // the handler under each rule that runs.
    switch (rule) {
    case ArgRule::ReqAgainFile:
    case ArgRule::ExactlyOneAgainFile:
        call.argument = again(0);
        call.file = state.file;
        break;
    case ArgRule::ReqAgain:
    case ArgRule::OptionalAgain:
        call.argument = again(0);
        break;
    case ArgRule::ReqRead:
    case ArgRule::OptionalRead:
    case ArgRule::ThreeRead:
        call.argument = call.arguments[0];
        break;
    case ArgRule::ReqReadFile:
        call.argument = call.arguments[0];
        call.file = state.file;
        break;
    case ArgRule::ReqCondition:
        // The condition is evaluated before the handler starts, with the script file as context;
        // call.argument is not filled, so the handler relies on call.condition.
        call.condition = EvaluateCondition(call.arguments[0], engine, state.file);
        break;
    case ArgRule::ExactlyOneFile:
        call.file = state.file;
        break;
    case ArgRule::SectionOrFile:
        call.argument = again(0);
        // With the one argument SEC the section is looked for in the running script; with SEC and
        // other.ini the expanded second argument replaces that file.
        call.file = count >= 2 ? again(1) : state.file;
        break;
    case ArgRule::ProgressFile:
        call.file = count >= 2 ? again(1) : state.file;
        break;
    // Of the rules that get this far only ReqNotPassed lands here: its argument was required but
    // is not copied into call.argument.
    default:
        break;
    }
    return Prepared::Run;
}

void CarryOut(CScriptEngine& engine, int id, const std::wstring& key, const ValueList& arguments,
              const ValueList& raw, SectionState& state)
{
    // Built-in actions come first and end the line when they take it. They are handed the section
    // state, whereas registered handlers get only the engine and the ActionCall.
    if (RunBuiltinAction(engine, id, key, arguments, state))
        return;
    const ActionRule* rule = FindRule(id);
    if (!rule) {
        LogActionLine(engine, state, key, L" is NOT valid action.");
        return;
    }
    ActionCall call;
    call.id = id;
    call.key = key;
    call.arguments = arguments;
    // The values of the line before ReadActionLine worked on them, for handlers that need the
    // script's own text.
    call.raw = raw;
    const Prepared prepared = PrepareCall(engine, rule->rule, state, call);
    if (prepared == Prepared::NoParameter) {
        LogActionLine(engine, state, key, L" has no parameter.");
        return;
    }
    if (prepared == Prepared::Skip)
        return;
    // Loaded once into a local, so a handler exchanged by another thread between the test and the
    // call cannot turn into a null call.
    const ActionHandler handler = GetActionHandler(id);
    if (!handler) {
        LogActionLine(engine, state, key, L" is not available.");
        return;
    }
    handler(engine, call);
    // Sent only after the handler has returned; a line that was skipped or refused above does not
    // get here.
    if (id == ACT_GETPROXY_INFO)
        SendToWindow(engine, WM_SCRIPT_SHOWWINDOW, 1);
}

// IF, THEN, ELSE and ENDIF; true when the id was one of them.
bool HandleBlockLine(CScriptEngine& engine, int id, const ValueList& arguments, SectionState& state)
{
    switch (id) {
    case ACT_IF:
        // An IF without a condition is still consumed as a block line but leaves the current block
        // state alone.
        if (!arguments.empty()) {
            // The state is one flag and one branch, not a stack: a second IF before ENDIF replaces
            // the branch of the first, and the next ENDIF ends the block.
            state.inIf = true;
            state.branch = EvaluateCondition(arguments.front(), engine, state.file);
        }
        return true;
    case ACT_THEN:
        return true;
    case ACT_ELSE:
        // Flips the branch instead of setting it: after a true IF the lines following ELSE are
        // skipped, and a second ELSE would turn them on again. Outside a block it does nothing.
        if (state.inIf)
            state.branch = !state.branch;
        return true;
    case ACT_ENDIF:
        // branch keeps its last value, which is harmless because it is read only while inIf is
        // set.
        state.inIf = false;
        return true;
    default:
        return false;
    }
}

}  // namespace

// Replaces the handler in one atomic step and returns the previous one, so a caller can put it
// back later. Passing null empties the slot. An id out of range also gives null, the same answer
// as for a slot that was empty.
ActionHandler RegisterActionHandler(int id, ActionHandler handler)
{
    if (id < 1 || id > ACT_COUNT)
        return nullptr;
    return g_handlers[id].exchange(handler);
}

// Fills the slot only while it is empty. A handler registered earlier is kept, so defaults may be
// set up after a replacement without undoing it.
void RegisterDefaultActionHandler(int id, ActionHandler handler)
{
    if (id < 1 || id > ACT_COUNT)
        return;
    ActionHandler none = nullptr;
    g_handlers[id].compare_exchange_strong(none, handler);
}

// The range check lets callers pass whatever id they have; null covers both an id out of range and
// an empty slot.
ActionHandler GetActionHandler(int id)
{
    if (id < 1 || id > ACT_COUNT)
        return nullptr;
    return g_handlers[id].load();
}

// The complaint must bring its own leading space, as it is joined straight to the key: file a.ini,
// section MAIN and key LOG give "[a.ini,MAIN] LOG has no parameter."
void LogActionLine(CScriptEngine& engine, const SectionState& state, const std::wstring& key,
                   const wchar_t* complaint)
{
    engine.Log(L"[" + state.file + L"," + state.section + L"] " + key + complaint + L"\n");
}

// Runs the lines of one section in order and returns the result left in the section state. Block
// state lives in that local SectionState, so an IF left open ends with the section and does not
// reach into another one. The depth is only stored here, for the code that receives the state.
std::wstring ExecuteActionAtDepth(CScriptEngine& engine, const std::wstring& scriptFile,
                                  const std::wstring& section, int depth)
{
    SectionState state;
    state.file = scriptFile;
    state.section = section;
    state.depth = depth;
    std::vector<IniLine> lines;
    if (!engine.IniCache().GetSection(scriptFile, section, lines)) {
        engine.Log(L"ExecuteAction[" + scriptFile + L"," + section + L"] is not found.\n");
        // A missing section gives the same empty string as one that set no result; only the log
        // tells them apart.
        return std::wstring();
    }
    for (const IniLine& line : lines) {
        if (engine.QuitRequested())
            break;  // the engine is being stopped: no further action starts
        if (IsBlankKey(line))
            continue;
        std::wstring key;
        ValueList arguments;
        // Runs before the branch is tested, so the arguments of lines in a skipped branch are read
        // and expanded too.
        ReadActionLine(engine.Expansion(), key, arguments, line);
        const int id = engine.ActionTable().Lookup(key);
        // Has to come before the skip below: otherwise ELSE and ENDIF inside a false branch would
        // be skipped themselves and the block could not end.
        if (HandleBlockLine(engine, id, arguments, state))
            continue;
        if (state.inIf && !state.branch)
            continue;
        CarryOut(engine, id, key, arguments, line.values, state);
        // Tested right after the action, so the line that asks for the return is the last to run.
        if (state.returnNow)
            break;
    }
    return state.result;
}

// Entry for a section that is not run from another one: the depth starts at 0.
std::wstring ExecuteAction(CScriptEngine& engine, const std::wstring& scriptFile, const std::wstring& section)
{
    return ExecuteActionAtDepth(engine, scriptFile, section, 0);
}
