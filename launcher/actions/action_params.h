// What the file and program actions share: reading keys of their parameter section, the region
// rule for FILE values and the result variables. Their pauses go through the machine table.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

#include "action_dispatch.h"

class CScriptEngine;

// One parameter section of the current script file, as the action's argument names it.
class ParameterSection {
public:
    ParameterSection(CScriptEngine& engine, const ActionCall& call);
    std::wstring Raw(const wchar_t* key) const;       // first value as stored; "" when missing
    std::wstring Expanded(const wchar_t* key) const;  // first value expanded
    std::vector<std::wstring> All(const wchar_t* key) const;  // every value as stored
    // The key's value as a path of the chosen language and region, with the section's REGION
    // values (the launcher's region rule, ResolveRegionFile).
    std::wstring RegionFile(const wchar_t* key) const;
    const std::wstring& File() const { return file_; }        // the script file

private:
    CScriptEngine& engine_;
    std::wstring file_;
    std::wstring section_;
};

void SetExitCode(CScriptEngine& engine, int code);
// Runs the section as LET would (the PARAMETER section of APPL and UNZIPINSTALL); nothing when empty.
void RunLetSection(CScriptEngine& engine, const ActionCall& call, const std::wstring& section);

// Paths are bounded to 260 code units including the terminator.
constexpr size_t kMaxPathChars = 259;
inline bool FitsPath(const std::wstring& path) { return path.size() <= kMaxPathChars; }
