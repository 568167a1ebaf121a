// System queries of the script: the processor architecture, whether the session's user is an
// administrator, the Internet connection (GET_INTERNET_CONNECTION_STATE) and the arbitration of
// pending file replacements (DLLARBITRATE).
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "action_dispatch.h"

class CScriptEngine;

// ARCHITECTURE: "x64" on a 64-bit system (also for this 32-bit process under WoW64), else "x86".
void SetArchitectureVariable(CScriptEngine& engine);
// True when the user of this process's session is a member of the local Administrators group.
bool IsSessionUserAdmin();

// True when the system reports a connection and the address can be opened over the Internet.
bool InternetAddressReachable(const std::wstring& address);
void DoGetInternetConnectionState(CScriptEngine& engine, const ActionCall& call);

struct PendingRename {
    std::wstring source;
    std::wstring target;
};
// The replacements of a PendingFileRenameOperations list (source, target, source, target, ...)
// that replace a file: both paths in "\??\" form, the target not empty; paths without the prefix.
std::vector<PendingRename> PendingReplacements(const std::vector<std::wstring>& entries);
// Makes every pending replacement of one target carry the newest file version among them, so
// that whichever the system applies last, the target ends up with the newest version.
void ArbitratePendingRenames(HKEY root, const wchar_t* keyPath);
void DoDllArbitrate(CScriptEngine& engine, const ActionCall& call);
