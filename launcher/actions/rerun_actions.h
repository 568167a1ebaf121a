// SAVERERUN and DELETERERUN: the rerun file that lets a later start continue the script.
#pragma once
#include <string>
#include <vector>

#include "action_dispatch.h"

namespace rerun {

// The procedure a rerun starts with, from SAVERERUN's BEGIN value: THIS becomes the current
// procedure, NEXT and PREV the neighbour of the current procedure in the main script's list.
struct RerunStart {
    bool save = false;       // false: nothing is written ("DONOT_SAVERERUN")
    std::wstring procedure;  // valid when save is true
};

// A rerun must start at a procedure: NEXT or PREV that cannot be resolved (no current
// procedure, not in the list, or no neighbour that way) saves nothing.
RerunStart ResolveRerunStart(const std::wstring& begin, const std::wstring& currentProcedure,
                             const std::vector<std::wstring>& mainScriptKeys);

}  // namespace rerun

// SAVERERUN: the variables and the starting procedure into the rerun file, and the protected
// record of what was saved; DELETERERUN deletes the file (and that record when it names it).
void DoSaveRerun(CScriptEngine& engine, const ActionCall& call);
void DoDeleteRerun(CScriptEngine& engine, const ActionCall& call);
