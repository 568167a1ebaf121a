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
// DELETE_FOLDER's routine: the folder and everything in it; nothing for an empty path.
void DoDeleteFolder(const std::wstring& path);

constexpr DWORD kFolderCreated = 0;
constexpr DWORD kFolderExists = 5;
constexpr DWORD kFileActionFailed = 0x80000000;

// 0 created, 5 a folder of that name exists already, 0x80000000 failure. Access denied is tried
// again once a second, at most 60 more times.
DWORD CreateDirectoryRetry(const std::wstring& path);
// Deletes everything in the folder (read-only files too); at depth > 0 the folder itself as well.
// 0, or 0x80000000 when anything failed (the walk goes on past a failure).
DWORD DeleteFolderTree(const std::wstring& path, int depth);
// True when the pattern finds at least one entry that is not a folder.
bool HasMatchingFile(const std::wstring& pattern);
