// Folder and file actions. Paths longer than 259 characters are refused rather than cut: a cut
// path names some other folder, and creating or deleting that one is never what the script meant.
// A delete stays inside its folder: a link (junction or symbolic link) found there is removed
// itself and never walked, and a file that is in use is tried a few times, not for ever.
#include "file_actions.h"

#include <shellapi.h>

#include <vector>

#include "action_params.h"
#include "debug_log.h"
#include "machine_table.h"
#include "path_helpers.h"
#include "script_engine.h"
#include "variables.h"
#include "win_handles.h"

namespace {

// Runs the script's folder and file actions, and the delete walk behind DELETE_FOLDER. A delete
// goes from DoDeleteFolder to DeleteScriptFolder, which vets and trims the path, and on to
// DeleteFolderTree, which empties folders from the inside out. MKDIR and RMDIR leave their outcome
// in a variable of their own name and FILECOPY leaves a code in LPARAM, while WRITEPPSTRING and
// DELETE_FOLDER only log failures. Denied folder creation and busy files are retried within the
// limits set here, so neither wait runs for ever.
constexpr int kAccessDeniedRetries = 60;
constexpr DWORD kRetryDelay = 1000;
// Counts tries, not retries: a file that stays busy costs four pauses of 200 ms, 800 ms in all,
// before the walk gives it up.
constexpr int kInUseAttempts = 5;
constexpr DWORD kInUseDelay = 200;

bool IsFolder(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The script sees success as "0" and failure as "1", the reverse of a C++ bool.
void SetResultVariable(CScriptEngine& engine, const wchar_t* name, bool success)
{
    engine.Variables().SetString(name, success ? L"0" : L"1");
}

// DeleteFolderTree puts its own backslash between folder and entry, so one left at the end would
// be doubled.
std::wstring RemoveTrailingBackslashes(std::wstring path)
{
    while (!path.empty() && path.back() == L'\\')
        path.pop_back();
    return path;
}

bool IsDotEntry(const wchar_t* name)
{
    return wcscmp(name, L".") == 0 || wcscmp(name, L"..") == 0;
}

bool IsLink(DWORD attributes)
{
    // Every reparse point counts as a link here, whatever its kind, so the walk does not enter it.
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Access denied is included because DeleteFileW also reports it for a program that is running. A
// plain lack of rights therefore costs the full set of tries too.
bool IsInUse(DWORD error)
{
    return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION || error == ERROR_ACCESS_DENIED;
}

bool DeleteOneFile(const std::wstring& path, DWORD attributes)
{
    // DeleteFileW refuses a read-only file. The outcome is not checked here because the delete
    // below fails and logs if the attribute stayed.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    for (int attempt = 1;; ++attempt) {
        if (DeleteFileW(path.c_str()))
            return true;
        const DWORD error = GetLastError();
        if (!IsInUse(error) || attempt >= kInUseAttempts) {
            KVDebugLog(L"DeleteFolderTree: DeleteFileW(%ls) failed:%lu", path.c_str(), error);
            return false;
        }
        Machine().sleep(kInUseDelay);
    }
}

// The link itself goes, whatever it points to stays.
bool RemoveLink(const std::wstring& path, DWORD attributes)
{
    // A link to a folder carries the directory attribute and goes only with RemoveDirectoryW; a
    // link to a file needs DeleteFileW.
    const bool removed = (attributes & FILE_ATTRIBUTE_DIRECTORY) ? RemoveDirectoryW(path.c_str()) != FALSE
                                                                 : DeleteFileW(path.c_str()) != FALSE;
    if (!removed)
        KVDebugLog(L"DeleteFolderTree: removing the link %ls failed:%lu", path.c_str(), GetLastError());
    return removed;
}

// SHFileOperationW wants double-NUL-terminated lists: a zero-filled 260-unit buffer gives that.
struct ShellPath {
    // At most 259 characters are copied into 261 zeroed units, so even the longest path is
    // followed by the two NULs that end the list.
    wchar_t text[MAX_PATH + 1] = {};
    explicit ShellPath(const std::wstring& path) { wcsncpy(text, path.c_str(), MAX_PATH - 1); }
};

int ShellCopy(const std::wstring& source, const std::wstring& destination, const std::wstring& caption)
{
    ShellPath from(source);
    ShellPath to(destination);
    SHFILEOPSTRUCTW operation = {};
    operation.hwnd = nullptr;
    operation.wFunc = FO_COPY;
    operation.pFrom = from.text;
    operation.pTo = to.text;
    // The shell overwrites existing files and creates missing destination folders without asking.
    operation.fFlags = FOF_NOCONFIRMATION | FOF_NOCONFIRMMKDIR;
    operation.lpszProgressTitle = caption.c_str();
    return SHFileOperationW(&operation);
}

}  // namespace

DWORD CreateDirectoryRetry(const std::wstring& path)
{
    for (int attempt = 0;; ++attempt) {
        if (CreateDirectoryW(path.c_str(), nullptr))
            return kFolderCreated;
        const DWORD error = GetLastError();
        // The same error comes back when a plain file has this name, so the attributes decide; a
        // file in the way is a failure at once, without a retry.
        if (error == ERROR_ALREADY_EXISTS && IsFolder(path))
            return kFolderExists;
        // Only access denied is worth waiting for. Attempts count from 0, so the 61st try is the
        // last and the caller may be blocked for about a minute.
        if (error != ERROR_ACCESS_DENIED || attempt >= kAccessDeniedRetries) {
            KVDebugLog(L"CreateDirectoryRetry: CreateDirectoryW(%ls) failed:%lu", path.c_str(), error);
            return kFileActionFailed;
        }
        Machine().sleep(kRetryDelay);
    }
}

// Callers choose with depth 0 to keep the emptied folder or with 1 to remove it; the recursion
// passes depth + 1, so nested folders go in both cases.
DWORD DeleteFolderTree(const std::wstring& path, int depth)
{
    if (!FitsPath(path) || !IsFolder(path))
        return kFileActionFailed;
    const DWORD own = GetFileAttributesW(path.c_str());
    if (IsLink(own)) {
        if (depth > 0 && RemoveLink(path, own))
            return 0;
        return kFileActionFailed;  // its contents are another folder's
    }
    DWORD result = 0;
    // This pattern matches names without a dot as well.
    const std::wstring pattern = path + L"\\*.*";
    WIN32_FIND_DATAW data;
    win::UniqueFind find(FitsPath(pattern) ? FindFirstFileW(pattern.c_str(), &data) : INVALID_HANDLE_VALUE);
    if (find) {
        do {
            if (IsDotEntry(data.cFileName))
                continue;
            const std::wstring entry = path + L"\\" + data.cFileName;
            bool done = false;
            // An entry whose full path is too long is left in place and counted as a failure; its
            // neighbours are still deleted.
            if (!FitsPath(entry))
                done = false;
            else if (IsLink(data.dwFileAttributes))
                done = RemoveLink(entry, data.dwFileAttributes);
            else if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                done = DeleteFolderTree(entry, depth + 1) == 0;
            else
                done = DeleteOneFile(entry, data.dwFileAttributes);
            if (!done)
                result = kFileActionFailed;
        } while (FindNextFileW(find.get(), &data));
    }
    // An open search handle keeps the folder in use, so it must be closed before the folder can be
    // removed.
    find.reset();
    if (depth > 0 && !RemoveDirectoryW(path.c_str())) {
        KVDebugLog(L"DeleteFolderTree: RemoveDirectoryW(%ls) failed:%lu", path.c_str(), GetLastError());
        result = kFileActionFailed;
    }
    return result;
}

void DoMkdir(CScriptEngine& engine, const ActionCall& call)
{
    const bool made = FitsPath(call.argument) && CreateDirectoryTree(call.argument);
    if (!made)
        KVDebugLog(L"MKDIR: creating %ls failed:%lu", call.argument.c_str(), GetLastError());
    SetResultVariable(engine, L"MKDIR", made);
}

void DoRmdir(CScriptEngine& engine, const ActionCall& call)
{
    // RemoveDirectoryW fails on a folder that is not empty, so RMDIR does not touch contents;
    // DELETE_FOLDER is the action that does.
    const bool removed = RemoveDirectoryW(call.argument.c_str()) != FALSE;
    if (!removed)
        KVDebugLog(L"RMDIR: RemoveDirectoryW(%ls) failed:%lu", call.argument.c_str(), GetLastError());
    SetResultVariable(engine, L"RMDIR", removed);
}

void DoFileCopy(CScriptEngine& engine, const ActionCall& call)
{
    const ParameterSection keys(engine, call);
    const std::wstring source = keys.RegionFile(L"SOURCE");
    const std::wstring destination = keys.Expanded(L"DESTINATION");
    const std::wstring caption = keys.Expanded(L"CAPTION");
    int result = 0;
    if (!source.empty() && !destination.empty() && FitsPath(source) && FitsPath(destination)) {
        result = ShellCopy(source, destination, caption);
        if (result != 0) {
            KVDebugLog(L"FileCopy Error(%d) From %ls To %ls", result, source.c_str(), destination.c_str());
        } else {
            // A copied file keeps its source's read-only attribute, which would hinder a later
            // overwrite or delete.
            const DWORD attributes = GetFileAttributesW(destination.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
                SetFileAttributesW(destination.c_str(), FILE_ATTRIBUTE_NORMAL);
        }
    }
    engine.Variables().SetInt(L"LPARAM", result);
}

void DoWritePPString(CScriptEngine& engine, const ActionCall& call)
{
    const ParameterSection keys(engine, call);
    const std::wstring file = keys.Expanded(L"SOURCE");
    const std::wstring section = keys.Expanded(L"SECTION");
    const std::wstring key = keys.Expanded(L"KEY");
    const std::wstring value = keys.Expanded(L"VALUE");
    // The API deletes a key when the value is NULL, but c_str() is never NULL: an empty VALUE
    // writes an empty value instead.
    if (!WritePrivateProfileStringW(section.c_str(), key.c_str(), value.c_str(), file.c_str()))
        KVDebugLog(L"WRITEPPSTRING: WritePrivateProfileStringW(%ls) failed:%lu", file.c_str(), GetLastError());
}

bool DeleteScriptFolder(const std::wstring& path, int depth, const wchar_t* who)
{
    // Checked before trimming, because a root such as "C:\" would shrink to "C:", which means the
    // drive's current folder.
    if (!IsDeletableFolder(path)) {
        KVDebugLog(L"%ls: refused folder \"%ls\"", who, path.c_str());
        return false;
    }
    const std::wstring folder = RemoveTrailingBackslashes(path);
    if (!FitsPath(folder)) {
        KVDebugLog(L"%ls: the path is too long: %ls", who, folder.c_str());
        return false;
    }
    // The result is dropped: true tells the caller that the path was accepted, not that everything
    // in it could be deleted.
    DeleteFolderTree(folder, depth);
    return true;
}

void DoDeleteFolder(const std::wstring& path)
{
    // An empty path ends here quietly, without a log line.
    if (!path.empty())
        DeleteScriptFolder(path, 1, L"DELETE_FOLDER");
}

void DoDeleteFolder(CScriptEngine&, const ActionCall& call)
{
    DoDeleteFolder(call.argument);
}
