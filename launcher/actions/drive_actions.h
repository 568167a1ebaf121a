// Drive queries of the script: DRIVELETTER (root of a path), DISKSPACE (megabytes free to the
// user, -1 where free space means nothing) and DRIVEINFO (drive type).
#pragma once
#include <windows.h>

#include <string>

#include "action_dispatch.h"

class CScriptEngine;

// Megabytes free on the path's drive, or -1 for a drive that is not local storage one can
// install to (unknown, missing, removable, remote, CD-ROM) or cannot be asked.
int DiskSpaceMegabytes(const std::wstring& path);
// The drive type of the path's root; 1 (no root) unless a backslash follows the root.
UINT DriveTypeOfPath(const std::wstring& path);

void DoDriveLetter(CScriptEngine& engine, const ActionCall& call);
void DoDiskSpace(CScriptEngine& engine, const ActionCall& call);
void DoDriveInfo(CScriptEngine& engine, const ActionCall& call);
