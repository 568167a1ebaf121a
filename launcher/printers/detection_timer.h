// The script's timer as the printer-detection loop runs it: when it has run out, the loop either
// reports the timer's event or, once a device has been seen, extends the wait one time.
#pragma once
#include <windows.h>

struct ScriptTimer {
    DWORD startTick = 0;
    DWORD interval = 0;  // milliseconds
    bool fired = false;
};

struct DetectionProgress {
    bool deviceSeen = false;
    bool extensionUsed = false;
};

enum class TimerOutcome { Running, TimerEvent, WaitMore };

// One look at the timer at tick now; longTimeoutSeconds is the extension, counted from the same start.
TimerOutcome AdvanceScriptTimer(ScriptTimer& timer, DetectionProgress& progress, DWORD now,
                                DWORD longTimeoutSeconds);
