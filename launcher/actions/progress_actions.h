// Install progress bookkeeping (PROGRESS) and the script's timer (TIMER) that the
// printer-detection loop watches.
#pragma once
#include <windows.h>

#include "action_dispatch.h"

class CScriptEngine;

struct ProgressState {
    DWORD installedTime = 0;   // INSTALLEDTIME, seconds
    DWORD totalWeight = 0;     // TOTALWEIGHT, seconds
    DWORD itemPosition = 0;    // INSTALLITEMPOS
    DWORD itemCount = 0;       // NUMOFINSTALLITEM
};

struct ProgressStep {
    DWORD installedTime;
    DWORD restMinutes;  // RESTTIME
    DWORD itemPosition;
    DWORD percent;      // PROGRESS
};

// One finished item of `seconds`. The rest is computed on unsigned 32-bit numbers, as the
// scripts have always seen it: an install that took longer than its weight shows a huge rest.
ProgressStep AdvanceProgress(const ProgressState& state, DWORD seconds);

void DoProgress(CScriptEngine& engine, const ActionCall& call);
void DoTimer(CScriptEngine& engine, const ActionCall& call);
