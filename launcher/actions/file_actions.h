// The file-system actions MKDIR, RMDIR, FILECOPY, WRITEPPSTRING and DELETE_FOLDER, and the folder
// helpers that the download code shares.
#pragma once
#include <windows.h>
#include <string>

#include "action_dispatch.h"

class CScriptEngine;

void DoMkdir(CScriptEngine& engine, const ActionCall& call);
void DoRmdir(CScriptEngine& engine, const ActionCall& call);
void DoFileCopy(CScriptEngine& engine, const ActionCall& call);
void DoWritePPString(CScriptEngine& engine, const ActionCall& call);
void DoDeleteFolder(CScriptEngine& engine, const ActionCall& call);
// DELETE_FOLDER's routine: the folder and everything in it; nothing for an empty path, and
// nothing for a path that IsDeletableFolder refuses (relative, a root, an unexpanded variable).
void DoDeleteFolder(const std::wstring& path);

constexpr DWORD kFolderCreated = 0;
constexpr DWORD kFolderExists = 5;
constexpr DWORD kFileActionFailed = 0x80000000;

// 0 created, 5 a folder of that name exists already, 0x80000000 failure. Access denied is tried
// again once a second, at most 60 more times.
DWORD CreateDirectoryRetry(const std::wstring& path);
// Deletes everything in the folder (read-only files too); at depth > 0 the folder itself as well.
// A link inside is removed itself and not walked; a folder that is a link is removed at depth > 0
// and refused at depth 0. A file in use is tried five times, 200 milliseconds apart.
// 0, or 0x80000000 when anything failed (the walk goes on past a failure).
DWORD DeleteFolderTree(const std::wstring& path, int depth);
// DeleteFolderTree of a folder that a script named: refused (and logged with who asked) unless
// IsDeletableFolder accepts it; trailing backslashes do not count. False when refused.
bool DeleteScriptFolder(const std::wstring& path, int depth, const wchar_t* who);
