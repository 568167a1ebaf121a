// The predefined variables of a start: computed on the interface thread by the engine's start
// call, before the engine thread runs the script.
#pragma once
#include <windows.h>

#include <string>

class CScriptEngine;

// Every start-up variable, in the order the later ones depend on the earlier; always true.
bool InitEngineVariables(CScriptEngine& engine);
// SCREENWIDTH, SCREENHEIGHT, DPI and MAINWINDOW (again after a resume replaced the variables).
void SetScreenVariables(CScriptEngine& engine);
// OS, OS_MAJOR ... SERVEROS and ARCHITECTURE.
void SetOsVariables(CScriptEngine& engine);
// The language of the launcher with its message file and the language ids of the system.
void SelectUiLanguage(CScriptEngine& engine, const std::wstring& source);
// The listed language that the user's UI languages ask for; sets SELECTED_LANG.
LANGID MatchUiLanguage(CScriptEngine& engine, std::wstring& name);
void SetDotNetVariable(CScriptEngine& engine);
// "1" when this process may create a volatile key under HKEY_LOCAL_MACHINE (and, from Vista on,
// the session's user is an administrator), else "0".
void SetAdminVariable(CScriptEngine& engine);
