// Flow and window-request actions of the dispatcher. Every wait here stays quittable: PAUSE and
// the window requests never keep the engine thread from seeing WM_ENGINE_QUIT for long.
#include "builtin_actions.h"

#include "conditions.h"
#include "engine_protocol.h"
#include "keywords.h"
#include "script_engine.h"
#include "variables.h"
#include "window_sender.h"

namespace {

// An action that lacks its argument is logged and dropped: the caller returns at once and leaves
// the section state as it was. RunBuiltinAction still answers true for it, so the action is not
// offered to a registered handler as well.
bool NeedArgument(CScriptEngine& engine, const std::wstring& key, const std::vector<std::wstring>& arguments,
                  SectionState& state)
{
    if (!arguments.empty())
        return true;
    LogActionLine(engine, state, key, L" has no parameter.");
    return false;
}

// END without an argument leaves state.result alone, so the result of an earlier GOSUB in the same
// section stays as this section's result.
void DoEnd(CScriptEngine& engine, const std::vector<std::wstring>& arguments, SectionState& state)
{
    if (!arguments.empty())
        state.result = engine.ExpandMacro(arguments.front());
    state.returnNow = true;
}

void DoGosub(CScriptEngine& engine, const std::wstring& key, const std::vector<std::wstring>& arguments,
             SectionState& state)
{
    if (!NeedArgument(engine, key, arguments, state))
        return;
    const std::wstring target = engine.ExpandMacro(arguments.front());
    // Depth counts from 0, so with a limit of 64 a section at depth 62 may still call one at depth
    // 63, and a GOSUB at depth 63 is refused. The refusal keeps the previous result and bounds a
    // section that calls itself.
    if (state.depth + 1 >= kMaxGosubDepth) {
        engine.Log(L"ExecuteAction[" + state.file + L"," + state.section + L"] GOSUB " + target +
                   L" is nested too deeply; the call is not made.\n");
        return;
    }
    // The called section runs on a state of its own; only its result comes back. returnNow of the
    // caller is not touched, so an END in the called section does not end this one.
    state.result = ExecuteActionAtDepth(engine, state.file, target, state.depth + 1);
}

void DoPause(CScriptEngine& engine, const std::wstring& key, const std::vector<std::wstring>& arguments,
             SectionState& state)
{
    if (!NeedArgument(engine, key, arguments, state))
        return;
    const DWORD milliseconds = ToUInt(engine.ExpandMacro(arguments.front()));
    engine.WaitQuittable(nullptr, milliseconds);
}

void DoAnimation(CScriptEngine& engine, const std::wstring& key, const std::vector<std::wstring>& arguments,
                 SectionState& state)
{
    if (!NeedArgument(engine, key, arguments, state))
        return;
    // The argument is a condition section name and is passed on unexpanded. TRUE and FALSE work
    // directly, and a section that is not found counts as false, which sends 0 and pauses the
    // animation.
    const bool run = EvaluateCondition(arguments.front(), engine, state.file);
    SendToWindow(engine, WM_SCRIPT_ANIMATION, run ? 1 : 0);
}

}  // namespace

// The return value says whether the id was dealt with here, not whether the action succeeded.
// False leaves the action to the caller, which is how REDRAW with a pane name gets through.
bool RunBuiltinAction(CScriptEngine& engine, int id, const std::wstring& key,
                      const std::vector<std::wstring>& arguments, SectionState& state)
{
    switch (id) {
    case ACT_END:
        DoEnd(engine, arguments, state);
        return true;
    case ACT_GOSUB:
        DoGosub(engine, key, arguments, state);
        return true;
    case ACT_PAUSE:
        DoPause(engine, key, arguments, state);
        return true;
    case ACT_REDRAW:
        if (!arguments.empty())
            return false;  // a pane name goes to the REDRAW handler
        SendToWindow(engine, WM_SCRIPT_REDRAW, 0);
        return true;
    case ACT_PORTSELECT:
        SendToWindow(engine, WM_SCRIPT_PORTSELECT, 0);
        return true;
    case ACT_ANIMATION:
        DoAnimation(engine, key, arguments, state);
        return true;
    case ACT_CONNECT_CDC:
        NeedArgument(engine, key, arguments, state);
        return true;
    default:
        return false;
    }
}
