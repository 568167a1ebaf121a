// What the core helpers need from the one script engine. The engine library defines these;
// a program without an engine (a test program) defines stand-ins of its own.
#pragma once
#include <string>

class CIniCache;
class CScriptEngine;

// The INI cache of the one engine, or NULL when no engine exists.
CIniCache* GetEngineIniCache();

// The full value expansion of the given engine (its variables and INI cache) of one text.
std::wstring ExpandEngineText(CScriptEngine* engine, const std::wstring& text);
