// The actions that start outside code and report its outcome in EXITCODE: OPEN (shell, preferably
// through the exec pipe) and APPL (an installer, waited for); DLL is in dll_action.h and
// UNZIPINSTALL (a program from an extracted download) in downloads/unzip_install.h.
#pragma once
#include <windows.h>

#include "action_dispatch.h"

class CScriptEngine;

void DoOpen(CScriptEngine& engine, const ActionCall& call);
void DoAppl(CScriptEngine& engine, const ActionCall& call);
constexpr wchar_t kCancelEventName[] = L"KELVOR4_CANCEL_EVENT";
