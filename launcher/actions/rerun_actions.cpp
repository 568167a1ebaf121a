// The rerun file is written before the checker is registered to run after the restart, so a
// crash between the two never leaves a registration without its file.
#include "rerun_actions.h"
#include <cwchar>

#include "action_params.h"
#include "debug_log.h"
#include "engine_protocol.h"
#include "ini_cache.h"
#include "resume_record.h"
#include "script_engine.h"
#include "variables.h"
#include "window_sender.h"

namespace rerun {

// THIS without a current procedure is returned as the word itself, and any value other than the
// three keywords is taken as a procedure name, without checking it against the list.
RerunStart ResolveRerunStart(const std::wstring& begin, const std::wstring& currentProcedure,
                             const std::vector<std::wstring>& mainScriptKeys)
{
    if (begin == L"THIS")
        return {true, currentProcedure.empty() ? begin : currentProcedure};
    const bool next = begin == L"NEXT";
    if (!next && begin != L"PREV")
        return {true, begin};
    if (currentProcedure.empty())
        return {};
    for (size_t i = 0; i < mainScriptKeys.size(); ++i) {
        // Keys are compared without regard to case, and the first match decides even if the name
        // occurs again. In a list A, B, C with B current, NEXT gives C and PREV gives A; NEXT from
        // C and PREV from A save nothing.
        if (_wcsicmp(mainScriptKeys[i].c_str(), currentProcedure.c_str()) != 0)
            continue;
        if (next)
            return i + 1 < mainScriptKeys.size() ? RerunStart{true, mainScriptKeys[i + 1]} : RerunStart{};
        return i > 0 ? RerunStart{true, mainScriptKeys[i - 1]} : RerunStart{};
    }
    return {};
}

}  // namespace rerun

namespace {

constexpr size_t kRerunPathChars = 259;

// The procedure list the run walks: the main section that [KELVOR] SCRIPT of the launcher INI names.
std::vector<std::wstring> MainScriptKeys(CScriptEngine& engine)
{
    // A missing script name or section leaves the list empty, so NEXT and PREV then resolve to
    // nothing.
    const std::wstring main = engine.IniCache().GetString(engine.IniPath(), L"KELVOR", L"SCRIPT");
    std::vector<IniLine> lines;
    std::vector<std::wstring> keys;
    if (!main.empty() && engine.IniCache().GetSection(engine.IniPath(), main, lines))
        for (const IniLine& line : lines)
            keys.push_back(line.key);
    return keys;
}

}  // namespace

void DoSaveRerun(CScriptEngine& engine, const ActionCall& call)
{
    // Sent before BEGIN is resolved, so it goes out even when nothing is saved afterwards.
    SendToWindow(engine, WM_SCRIPT_DELETECHECKDIR);
    const ParameterSection keys(engine, call);
    const std::wstring file = keys.Expanded(L"FILE");
    const rerun::RerunStart start = rerun::ResolveRerunStart(
        keys.Expanded(L"BEGIN"), engine.Variables().GetString(L"CURRENT_PROC"), MainScriptKeys(engine));
    if (!start.save) {
        KVDebugLog(L"DONOT_SAVERERUN");
        return;
    }
    KVDebugLog(L"beginSection is %ls", start.procedure.c_str());
    // The limit applies to the path in the two window messages; the file and its record use the
    // full one.
    const std::wstring bounded = file.substr(0, kRerunPathChars);
    SendToWindow(engine, WM_SCRIPT_SAVERESUME, 0, reinterpret_cast<LPARAM>(bounded.c_str()));
    KV4VARMACRO::Entries saved;
    // The variables go first, and the starting procedure is added to the same file only if they
    // were written. Either failure ends the action before the record is made.
    if (!engine.Variables().SaveSection(L"VARIABLE", file, &saved) ||
        !WritePrivateProfileStringW(L"BEGIN", L"RERUN", start.procedure.c_str(), file.c_str())) {
        KVDebugLog(L"DONOT_SAVERERUN");
        return;
    }
    // The record is built from the entries SaveSection handed back and the same starting
    // procedure, so it can match the file's content.
    if (!resume::SaveRecord(resume::RecordRoot(), resume::RecordKey(resume::kRecordKeyPath, file), file, saved,
                            start.procedure)) {
        KVDebugLog(L"SAVERERUN: the record of %ls could not be kept; it will not be resumed.", file.c_str());
        return;
    }
    // Reached only when both the file and its record were written; each earlier return skips it.
    SendToWindow(engine, WM_SCRIPT_RESUMEREADY, 0, reinterpret_cast<LPARAM>(bounded.c_str()));
}

void DoDeleteRerun(CScriptEngine& engine, const ActionCall& call)
{
    const ParameterSection keys(engine, call);
    const std::wstring file = keys.Expanded(L"FILE");
    // The result is not looked at, so the record is dealt with even if the file was already gone.
    DeleteFileW(file.c_str());
    resume::DeleteRecordOf(resume::RecordRoot(), resume::kRecordKeyPath, file);
}
