/*
 * Reads an action's parameter section through the engine's INI cache, leaving macros unexpanded
 * unless the expanding getter is used.
 */
#include "action_params.h"

#include "ini_cache.h"
#include "keywords.h"
#include "language_variables.h"
#include "script_engine.h"
#include "variable_actions.h"
#include "variables.h"

// File and section names are copied, so the call may go away; the engine is held by reference and
// must outlive this object.
ParameterSection::ParameterSection(CScriptEngine& engine, const ActionCall& call)
    : engine_(engine), file_(call.file), section_(call.argument)
{
}

std::wstring ParameterSection::Raw(const wchar_t* key) const
{
    return engine_.IniCache().GetString(file_, section_, key);
}

std::wstring ParameterSection::Expanded(const wchar_t* key) const
{
    return engine_.ExpandMacro(Raw(key));
}

std::vector<std::wstring> ParameterSection::All(const wchar_t* key) const
{
    std::vector<std::wstring> values;
    engine_.IniCache().GetValues(file_, section_, key, values);
    return values;
}

std::wstring ParameterSection::RegionFile(const wchar_t* key) const
{
    return ResolveRegionFile(engine_, file_, Raw(key), All(L"REGION"));
}

void SetExitCode(CScriptEngine& engine, int code)
{
    engine.Variables().SetInt(L"EXITCODE", code);
}

void RunLetSection(CScriptEngine& engine, const ActionCall& call, const std::wstring& section)
{
    if (section.empty())
        return;
    // Builds a LET call by hand, keeping the script file of the calling action so that the section
    // is looked up there.
    ActionCall let;
    let.id = ACT_LET;
    let.key = L"LET";
    let.argument = section;
    let.file = call.file;
    DoLet(engine, let);
}
