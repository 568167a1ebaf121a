// The actions that the dispatcher carries out itself: END, GOSUB, PAUSE, REDRAW without a pane,
// PORTSELECT, ANIMATION and CONNECT_CDC.
#pragma once
#include <string>
#include <vector>

#include "action_dispatch.h"

class CScriptEngine;

// Carries out a built-in action; false when the id is not one of them.
bool RunBuiltinAction(CScriptEngine& engine, int id, const std::wstring& key,
                      const std::vector<std::wstring>& arguments, SectionState& state);
