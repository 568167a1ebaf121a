/*
 * Runs each newer system function where the system has it and an older substitute where it does
 * not. Every public wrapper fetches its pointer from the live NewerApiSeam table on each call, so
 * a test's override takes effect at once; a null entry selects the substitute or, for the pipe
 * query, a plain failure. Registry reads go through a private copy of the value, which is
 * expanded, terminated and checked before anything reaches the caller's buffer. The only state
 * kept between calls, besides that table, is the atomic tick count, which threads may advance
 * together.
 */
#include "newer_api.h"

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "system_library.h"
#include "win_handles.h"

namespace newer {
namespace {

constexpr DWORD kBehindLimit = 0x80000000u;  // a 32-bit count further behind than this wrapped
constexpr DWORD kKeyNameChars = 256;          // a registry key name has at most 255 characters
constexpr DWORD kValueNameChars = 16384;      // a value name at most 16383
// RRF_SUBKEY_WOW6464KEY and RRF_SUBKEY_WOW6432KEY: the registry view of the sub-key.
constexpr DWORD kSubKey64View = 0x00010000;
constexpr DWORD kSubKey32View = 0x00020000;
constexpr LSTATUS kDataNotAccepted = 592;  // ERROR_DATA_NOT_ACCEPTED: a number of the wrong size

// GetModuleHandleW adds no reference, so the caller must not free the handle.
HMODULE SystemModule(const wchar_t* name)
{
    HMODULE module = GetModuleHandleW(name);
    return module ? module : LoadSystemLibrary(name);  // a system library stays loaded
}

// --- XP forms -------------------------------------------------------------------------------

int XpCompareStringOrdinal(const wchar_t* first, int firstLength, const wchar_t* second, int secondLength,
                           BOOL ignoreCase)
{
    // 0 differs from all three comparison results, so a caller can tell failure from an order.
    if (!first || !second) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Copies, because upper-casing below works in place. A negative length measures up to the NUL;
    // any other is taken as given, so NULs inside the text take part in the comparison.
    std::wstring a(first, firstLength < 0 ? wcslen(first) : static_cast<size_t>(firstLength));
    std::wstring b(second, secondLength < 0 ? wcslen(second) : static_cast<size_t>(secondLength));
    if (ignoreCase) {
        for (std::wstring* text : {&a, &b}) {
            // The invariant locale's upper case without linguistic casing is the system's simple table.
            const int length = static_cast<int>(text->size());
            // An empty text is skipped because LCMapStringW rejects a length of 0. The mapping is
            // one unit for one unit, so any other returned length is a failure.
            if (length > 0 && LCMapStringW(LOCALE_INVARIANT, LCMAP_UPPERCASE, text->c_str(), length, &(*text)[0],
                                           length) != length)
                return 0;
        }
    }
    // Compares code units, and a text that is a prefix of the other is the lesser. "a" (0x61) is
    // greater than "B" (0x42), but with ignoreCase it becomes "A" (0x41) and is less.
    const int order = a.compare(b);
    return order < 0 ? CSTR_LESS_THAN : order > 0 ? CSTR_GREATER_THAN : CSTR_EQUAL;
}

// The RRF_RT_* bit of a value type; 0 for types that only RRF_RT_ANY admits.
DWORD RestrictionBit(DWORD type)
{
    switch (type) {
    case REG_NONE: return RRF_RT_REG_NONE;
    case REG_SZ: return RRF_RT_REG_SZ;
    case REG_EXPAND_SZ: return RRF_RT_REG_EXPAND_SZ;
    case REG_BINARY: return RRF_RT_REG_BINARY;
    case REG_DWORD: return RRF_RT_REG_DWORD;
    case REG_MULTI_SZ: return RRF_RT_REG_MULTI_SZ;
    case REG_QWORD: return RRF_RT_REG_QWORD;
    default: return 0;
    }
}

// Tests the type after any expansion. RRF_RT_DWORD admits both REG_DWORD and REG_BINARY, so 4
// binary bytes pass and 3 give kDataNotAccepted. Flags without any type bit reject every value.
LSTATUS CheckRestriction(DWORD flags, DWORD type, size_t size)
{
    const DWORD restriction = flags & RRF_RT_ANY;
    if (restriction == RRF_RT_ANY)
        return ERROR_SUCCESS;
    if ((restriction & RestrictionBit(type)) == 0)
        return ERROR_UNSUPPORTED_TYPE;
    // Binary data read as a number must have its size.
    if (type == REG_BINARY && (((restriction & RRF_RT_DWORD) == RRF_RT_DWORD && size != sizeof(DWORD)) ||
                               ((restriction & RRF_RT_QWORD) == RRF_RT_QWORD && size != sizeof(ULONGLONG))))
        return kDataNotAccepted;
    return ERROR_SUCCESS;
}

// Asks for the size, then reads; another process may change the value between the two calls, hence
// the loop.
LSTATUS QueryValue(HKEY key, const wchar_t* value, DWORD& type, std::vector<BYTE>& data)
{
    for (;;) {
        DWORD size = 0;
        LSTATUS status = RegQueryValueExW(key, value, nullptr, &type, nullptr, &size);
        if (status != ERROR_SUCCESS)
            return status;
        data.assign(size, 0);
        status = RegQueryValueExW(key, value, nullptr, &type, data.data(), &size);
        if (status == ERROR_MORE_DATA)
            continue;  // the value grew in between
        // The value may also have shrunk, so the size from the second call decides.
        data.resize(size);
        return status;
    }
}

// Whole characters only: 7 bytes give 3, and the odd byte is dropped. NULs stay in the text.
// Copying avoids reading the bytes through a pointer of another type.
std::wstring TextOf(const std::vector<BYTE>& data)
{
    std::wstring text(data.size() / sizeof(wchar_t), L'\0');
    if (!text.empty())
        memcpy(&text[0], data.data(), text.size() * sizeof(wchar_t));
    return text;
}

// Stores exactly the characters of the text and adds no NUL; a terminator must already be part of
// it.
void SetText(std::vector<BYTE>& data, const std::wstring& text)
{
    data.assign(reinterpret_cast<const BYTE*>(text.data()),
                reinterpret_cast<const BYTE*>(text.data() + text.size()));
}

// Environment references expanded; the result ends with its NUL.
bool ExpandText(std::vector<BYTE>& data)
{
    std::wstring text = TextOf(data);
    // Stored text may carry its NUL, several or none; everything from the first one on is cut.
    text = text.substr(0, text.find(L'\0'));
    const DWORD needed = ExpandEnvironmentStringsW(text.c_str(), nullptr, 0);
    if (needed == 0)
        return false;
    // The count includes the NUL, so the result keeps it: "%A%x" with A set to "yy" needs 4
    // characters, 8 bytes.
    std::wstring expanded(needed, L'\0');
    if (ExpandEnvironmentStringsW(text.c_str(), &expanded[0], needed) != needed)
        return false;
    SetText(data, expanded);
    return true;
}

// A text value ends with one NUL, a list of texts with two.
void TerminateText(DWORD type, std::vector<BYTE>& data)
{
    std::wstring text = TextOf(data);
    const size_t nuls = type == REG_MULTI_SZ ? 2 : 1;
    size_t present = 0;
    // Counts from the end and stops at the number required, so surplus NULs are left as stored.
    while (present < nuls && present < text.size() && text[text.size() - 1 - present] == L'\0')
        ++present;
    // An odd byte count is rewritten even when the NULs are there, which drops the stray byte.
    if (present == nuls && data.size() % sizeof(wchar_t) == 0)
        return;
    // A REG_SZ of "ab" without a NUL grows from 4 to 6 bytes; an empty REG_MULTI_SZ becomes two
    // NULs, 4 bytes.
    text.append(nuls - present, L'\0');
    SetText(data, text);
}

// Reads from a key that is already open. Type and size describe the value as delivered, after
// expansion and termination, not as stored.
LSTATUS XpRegGetValueOpen(HKEY key, const wchar_t* value, DWORD flags, DWORD* type, void* data, DWORD* bytes)
{
    DWORD found = REG_NONE;
    std::vector<BYTE> content;
    LSTATUS status = QueryValue(key, value, found, content);
    if (status != ERROR_SUCCESS)
        return status;
    if (found == REG_EXPAND_SZ && !(flags & RRF_NOEXPAND)) {
        if (!ExpandText(content))
            return static_cast<LSTATUS>(GetLastError());
        // From here on the value counts as plain text, so the restriction must admit
        // RRF_RT_REG_SZ.
        found = REG_SZ;
    }
    if (found == REG_SZ || found == REG_EXPAND_SZ || found == REG_MULTI_SZ)
        TerminateText(found, content);
    // Must be read before *bytes is overwritten with the size needed.
    const DWORD room = bytes ? *bytes : 0;
    if (type)
        *type = found;
    if (bytes)
        *bytes = static_cast<DWORD>(content.size());
    // Type and size are already reported, so a caller learns them even when the type is refused or
    // the buffer is too small. Without a buffer the call ends here as a size query.
    status = CheckRestriction(flags, found, content.size());
    if (status != ERROR_SUCCESS || !data)
        return status;
    if (room < content.size())
        return ERROR_MORE_DATA;
    if (!content.empty())
        memcpy(data, content.data(), content.size());
    return ERROR_SUCCESS;
}

LSTATUS XpRegGetValue(HKEY key, const wchar_t* subKey, const wchar_t* value, DWORD flags, DWORD* type, void* data,
                      DWORD* bytes)
{
    // A buffer needs its size. Asking for REG_EXPAND_SZ while letting it expand contradicts
    // itself, since the value would arrive as REG_SZ; only RRF_RT_ANY may combine the two.
    if ((data && !bytes) ||
        ((flags & RRF_RT_REG_EXPAND_SZ) && !(flags & RRF_NOEXPAND) && (flags & RRF_RT_ANY) != RRF_RT_ANY))
        return ERROR_INVALID_PARAMETER;
    // Kept for the zeroing at the end: by then *bytes may hold the size of a value larger than the
    // buffer, and clearing that much would write past it.
    const DWORD room = data && bytes ? *bytes : 0;
    LSTATUS status;
    if (subKey && *subKey) {
        REGSAM access = KEY_QUERY_VALUE;
        if (flags & kSubKey64View)
            access |= KEY_WOW64_64KEY;
        if (flags & kSubKey32View)
            access |= KEY_WOW64_32KEY;
        win::UniqueKey opened;
        status = RegOpenKeyExW(key, subKey, 0, access, opened.put());
        if (status == ERROR_SUCCESS)
            status = XpRegGetValueOpen(opened.get(), value, flags, type, data, bytes);
    } else {
        status = XpRegGetValueOpen(key, value, flags, type, data, bytes);
    }
    // Covers ERROR_MORE_DATA as well, but not the invalid parameters refused above.
    if (status != ERROR_SUCCESS && (flags & RRF_ZEROONFAILURE) && data)
        memset(data, 0, room);
    return status;
}

// Calls itself for each sub-key, always with a name, so a named key is emptied of sub-keys and
// then deleted together with its values. Only a call without a name goes on to delete values one
// by one. A failure stops the work, and what was deleted by then stays deleted.
LSTATUS XpRegDeleteTree(HKEY key, const wchar_t* subKey)
{
    const bool named = subKey && *subKey;
    win::UniqueKey opened;
    if (named) {
        const LSTATUS status = RegOpenKeyExW(key, subKey, 0, KEY_READ | KEY_SET_VALUE, opened.put());
        if (status != ERROR_SUCCESS)
            return status;
    }
    HKEY target = named ? opened.get() : key;
    for (;;) {  // every sub-key with what is below it; the first one again until none is left
        wchar_t name[kKeyNameChars];
        DWORD length = kKeyNameChars;
        // Index 0 each time, because a deletion moves the remaining keys down and a rising index
        // would skip some.
        LSTATUS status = RegEnumKeyExW(target, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        if (status == ERROR_SUCCESS)
            status = XpRegDeleteTree(target, name);
        // Returning is also what ends the loop: a key that cannot be deleted would come up at
        // index 0 forever.
        if (status != ERROR_SUCCESS)
            return status;
    }
    if (named) {
        // Closed first, since a deleted key lingers until its last handle is closed.
        opened.reset();
        return RegDeleteKeyW(key, subKey);
    }
    std::vector<wchar_t> name(kValueNameChars);
    for (;;) {
        // Set anew in each round, because the call replaces it with the length of the name found.
        DWORD length = kValueNameChars;
        LSTATUS status = RegEnumValueW(target, 0, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            return ERROR_SUCCESS;
        if (status == ERROR_SUCCESS)
            status = RegDeleteValueW(target, name.data());
        if (status != ERROR_SUCCESS)
            return status;
    }
}

}  // namespace

// With 0x1FFFFFFF0 kept, a count of 0x10 is 0xFFFFFFE0 behind, beyond kBehindLimit, so it is a
// wrap and gives 0x200000010. A count of 0xFFFFFFE0 is only 0x10 behind, so the kept value is
// returned and the time does not step back.
ULONGLONG ExtendTickCount(std::atomic<ULONGLONG>& state, DWORD now)
{
    ULONGLONG kept = state.load();
    for (;;) {
        const DWORD last = static_cast<DWORD>(kept);
        ULONGLONG wraps = kept >> 32;
        if (now < last) {
            if (last - now < kBehindLimit)
                return kept;
            ++wraps;
        }
        const ULONGLONG next = (wraps << 32) | now;
        // A failed exchange reloads kept with what another thread stored, and the next round
        // judges now against that.
        if (next == kept || state.compare_exchange_weak(kept, next))
            return next;
    }
}

ULONGLONG XpTickCount64()
{
    static std::atomic<ULONGLONG> state{0};
    return ExtendTickCount(state, GetTickCount());
}

ULONGLONG TickCount64()
{
    const auto call = NewerApiSeam::Get().getTickCount64;
    return call ? call() : XpTickCount64();
}

int CompareStringOrdinal(const wchar_t* first, int firstLength, const wchar_t* second, int secondLength,
                         BOOL ignoreCase)
{
    const auto call = NewerApiSeam::Get().compareStringOrdinal;
    return call ? call(first, firstLength, second, secondLength, ignoreCase)
                : XpCompareStringOrdinal(first, firstLength, second, secondLength, ignoreCase);
}

BOOL WINAPI GetNamedPipeServerProcessId(HANDLE pipe, PULONG processId)
{
    const auto call = NewerApiSeam::Get().getNamedPipeServerProcessId;
    if (call)
        return call(pipe, processId);
    // The process id is left unwritten, so callers must look at the result first.
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
    return FALSE;
}

LSTATUS RegGetValueW(HKEY key, const wchar_t* subKey, const wchar_t* value, DWORD flags, DWORD* type, void* data,
                    DWORD* bytes)
{
    const auto call = NewerApiSeam::Get().regGetValue;
    return call ? call(key, subKey, value, flags, type, data, bytes)
                : XpRegGetValue(key, subKey, value, flags, type, data, bytes);
}

LSTATUS RegDeleteKeyExW(HKEY key, const wchar_t* subKey, REGSAM view, DWORD reserved)
{
    const auto call = NewerApiSeam::Get().regDeleteKeyEx;
    // The older call has no view parameter, so view and reserved are dropped.
    return call ? call(key, subKey, view, reserved) : RegDeleteKeyW(key, subKey);
}

LSTATUS RegDeleteTreeW(HKEY key, const wchar_t* subKey)
{
    const auto call = NewerApiSeam::Get().regDeleteTree;
    return call ? call(key, subKey) : XpRegDeleteTree(key, subKey);
}

// Runs when the live table is first used. The modules are never freed here, so the pointers can be
// kept for the life of the process.
NewerApiCalls NewerApiCalls::Real()
{
    const HMODULE kernel = SystemModule(L"kernel32.dll");
    const HMODULE advapi = SystemModule(L"advapi32.dll");
    NewerApiCalls calls{};
    calls.getTickCount64 = ProcAddress<decltype(calls.getTickCount64)>(kernel, "GetTickCount64");
    calls.compareStringOrdinal = ProcAddress<decltype(calls.compareStringOrdinal)>(kernel, "CompareStringOrdinal");
    calls.getNamedPipeServerProcessId =
        ProcAddress<decltype(calls.getNamedPipeServerProcessId)>(kernel, "GetNamedPipeServerProcessId");
    calls.regGetValue = ProcAddress<decltype(calls.regGetValue)>(advapi, "RegGetValueW");
    calls.regDeleteKeyEx = ProcAddress<decltype(calls.regDeleteKeyEx)>(advapi, "RegDeleteKeyExW");
    calls.regDeleteTree = ProcAddress<decltype(calls.regDeleteTree)>(advapi, "RegDeleteTreeW");
    return calls;
}

}  // namespace newer
