// The event channel into the engine thread: WM_ENGINE_EVENT carries two process-heap strings that
// whoever takes the message off the queue frees.
#pragma once
#include <windows.h>

#include "action_dispatch.h"

class CScriptEngine;

void FreeEventStrings(WPARAM name, LPARAM value);
// Engine thread: drops every pending WM_ENGINE_EVENT and frees its strings; returns how many.
int PurgeScriptEvents();
// REMOVEALLMESSAGE.
void DoRemoveAllMessage(CScriptEngine& engine, const ActionCall& call);
