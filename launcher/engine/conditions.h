// Condition sections: OR lines separate groups, the lines of a group are ANDed, an empty section
// is true, and the names TRUE and FALSE need no section.
#pragma once
#include <string>

class CScriptEngine;

bool EvaluateCondition(const std::wstring& section, CScriptEngine& engine, const std::wstring& scriptFile);
// For the screen loader: the condition section is read from the screen file being built.
bool EvaluateScreenCondition(const std::wstring& section, const std::wstring& screenFile);

// The predicates of the operators, on expanded texts.
bool ExistsDirectory(const std::wstring& path);
bool HasInvalidChar(const std::wstring& text);
bool HasInvalidSpecialChar(const std::wstring& text);
bool IsInvalidPathFormat(const std::wstring& path);
bool IsWritablePath(const std::wstring& path);
bool ExistsRegionFile(CScriptEngine& engine, const std::wstring& scriptFile, const std::wstring& section);
