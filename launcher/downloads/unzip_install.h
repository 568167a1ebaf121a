// UNZIPINSTALL: extracts the downloaded package of an application and runs its program.
#pragma once
#include "action_dispatch.h"

class CScriptEngine;

void DoUnzipInstall(CScriptEngine& engine, const ActionCall& call);
