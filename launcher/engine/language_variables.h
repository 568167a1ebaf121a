// The language and region variables that the start-up, the LANGUAGE action and the FILE values
// of the actions share: the message file of a language, RESIDENCE, the quoted language lists and
// the language-dependent resolution of a FILE value with its REGION values.
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class CScriptEngine;

// "america", "europe", "asia" or "oceania" for a language id (primary language in the low 10
// bits, sub-language in the next 6).
const wchar_t* ResidenceOf(LANGID id);
void SetResidenceVariable(CScriptEngine& engine, LANGID id);

// SRC + "\res\message\" + language + "\message.ini".
std::wstring MessageFilePath(const std::wstring& source, const std::wstring& language);
// LANG, MESSAGE, PRIMARY_LANGID, SUB_LANGID, EULA, RESIDENCE and ZKSLANG for one language of the
// launcher INI.
void SetMessageFileVariables(CScriptEngine& engine, const std::wstring& language);

// Every key's text in double quotes, joined by commas: "a","b".
std::wstring BuildQuotedList(const std::vector<std::wstring>& keys,
                             const std::function<std::wstring(const std::wstring&)>& textOf);
// LANGUAGE_LIST: every language of the engine's list, named as the message file of `language`
// below the source folder names it.
std::wstring BuildLanguageList(CScriptEngine& engine, const std::wstring& source, const std::wstring& language);

// A value of a script file as the interface reads it: all values joined by commas, trimmed.
std::wstring ReadRawText(const std::wstring& file, const wchar_t* section, const std::wstring& key);

// The path of a FILE value of scriptFile in the chosen language (INSTLANG) and region (REGION),
// setting INSTLANG, REGION, INST_PRIMARY_LANGID and INST_SUB_LANGID on the way.
std::wstring ResolveRegionFile(CScriptEngine& engine, const std::wstring& scriptFile, const std::wstring& file,
                               const std::vector<std::wstring>& regions);
