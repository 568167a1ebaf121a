// Setup API queue callbacks of the installer's passes and the clean-up at the end of a copy.
#pragma once
#include <windows.h>
#include <setupapi.h>
#include <string>

// Result of the real pass for a notification that needs no file work (end of copy excluded).
UINT InstallNotificationResult(UINT notification);
// Result of the probe pass; targetOpenError is the error of opening the target for DELETE
// (ERROR_SUCCESS when it opened), used for start of delete and start of copy only.
UINT ProbeNotificationResult(UINT notification, DWORD targetOpenError);

struct InstallPassState {
    bool accessFailed = false;  // version.xml could not get its access entry
};

UINT CALLBACK InstallFileCallback(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR param2);
UINT CALLBACK ProbeFileCallback(PVOID context, UINT notification, UINT_PTR param1, UINT_PTR param2);

// Removes the first pending delete of target (source "\??\"+target, empty destination).
void RemovePendingDelete(const std::wstring& target);
// The pairs of a PendingFileRenameOperations value without the entry for target; unchanged
// when there is none. Both texts are REG_MULTI_SZ contents (NUL separated, double NUL end).
std::wstring WithoutPendingDelete(const std::wstring& multiSz, const std::wstring& target, bool& removed);
// Users get modify rights on the file (read, write, execute, delete), inherited: never the right
// to change the access list or the owner.
bool GrantUsersFullAccess(const std::wstring& file);
// The file's list with that entry added (LocalFree it); NULL on failure.
PACL WithUsersModifyEntry(PACL current);
