/*
 * Answers the notifications the Setup API sends while it works through a file queue, for a probe
 * pass that tries the targets and an install pass that does the work. The probe opens a target for
 * DELETE and then skips the operation or stops the pass. After a copy, the install callback takes
 * the target out of the pending deletes and gives users access to version.xml; a failure of that
 * access step is left in InstallPassState, which the context must point to.
 */
#include "queue_callbacks.h"

#include <aclapi.h>
#include <vector>

#include "win_handles.h"

namespace {

constexpr UINT kSkip = FILEOP_SKIP;
constexpr wchar_t kSessionManager[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
constexpr wchar_t kPendingValue[] = L"PendingFileRenameOperations";

// Codes are compared as whole values: SPFILENOTIFY_TARGETEXISTS combined with
// SPFILENOTIFY_TARGETNEWER matches no case here and ends up at the callers' default of 0.
bool IsContinueNotification(UINT n)
{
    switch (n) {
    case SPFILENOTIFY_STARTQUEUE:
    case SPFILENOTIFY_STARTSUBQUEUE:
    case SPFILENOTIFY_NEEDMEDIA:
    case SPFILENOTIFY_LANGMISMATCH:
    case SPFILENOTIFY_TARGETEXISTS:
        return true;
    default:
        return false;
    }
}

DWORD OpenForDeleteError(const wchar_t* target)
{
    // Share mode 0 makes the open fail while another handle to the target is open, and
    // OPEN_EXISTING keeps the probe from creating a file.
    win::UniqueFile file(CreateFileW(target, DELETE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file ? ERROR_SUCCESS : GetLastError();
}

// Compares the whole last component without regard to case: C:\a\Version.XML matches version.xml,
// C:\a\myversion.xml does not.
bool HasFileName(const wchar_t* path, const wchar_t* name)
{
    const wchar_t* slash = wcsrchr(path, L'\\');
    return _wcsicmp(slash ? slash + 1 : path, name) == 0;
}

REGSAM Explicit32()
{
    BOOL wow64 = FALSE;
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64 ? KEY_WOW64_32KEY : 0;
}

}  // namespace

UINT InstallNotificationResult(UINT n)
{
    if (IsContinueNotification(n))
        return 1;
    switch (n) {
    case SPFILENOTIFY_STARTDELETE:
    case SPFILENOTIFY_STARTRENAME:
    case SPFILENOTIFY_STARTCOPY:
    case SPFILENOTIFY_STARTREGISTRATION:
        return 1;
    // A file that cannot be deleted is passed over and the queue goes on, whereas copy and rename
    // errors fall to 0, which aborts it.
    case SPFILENOTIFY_DELETEERROR:
        return kSkip;
    default:
        return 0;
    }
}

UINT ProbeNotificationResult(UINT n, DWORD targetOpenError)
{
    if (IsContinueNotification(n))
        return 1;
    switch (n) {
    case SPFILENOTIFY_STARTDELETE:
    case SPFILENOTIFY_STARTCOPY:
        // A target or folder that does not exist yet cannot be in use, so it passes like one that
        // opened.
        if (targetOpenError == ERROR_SUCCESS || targetOpenError == ERROR_FILE_NOT_FOUND ||
            targetOpenError == ERROR_PATH_NOT_FOUND)
            return kSkip;
        return 0;  // in use or locked: the pass stops
    case SPFILENOTIFY_STARTRENAME:
    case SPFILENOTIFY_STARTREGISTRATION:
        return kSkip;
    default:
        return 0;
    }
}

UINT CALLBACK InstallFileCallback(PVOID context, UINT n, UINT_PTR param1, UINT_PTR)
{
    if (n != SPFILENOTIFY_ENDCOPY)
        return InstallNotificationResult(n);
    auto* paths = reinterpret_cast<const FILEPATHS_W*>(param1);
    if (paths == nullptr || paths->Target == nullptr)
        return 0;
    // A delete still pending for this path would remove the newly copied file at the next restart.
    RemovePendingDelete(paths->Target);
    // A failure is just recorded; the copied file stays and the queue goes on.
    if (HasFileName(paths->Target, L"version.xml") && !GrantUsersFullAccess(paths->Target))
        static_cast<InstallPassState*>(context)->accessFailed = true;
    return 0;
}

UINT CALLBACK ProbeFileCallback(PVOID, UINT n, UINT_PTR param1, UINT_PTR)
{
    DWORD openError = ERROR_SUCCESS;
    // param1 is read as a FILEPATHS_W for these two codes alone, since its meaning depends on the
    // notification. A missing target yields an error that stops the pass.
    if (n == SPFILENOTIFY_STARTDELETE || n == SPFILENOTIFY_STARTCOPY) {
        auto* paths = reinterpret_cast<const FILEPATHS_W*>(param1);
        openError = paths && paths->Target ? OpenForDeleteError(paths->Target) : ERROR_INVALID_PARAMETER;
    }
    return ProbeNotificationResult(n, openError);
}

std::wstring WithoutPendingDelete(const std::wstring& multiSz, const std::wstring& target, bool& removed)
{
    removed = false;
    std::vector<std::wstring> items;
    for (size_t pos = 0; pos < multiSz.size();) {
        // Empty items are kept, because an empty destination is what marks a delete. "A", NUL,
        // NUL, "B", NUL, "C", NUL, NUL splits into A, "", B, C, "": the pairs (A, "") and (B, C),
        // then the end.
        size_t end = multiSz.find(L'\0', pos);
        if (end == std::wstring::npos)
            end = multiSz.size();
        items.push_back(multiSz.substr(pos, end - pos));
        pos = end + 1;
    }
    // Pairs of (source, destination); an empty string in the source slot ends the list.
    std::wstring out;
    for (size_t i = 0; i + 1 < items.size(); i += 2) {
        const std::wstring& source = items[i];
        if (source.empty())
            break;
        if (!removed && items[i + 1].empty() && source.size() > 4 && _wcsicmp(source.c_str() + 4, target.c_str()) == 0) {
            removed = true;
            continue;
        }
        out += source + L'\0' + items[i + 1] + L'\0';
    }
    out += L'\0';
    return out;
}

void RemovePendingDelete(const std::wstring& target)
{
    win::UniqueKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kSessionManager, 0, KEY_READ | KEY_WRITE | Explicit32(), key.put()) !=
        ERROR_SUCCESS)
        return;
    DWORD size = 0, type = 0;
    // This first query gets the size and type. If the value grows before the second one, that
    // query fails and the registry is left as it was.
    if (RegQueryValueExW(key.get(), kPendingValue, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_MULTI_SZ || size == 0)
        return;
    std::wstring value(size / sizeof(wchar_t) + 2, L'\0');
    if (RegQueryValueExW(key.get(), kPendingValue, nullptr, &type, reinterpret_cast<BYTE*>(&value[0]), &size) !=
        ERROR_SUCCESS)
        return;
    value.resize(size / sizeof(wchar_t));
    bool removed = false;
    std::wstring shortened = WithoutPendingDelete(value, target, removed);
    if (removed)
        RegSetValueExW(key.get(), kPendingValue, 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(shortened.data()),
                       static_cast<DWORD>(shortened.size() * sizeof(wchar_t)));
}

// Users may read, write, run and delete the file; changing its access list or owner stays
// with administrators (GENERIC_ALL would give both).
PACL WithUsersModifyEntry(PACL current)
{
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID users = nullptr;
    if (!AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS, 0, 0, 0, 0, 0, 0,
                                  &users))
        return nullptr;
    EXPLICIT_ACCESSW access = {};
    access.grfAccessPermissions = FILE_GENERIC_READ | FILE_GENERIC_WRITE | FILE_GENERIC_EXECUTE | DELETE;
    access.grfAccessMode = GRANT_ACCESS;
    access.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    access.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    access.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
    access.Trustee.ptstrName = static_cast<LPWSTR>(users);
    PACL updated = nullptr;
    // The new list merges this entry into the rights already in current and holds its own copy of
    // the SID, so the SID can be freed afterwards.
    if (SetEntriesInAclW(1, &access, current, &updated) != ERROR_SUCCESS)
        updated = nullptr;
    FreeSid(users);
    return updated;
}

bool GrantUsersFullAccess(const std::wstring& file)
{
    // current points into descriptor, so the descriptor must stay allocated until the new list has
    // been built from it.
    PACL current = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (GetNamedSecurityInfoW(file.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &current,
                              nullptr, &descriptor) != ERROR_SUCCESS)
        return false;
    PACL updated = WithUsersModifyEntry(current);
    bool ok = updated != nullptr &&
              SetNamedSecurityInfoW(const_cast<wchar_t*>(file.c_str()), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, updated, nullptr) == ERROR_SUCCESS;
    if (updated)
        LocalFree(updated);
    LocalFree(descriptor);
    return ok;
}
