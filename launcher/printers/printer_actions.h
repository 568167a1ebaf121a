// The printer actions of the script: the application-list copy check, the printer-icon search,
// the network printer search and cableless set-up, and ADDPRINTER.
#pragma once
#include "action_dispatch.h"

class CScriptEngine;

void DoCheckIfCopyWspt(CScriptEngine& engine, const ActionCall& call);
void DoSearchPrnIcon(CScriptEngine& engine, const ActionCall& call);
void DoSearchPrinter(CScriptEngine& engine, const ActionCall& call);
void DoCablelessSetup(CScriptEngine& engine, const ActionCall& call);

// Registers the handlers above, ADDPRINTER and the printer-detection loop.
void RegisterPrinterActions();
