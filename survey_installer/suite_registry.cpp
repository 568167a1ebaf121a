/*
 * Reads and writes the suite's values under HKEY_LOCAL_MACHINE, along with a few general DWORD
 * helpers. The install date, the guid and the default version limit go to both registry views
 * through BothViews, and are read back from the 32-bit view. The auto-send values use the view the
 * process has by default. Some writers create the store key and others need it to exist already,
 * so on a new system the order of calls matters: WriteInstallDate or WriteSuiteGuid has to come
 * before WriteDefaultUnsupportVersion.
 */
#include "suite_registry.h"

#include <rpc.h>
#include <objbase.h>

#include "win_handles.h"

namespace suite {
namespace {

using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);

// The views a "both views" write goes to.
int BothViews(REGSAM (&views)[2])
{
    // The return value is the number of entries filled. Without WOW64 views[1] stays unset, so
    // loops must stop at that count.
    views[0] = Explicit32View();
    if (!IsRunningOnWow64())
        return 1;
    views[1] = KEY_WOW64_64KEY;
    return 2;
}

// Creates the key when it is missing; on failure the result is empty, which callers test before
// writing.
win::UniqueKey CreateStoreKey(REGSAM view)
{
    win::UniqueKey key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kStoreKey, 0, nullptr, 0, KEY_WRITE | KEY_READ | view, nullptr,
                        key.put(), nullptr) != ERROR_SUCCESS)
        key.reset();
    return key;
}

// Opens an existing key and leaves a missing one missing, again with an empty result on failure.
win::UniqueKey OpenStoreKey(REGSAM access, REGSAM view)
{
    win::UniqueKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kStoreKey, 0, access | view, key.put()) != ERROR_SUCCESS)
        key.reset();
    return key;
}

void SetQword(HKEY key, const wchar_t* name, ULONGLONG value)
{
    RegSetValueExW(key, name, 0, REG_QWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void SetDword(HKEY key, const wchar_t* name, DWORD value)
{
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

bool QueryDword(HKEY key, const wchar_t* name, DWORD& value)
{
    DWORD size = sizeof value, type = 0;
    // A value of another type or size is refused, but may already have changed the output, which
    // therefore counts only after true.
    return RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
           type == REG_DWORD && size == sizeof value;
}

std::wstring NewGuidText()
{
    GUID guid;
    // The brace form has 38 characters plus the NUL, so 64 leaves room. A failure gives an empty
    // text, and WriteSuiteGuid then writes nothing.
    wchar_t text[64] = {};
    if (FAILED(CoCreateGuid(&guid)) || StringFromGUID2(guid, text, 64) == 0)
        return {};
    return text;
}

}  // namespace

bool IsRunningOnWow64()
{
    auto fn = reinterpret_cast<IsWow64ProcessFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "IsWow64Process")));
    BOOL wow64 = FALSE;
    // A missing export or a failed query counts as not running under WOW64.
    return fn != nullptr && fn(GetCurrentProcess(), &wow64) && wow64;
}

REGSAM Explicit32View()
{
    return IsRunningOnWow64() ? KEY_WOW64_32KEY : 0;
}

ULONGLONG CurrentUtcFileTime()
{
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    // Widened before the shift, because shifting a 32-bit value by 32 is undefined.
    return (ULONGLONG(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

void WriteInstallDate()
{
    REGSAM views[2];
    // Taken once before the loop so that both views get the same date.
    ULONGLONG now = CurrentUtcFileTime();
    for (int i = 0, n = BothViews(views); i < n; ++i) {
        if (auto key = CreateStoreKey(views[i]))
            SetQword(key.get(), L"InstallDate", now);
    }
}

// Reports just whether an eight-byte value is there; the date itself is not handed out.
bool ReadInstallDate()
{
    auto key = OpenStoreKey(KEY_READ, Explicit32View());
    ULONGLONG value = 0;
    DWORD size = sizeof value;
    return key && RegQueryValueExW(key.get(), L"InstallDate", nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                                   &size) == ERROR_SUCCESS && size == sizeof value;
}

// Braces are required as well: a value that is a bare UUID or has other characters around
// it is not the brace form the store holds.
bool IsBraceGuid(const std::wstring& text)
{
    // The length test comes first, as front() and back() must not be called on an empty text.
    if (text.size() != 38 || text.front() != L'{' || text.back() != L'}')
        return false;
    // UuidFromStringW takes the 36 characters without braces and a non-const pointer, hence the
    // inner copy.
    std::wstring inner = text.substr(1, 36);
    UUID uuid;
    return UuidFromStringW(reinterpret_cast<RPC_WSTR>(&inner[0]), &uuid) == RPC_S_OK;
}

std::wstring LoadValidGuid()
{
    auto key = OpenStoreKey(KEY_READ, Explicit32View());
    if (!key)
        return {};
    wchar_t value[257] = {};
    // 512 bytes are 256 characters of the 257, so the terminator set below fits even after a full
    // read, when its index is 256. Registry text need not arrive terminated.
    DWORD size = 512, type = 0;
    if (RegQueryValueExW(key.get(), L"guid", nullptr, &type, reinterpret_cast<BYTE*>(value), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    value[size / sizeof(wchar_t)] = L'\0';
    std::wstring text = value;
    // A malformed guid looks the same to the caller as a missing one.
    return IsBraceGuid(text) ? text : std::wstring();
}

void WriteSuiteGuid(const std::wstring& kept)
{
    // Chosen once before the loop, so both views hold the same identifier whether it was kept or
    // newly made.
    std::wstring guid = kept.empty() ? NewGuidText() : kept;
    if (guid.empty())
        return;
    REGSAM views[2];
    for (int i = 0, n = BothViews(views); i < n; ++i) {
        if (auto key = CreateStoreKey(views[i]))
            RegSetValueExW(key.get(), L"guid", 0, REG_SZ, reinterpret_cast<const BYTE*>(guid.c_str()),
                           static_cast<DWORD>((guid.size() + 1) * sizeof(wchar_t)));
    }
}

bool ReadUnsupportVersion(DWORD& major, DWORD& minor)
{
    auto key = OpenStoreKey(KEY_READ, Explicit32View());
    return key && QueryDword(key.get(), L"UnsupportMajor", major) && QueryDword(key.get(), L"UnsupportMinor", minor);
}

// Writes the 64-bit view alone, complementing WriteMachineDword, which under WOW64 writes the
// 32-bit one. A store key missing from that view is not created.
void MirrorUnsupportVersion(DWORD major, DWORD minor)
{
    if (!IsRunningOnWow64())
        return;
    if (auto key = OpenStoreKey(KEY_WRITE, KEY_WOW64_64KEY)) {
        SetDword(key.get(), L"UnsupportMajor", major);
        SetDword(key.get(), L"UnsupportMinor", minor);
    }
}

void WriteDefaultUnsupportVersion()
{
    REGSAM views[2];
    for (int i = 0, n = BothViews(views); i < n; ++i) {
        // Opened, not created: a view without the store key gets no default.
        if (auto key = OpenStoreKey(KEY_WRITE, views[i])) {
            SetDword(key.get(), L"UnsupportMajor", 11);
            SetDword(key.get(), L"UnsupportMinor", 0);
        }
    }
}

// 0 stands for a missing key, a missing value or a wrong size, so a stored 0 cannot be told apart
// from these.
ULONGLONG ReadAutoSendDate()
{
    auto key = OpenStoreKey(KEY_READ, 0);
    ULONGLONG value = 0;
    DWORD size = sizeof value;
    if (!key || RegQueryValueExW(key.get(), L"AutoSendDate", nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                                 &size) != ERROR_SUCCESS || size != sizeof value)
        return 0;
    return value;
}

void WriteAutoSendDate(ULONGLONG date)
{
    if (auto key = OpenStoreKey(KEY_WRITE, 0))
        SetQword(key.get(), L"AutoSendDate", date);
}

// Returns 0 for a missing or wrongly typed value as well as for a stored 0.
DWORD ReadDwordValue(HKEY root, const wchar_t* keyName, const wchar_t* value)
{
    win::UniqueKey key;
    DWORD data = 0;
    if (RegOpenKeyExW(root, keyName, 0, KEY_READ, key.put()) != ERROR_SUCCESS || !QueryDword(key.get(), value, data))
        return 0;
    return data;
}

// Needs an existing key and reports failure, unlike WriteMachineDword, which creates the key and
// reports nothing.
bool WriteDwordValue(HKEY root, const wchar_t* keyName, const wchar_t* value, DWORD data)
{
    win::UniqueKey key;
    if (RegOpenKeyExW(root, keyName, 0, KEY_WRITE, key.put()) != ERROR_SUCCESS)
        return false;
    return RegSetValueExW(key.get(), value, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) ==
           ERROR_SUCCESS;
}

void WriteMachineDword(const wchar_t* keyName, const wchar_t* value, DWORD data)
{
    win::UniqueKey key;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, nullptr, 0, KEY_WRITE | Explicit32View(), nullptr, key.put(),
                        nullptr) == ERROR_SUCCESS)
        SetDword(key.get(), value, data);
}

// Returns the error code of the step that failed, so a caller can tell a missing key or value from
// denied access.
LONG ReadMachineDword(const wchar_t* keyName, const wchar_t* value, DWORD& data)
{
    win::UniqueKey key;
    LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyName, 0, KEY_READ | Explicit32View(), key.put());
    if (rc != ERROR_SUCCESS)
        return rc;
    DWORD size = sizeof data;
    return RegQueryValueExW(key.get(), value, nullptr, nullptr, reinterpret_cast<BYTE*>(&data), &size);
}

void WriteAutoSendChoice(DWORD answer)
{
    auto key = OpenStoreKey(KEY_WRITE, 0);
    if (!key)
        return;
    SetDword(key.get(), L"AutoSend", answer);
    SetQword(key.get(), L"AutoSendDate", CurrentUtcFileTime());
}

}  // namespace suite
