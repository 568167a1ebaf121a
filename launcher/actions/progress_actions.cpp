/*
 * Keeps the install progress in script variables and arms the timer. PROGRESS reads its counters
 * from the variables, lets a pure function compute the next step and writes the results back, so
 * the variables carry the state from one item to the next. The timer lives in the engine's own
 * fields instead.
 */
#include "progress_actions.h"

#include "action_params.h"
#include "debug_log.h"
#include "script_engine.h"
#include "variables.h"

ProgressStep AdvanceProgress(const ProgressState& state, DWORD seconds)
{
    ProgressStep step;
    step.installedTime = state.installedTime + seconds;
    // With 120 of 600 seconds done, an item of 60 gives 180 installed and 420 / 60 = 7 minutes
    // left; less than a full minute is shown as 1.
    step.restMinutes = (state.totalWeight - step.installedTime) / 60;
    if (step.restMinutes == 0)
        step.restMinutes = 1;
    step.itemPosition = state.itemPosition + 1;
    // Whole percents, rounded down: item 3 of 8 gives 37. A count of 0 would divide by zero, so it
    // gives 0.
    step.percent = state.itemCount == 0 ? 0 : step.itemPosition * 100 / state.itemCount;
    return step;
}

void DoProgress(CScriptEngine& engine, const ActionCall& call)
{
    KV4VARMACRO& vars = engine.Variables();
    const DWORD seconds = ToUInt(engine.ExpandMacro(call.argument));
    ProgressState state;
    state.installedTime = vars.GetUInt(L"INSTALLEDTIME");
    state.totalWeight = ToUInt(engine.ExpandMacro(L"%TOTALWEIGHT%"));
    state.itemPosition = vars.GetUInt(L"INSTALLITEMPOS");
    state.itemCount = vars.GetUInt(L"NUMOFINSTALLITEM");
    const ProgressStep step = AdvanceProgress(state, seconds);
    vars.SetInt(L"INSTALLEDTIME", static_cast<int>(step.installedTime));
    vars.SetInt(L"RESTTIME", static_cast<int>(step.restMinutes));
    vars.SetInt(L"INSTALLITEMPOS", static_cast<int>(step.itemPosition));
    vars.SetInt(L"PROGRESS", static_cast<int>(step.percent));
    KVDebugLog(L"%d sec %d/%d sec %d min %d/%d pos", static_cast<int>(seconds), static_cast<int>(step.installedTime),
               static_cast<int>(state.totalWeight), static_cast<int>(step.restMinutes),
               static_cast<int>(step.itemPosition), static_cast<int>(state.itemCount));
}

void DoTimer(CScriptEngine& engine, const ActionCall& call)
{
    const ParameterSection keys(engine, call);
    engine.timerStartTick = GetTickCount();
    // TIMEOUT is in seconds, the interval in milliseconds like the tick count.
    engine.timerInterval = ToUInt(keys.Expanded(L"TIMEOUT")) * 1000;
    engine.timerSection = keys.Raw(L"EVENT");
    engine.timerFired = 0;
}
