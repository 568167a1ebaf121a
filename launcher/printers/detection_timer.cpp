/*
 * Decides from tick counts and two one-way flags whether the script's timer runs on, gets its
 * single extension or fires; posting the event is left to the caller.
 */
#include "detection_timer.h"

TimerOutcome AdvanceScriptTimer(ScriptTimer& timer, DetectionProgress& progress, DWORD now,
                                DWORD longTimeoutSeconds)
{
    // Unsigned difference: the tick count wraps after 49.7 days.
    if (timer.fired || now - timer.startTick <= timer.interval)
        return TimerOutcome::Running;
    if (progress.deviceSeen && !progress.extensionUsed) {
        progress.extensionUsed = true;
        timer.interval = longTimeoutSeconds * 1000;
        return TimerOutcome::WaitMore;
    }
    timer.fired = true;
    return TimerOutcome::TimerEvent;
}
