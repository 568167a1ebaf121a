// System queries and DLLARBITRATE. The administrator test asks for the group membership of the
// session's user rather than of this process's token: an elevated launcher started by another
// account must not take the session's user for an administrator.
#include "system_actions.h"

#include <lm.h>
#include <wininet.h>
#include <wtsapi32.h>

#include <algorithm>
#include <cwchar>

#include "debug_log.h"
#include "machine_table.h"
#include "script_engine.h"
#include "string_helpers.h"
#include "system_library.h"
#include "variables.h"
#include "win_handles.h"

namespace {

constexpr wchar_t kSessionManagerKey[] = L"SYSTEM\\CurrentControlSet\\Control\\Session Manager";
// Windows carries out this list at the next start, before the files are in use; MoveFileExW adds
// to it when a move is delayed until reboot.
constexpr wchar_t kPendingRenamesValue[] = L"PendingFileRenameOperations";
constexpr wchar_t kNtPathPrefix[] = L"\\??\\";
// StripNtPrefix cuts a path after this many characters, the prefix not counted.
constexpr size_t kRenamePathChars = 259;
constexpr wchar_t kInternetAgent[] = L"ZK DruvexSetup";

using ProcessIdToSessionIdFn = BOOL(WINAPI*)(DWORD, DWORD*);
using IsWellKnownSidFn = BOOL(WINAPI*)(PSID, WELL_KNOWN_SID_TYPE);

// WinINet reports failure with a null handle, not INVALID_HANDLE_VALUE, so null is the empty state
// here.
struct InternetTraits {
    static HINTERNET invalid() { return nullptr; }
    static bool valid(HINTERNET h) { return h != nullptr; }
    static void close(HINTERNET h) { InternetCloseHandle(h); }
};
using UniqueInternet = win::Scoped<HINTERNET, InternetTraits>;

// Holds one text about a session, in memory that the WTS API allocated. get() is null when the
// query failed, and its pointer is good only while the object lives.
class WtsText {
public:
    WtsText(DWORD session, WTS_INFO_CLASS what)
    {
        DWORD bytes = 0;
        if (!WTSQuerySessionInformationW(WTS_CURRENT_SERVER_HANDLE, session, what, &text_, &bytes))
            text_ = nullptr;
    }
    ~WtsText()
    {
        if (text_ != nullptr)
            WTSFreeMemory(text_);
    }
    WtsText(const WtsText&) = delete;
    WtsText& operator=(const WtsText&) = delete;
    const wchar_t* get() const { return text_; }

private:
    LPWSTR text_ = nullptr;
};

// Compares the group's SID, not its name, because Windows translates the name: the group is called
// "Administratoren" on a German system. A name that cannot be resolved counts as no match.
bool IsAdministratorsGroup(const wchar_t* group, IsWellKnownSidFn isWellKnownSid)
{
    BYTE sid[SECURITY_MAX_SID_SIZE];
    DWORD sidSize = sizeof sid;
    wchar_t domain[256];
    DWORD domainChars = _countof(domain);
    SID_NAME_USE use;
    if (!LookupAccountNameW(nullptr, group, sid, &sidSize, domain, &domainChars, &use))
        return false;
    return isWellKnownSid(sid, WinBuiltinAdministratorsSid) != FALSE;
}

bool AccountIsAdministrator(const std::wstring& account, IsWellKnownSidFn isWellKnownSid)
{
    LOCALGROUP_USERS_INFO_0* groups = nullptr;
    DWORD read = 0;
    DWORD total = 0;
    // LG_INCLUDE_INDIRECT also reports local groups the user belongs to through a global group, as
    // is usual for domain administrators. The API allocates the list, so it has to be freed on
    // each way out.
    const NET_API_STATUS status = NetUserGetLocalGroups(nullptr, account.c_str(), 0, LG_INCLUDE_INDIRECT,
                                                        reinterpret_cast<BYTE**>(&groups), MAX_PREFERRED_LENGTH,
                                                        &read, &total);
    if (status != NERR_Success) {
        KVDebugLog(L"IsSessionUserAdmin: NetUserGetLocalGroups(%ls) failed:%lu", account.c_str(), status);
        if (groups != nullptr)
            NetApiBufferFree(groups);
        return false;
    }
    bool admin = false;
    for (DWORD index = 0; index < read && !admin; ++index)
        admin = IsAdministratorsGroup(groups[index].lgrui0_name, isWellKnownSid);
    NetApiBufferFree(groups);
    return admin;
}

// The entries of a REG_MULTI_SZ value, empty ones included: a pending deletion is a source
// followed by an empty target.
bool ReadMultiSzEntries(HKEY root, const wchar_t* keyPath, const wchar_t* valueName,
                        std::vector<std::wstring>& entries)
{
    win::UniqueKey key;
    if (RegOpenKeyExW(root, keyPath, 0, KEY_QUERY_VALUE, key.put()) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    DWORD bytes = 0;
    if (RegQueryValueExW(key.get(), valueName, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        type != REG_MULTI_SZ || bytes < sizeof(wchar_t))
        return false;
    // Rounding down and adding one leaves room for an odd byte count and keeps a zero behind the
    // data.
    std::vector<wchar_t> data(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key.get(), valueName, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &bytes) !=
        ERROR_SUCCESS)
        return false;
    // Taken from the second query, which may have returned fewer bytes than the first announced.
    const size_t chars = bytes / sizeof(wchar_t);
    // Steps over one NUL per entry and does not stop at an empty one, or the pairs behind a
    // deletion would be lost. The characters a, NUL, NUL, b, NUL, c, NUL, NUL give "a", "", "b",
    // "c" and a last "" from the NUL that closes the list.
    for (size_t position = 0; position < chars;) {
        const size_t length = wcsnlen(data.data() + position, chars - position);
        entries.emplace_back(data.data() + position, length);
        position += length + 1;
    }
    return true;
}

bool StripNtPrefix(const std::wstring& path, std::wstring& out)
{
    const size_t prefix = path.find(kNtPathPrefix);
    if (prefix == std::wstring::npos)
        return false;
    out = path.substr(prefix + wcslen(kNtPathPrefix), kRenamePathChars);
    return true;
}

// <0 when a is older than b, 0 when equal, >0 when newer.
int CompareVersions(const DWORD a[4], const DWORD b[4])
{
    for (int part = 0; part < 4; ++part) {
        const WORD left = static_cast<WORD>(a[part]);
        const WORD right = static_cast<WORD>(b[part]);
        if (left != right)
            return left < right ? -1 : 1;
    }
    return 0;
}

void ReplaceWithNewer(const std::wstring& newer, const std::wstring& older)
{
    // CopyFileW refuses to overwrite a read-only or hidden file, so these attributes are cleared
    // first. It also copies attributes, which is why the source is reset as well. A failed copy is
    // only logged.
    SetFileAttributesW(newer.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    SetFileAttributesW(older.c_str(), FILE_ATTRIBUTE_ARCHIVE);
    if (CopyFileW(newer.c_str(), older.c_str(), FALSE))
        KVDebugLog(L"DLLARBITRATE: %ls replaces %ls", newer.c_str(), older.c_str());
    else
        KVDebugLog(L"DLLARBITRATE: CopyFileW(%ls, %ls) failed:%lu", newer.c_str(), older.c_str(), GetLastError());
}

}  // namespace

void SetArchitectureVariable(CScriptEngine& engine)
{
    using GetNativeSystemInfoFn = void(WINAPI*)(LPSYSTEM_INFO);
    // Looked up at run time, so the launcher still starts where the function does not exist; the
    // answer is then "x86". Unlike GetSystemInfo, it names the real processor to a 32-bit process
    // under WoW64.
    const auto getNativeSystemInfo =
        ProcAddress<GetNativeSystemInfoFn>(GetModuleHandleW(L"kernel32.dll"), "GetNativeSystemInfo");
    const wchar_t* architecture = L"x86";
    if (getNativeSystemInfo != nullptr) {
        SYSTEM_INFO info{};
        getNativeSystemInfo(&info);
        switch (info.wProcessorArchitecture) {
        case PROCESSOR_ARCHITECTURE_IA64:
        case PROCESSOR_ARCHITECTURE_AMD64:
        case PROCESSOR_ARCHITECTURE_IA32_ON_WIN64:
            architecture = L"x64";
            break;
        default:
            break;
        }
    }
    engine.Variables().SetString(L"ARCHITECTURE", architecture);
}

bool IsSessionUserAdmin()
{
    // Both modules stay loaded until the function returns, because the two function pointers below
    // point into them. Whatever cannot be loaded or asked gives "not an administrator".
    win::UniqueModule kernel(LoadSystemLibrary(L"Kernel32.DLL"));
    win::UniqueModule advapi(LoadSystemLibrary(L"Advapi32.DLL"));
    if (!kernel || !advapi)
        return false;
    const auto processIdToSessionId = ProcAddress<ProcessIdToSessionIdFn>(kernel.get(), "ProcessIdToSessionId");
    const auto isWellKnownSid = ProcAddress<IsWellKnownSidFn>(advapi.get(), "IsWellKnownSid");
    DWORD session = 0;
    if (processIdToSessionId == nullptr || isWellKnownSid == nullptr ||
        !processIdToSessionId(GetCurrentProcessId(), &session))
        return false;
    const WtsText user(session, WTSUserName);
    const WtsText domain(session, WTSDomainName);
    // The user name is empty for a session nobody is logged on to, which leaves no account to look
    // up.
    if (user.get() == nullptr || domain.get() == nullptr || user.get()[0] == L'\0')
        return false;
    return AccountIsAdministrator(std::wstring(domain.get()) + L"\\" + user.get(), isWellKnownSid);
}

// Asks for the connection state first, so without a connection no request is made. After that,
// getting a handle for the address is enough: nothing is read from it, and an HTTP error page
// counts as reachable too.
bool InternetAddressReachable(const std::wstring& address)
{
    DWORD flags = 0;
    if (!Machine().internetGetConnectedState(&flags))
        return false;
    UniqueInternet internet(InternetOpenW(kInternetAgent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!internet)
        return false;
    // INTERNET_FLAG_RELOAD goes past the cache, since a stored copy would prove nothing about the
    // connection. Being declared after the session handle, this one is closed before it.
    UniqueInternet url(InternetOpenUrlW(internet.get(), address.c_str(), nullptr, 0, INTERNET_FLAG_RELOAD, 0));
    if (!url)
        KVDebugLog(L"GET_INTERNET_CONNECTION_STATE: InternetOpenUrlW failed:%lu", GetLastError());
    return static_cast<bool>(url);
}

void DoGetInternetConnectionState(CScriptEngine& engine, const ActionCall&)
{
    const std::wstring address = engine.Variables().GetString(L"WEBUSEFULINFO_URL");
    engine.Variables().SetInt(L"CONNECT_STATE", InternetAddressReachable(address) ? 1 : 0);
}

std::vector<PendingRename> PendingReplacements(const std::vector<std::wstring>& entries)
{
    std::vector<PendingRename> kept;
    // Takes two entries at a time and drops an unpaired last one, such as the empty entry
    // ReadMultiSzEntries makes of the closing NUL.
    for (size_t index = 0; index + 1 < entries.size(); index += 2) {
        PendingRename rename;
        if (entries[index + 1].empty() || !StripNtPrefix(entries[index], rename.source) ||
            !StripNtPrefix(entries[index + 1], rename.target))
            continue;
        kept.push_back(rename);
    }
    return kept;
}

// Changes the waiting source files and leaves the registry list as it is. Each pair is met in both
// orders, so copying only when the first is newer covers both cases. For one target with sources
// of versions 1, 3 and 2, the first copies nothing, the second overwrites the other two, and all
// three end at 3.
void ArbitratePendingRenames(HKEY root, const wchar_t* keyPath)
{
    std::vector<std::wstring> entries;
    if (!ReadMultiSzEntries(root, keyPath, kPendingRenamesValue, entries))
        return;
    const std::vector<PendingRename> renames = PendingReplacements(entries);
    for (size_t i = 0; i < renames.size(); ++i) {
        for (size_t j = 0; j < renames.size(); ++j) {
            if (i == j || CompareNoCase(renames[i].target, renames[j].target) != 0)
                continue;
            DWORD first[4];
            DWORD second[4];
            // Versions are read anew for each pair because an earlier copy may have changed either
            // file. When one of them cannot be read, the pair is left alone.
            if (!GetFileVersionString(renames[i].source.c_str(), first) ||
                !GetFileVersionString(renames[j].source.c_str(), second))
                continue;
            if (CompareVersions(first, second) > 0)
                ReplaceWithNewer(renames[i].source, renames[j].source);
        }
    }
}

void DoDllArbitrate(CScriptEngine&, const ActionCall&)
{
    ArbitratePendingRenames(HKEY_LOCAL_MACHINE, kSessionManagerKey);
}
