// The actions that start outside code and report its outcome in EXITCODE: OPEN (shell, preferably
// through the exec pipe), APPL (an installer, waited for) and UNZIPINSTALL (a program from an
// extracted download); DLL is in dll_action.h.
#pragma once
#include <windows.h>

#include "action_dispatch.h"

class CScriptEngine;

void DoOpen(CScriptEngine& engine, const ActionCall& call);
void DoAppl(CScriptEngine& engine, const ActionCall& call);
void DoUnzipInstall(CScriptEngine& engine, const ActionCall& call);

// Registers MKDIR, RMDIR, FILECOPY, WRITEPPSTRING, DELETE_FOLDER, OPEN, APPL, DLL and UNZIPINSTALL
// with the dispatcher.
void RegisterFileAndProgramActions();

constexpr wchar_t kCancelEventName[] = L"KELVOR4_CANCEL_EVENT";
