// The XP forms of the newer functions: each does what the system's function does (the prefix has
// them all), checked side by side on the same input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "newer_api.h"
#include "scratch_key.h"
#include "win_handles.h"

using newer::NewerApiSeam;
using testsupport::ScratchKey;

namespace {

// The newer functions as a system without them: every entry NULL, so the XP forms run.
class WithoutNewerFunctions {
public:
    // The empty braces value-initialize the table, which makes its entries null. The override
    // lasts as long as this object, so the scope of an instance decides which calls take the XP
    // forms.
    WithoutNewerFunctions() : seam_(newer::NewerApiCalls{}) {}

private:
    NewerApiSeam::Override seam_;
};

TEST(NewerApi, TheSystemOffersEveryFunction)
{
    // The side-by-side checks below compare with these; a missing one would compare nothing.
    const newer::NewerApiCalls real = newer::NewerApiCalls::Real();
    EXPECT_NE(nullptr, real.getTickCount64);
    EXPECT_NE(nullptr, real.compareStringOrdinal);
    EXPECT_NE(nullptr, real.getNamedPipeServerProcessId);
    EXPECT_NE(nullptr, real.regGetValue);
    EXPECT_NE(nullptr, real.regDeleteKeyEx);
    EXPECT_NE(nullptr, real.regDeleteTree);
}

TEST(NewerApi, TickCountCarriesTheWrapIntoTheHighHalf)
{
    // One full turn of the 32-bit count. In the "wrapped" row the kept low half is 0xFFFFFF00 and
    // the new count 0x10, far below it, so the high half goes up by one and the result is kHigh +
    // 0x10. In the last row 990 is only 10 below 1000, so the kept value stands and no turn is
    // added.
    constexpr ULONGLONG kHigh = 1ULL << 32;
    struct Row {
        const char* what;
        ULONGLONG kept;
        DWORD now;
        ULONGLONG result;
        ULONGLONG keptAfter;
    } const rows[] = {
        {"first call", 0, 5000, 5000, 5000},
        {"forward", 5000, 7000, 7000, 7000},
        {"same count", 7000, 7000, 7000, 7000},
        {"wrapped", 0xFFFFFF00ULL, 0x10, kHigh + 0x10, kHigh + 0x10},
        {"wrapped again", kHigh + 0xFFFFFFF0ULL, 3, 2 * kHigh + 3, 2 * kHigh + 3},
        {"a long step forward is no wrap", 5, 0x90000000u, 0x90000000ULL, 0x90000000ULL},
        {"a little behind: another thread stored a later count", kHigh + 1000, 990, kHigh + 1000, kHigh + 1000},
    };
    for (const Row& row : rows) {
        // Each row starts from its own state, so the rows do not depend on their order.
        std::atomic<ULONGLONG> state{row.kept};
        EXPECT_EQ(row.result, newer::ExtendTickCount(state, row.now)) << row.what;
        EXPECT_EQ(row.keptAfter, state.load()) << row.what;
    }
}

TEST(NewerApi, XpTickCountFollowsTheSystemCount)
{
    WithoutNewerFunctions xp;
    const ULONGLONG first = newer::TickCount64();
    // Taken between the two XP readings, so the second one may not lie behind it.
    const DWORD system = GetTickCount();
    const ULONGLONG second = newer::TickCount64();
    EXPECT_LE(first, second);
    // Unsigned subtraction stays right when the count wraps between the readings: 0x10 -
    // 0xFFFFFFF0 gives 0x20, a small step forward. A reading behind the system's count would give
    // a value near 2^32.
    EXPECT_LT(static_cast<DWORD>(second) - system, 0x80000000u) << "not behind the system's count";
}

TEST(NewerApi, OrdinalComparisonMatchesTheSystem)
{
    // A length of -1 means the text ends at its NUL. With explicit lengths of 3 the X and Y at the
    // end are outside the comparison, so that row must come out equal.
    struct Row {
        const wchar_t* first;
        int firstLength;
        const wchar_t* second;
        int secondLength;
        BOOL ignoreCase;
    } const rows[] = {
        {L"USBPRINT\\Brivane", -1, L"usbprint\\brivane", -1, TRUE},
        {L"USBPRINT\\Brivane", -1, L"usbprint\\brivane", -1, FALSE},
        {L"abc", -1, L"abd", -1, FALSE},
        {L"abd", -1, L"ABC", -1, TRUE},
        {L"ab", -1, L"abc", -1, TRUE},
        {L"abcX", 3, L"ABCY", 3, TRUE},
        {L"a", -1, L"B", -1, FALSE},  // ordinal: 'B' (0x42) sorts before 'a' (0x61)
        {L"\x00e9t\x00e9", -1, L"\x00c9T\x00c9", -1, TRUE},
        {L"stra\x00dfe", -1, L"STRASSE", -1, TRUE},
        {L"", -1, L"", -1, TRUE},
        {L"", -1, L"x", -1, FALSE},
    };
    // Called through its own pointer, the system function is not affected by the override below,
    // so both sides can be computed in one expression.
    const auto system = newer::NewerApiCalls::Real().compareStringOrdinal;
    ASSERT_NE(nullptr, system);
    WithoutNewerFunctions xp;
    for (const Row& row : rows) {
        EXPECT_EQ(system(row.first, row.firstLength, row.second, row.secondLength, row.ignoreCase),
                  newer::CompareStringOrdinal(row.first, row.firstLength, row.second, row.secondLength, row.ignoreCase))
            << testing::PrintToString(std::wstring(row.first)) << " / "
            << testing::PrintToString(std::wstring(row.second)) << (row.ignoreCase ? " ignoring case" : "");
    }
}

// Stores the bytes exactly as given, whatever the type says, which lets tests plant a two-byte
// REG_DWORD or a text without its NUL. A failed assertion only leaves this helper; the calling
// test goes on.
void SetRaw(const ScratchKey& key, const wchar_t* name, DWORD type, const void* data, DWORD bytes)
{
    win::UniqueKey open;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(key.root(), key.path().c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                                             open.put(), nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(open.get(), name, 0, type, static_cast<const BYTE*>(data), bytes));
}

struct ReadOutcome {
    LSTATUS status = 0;
    // A start value that stays in place when the call does not write the type.
    DWORD type = 0xEEEE;
    DWORD bytes = 0;
    std::vector<BYTE> data;

    // The type and size are answers only where the value was found.
    bool operator==(const ReadOutcome& other) const
    {
        // For these three statuses the value was there, so both forms must agree on its type and
        // size. For other failures only the status counts. The data is compared on success alone,
        // because the buffer contents after a failure may differ.
        const bool found = status == ERROR_SUCCESS || status == ERROR_MORE_DATA || status == ERROR_UNSUPPORTED_TYPE;
        return status == other.status && (!found || (type == other.type && bytes == other.bytes)) &&
               (status != ERROR_SUCCESS || data == other.data);
    }
};

// GoogleTest uses this to print both outcomes when a comparison fails.
std::ostream& operator<<(std::ostream& out, const ReadOutcome& o)
{
    return out << "status " << o.status << ", type " << o.type << ", " << o.bytes << " bytes";
}

constexpr DWORD kNoBuffer = 0xFFFFFFFF;  // a size query

// Takes the function as a parameter, so the system's function and the XP form run with identical
// arguments and buffers. An empty below means the scratch key itself.
template <typename Call>
ReadOutcome Read(const ScratchKey& key, const wchar_t* below, const wchar_t* value, DWORD flags, DWORD room, Call call)
{
    ReadOutcome o;
    const std::wstring subKey = *below ? key.Sub(below) : key.path();
    // The size goes in as the room of the buffer and comes back as the size of the value. A size
    // query passes 0 with a null buffer.
    o.bytes = room == kNoBuffer ? 0 : room;
    // The fill byte makes bytes that the call did not write visible.
    o.data.assign(room == kNoBuffer ? 0 : room, 0xAB);
    o.status = call(key.root(), subKey.c_str(), value, flags, &o.type, room == kNoBuffer ? nullptr : o.data.data(),
                    &o.bytes);
    // On success the buffer is cut to the reported size, so the fill behind the value does not
    // enter the comparison. After a failure it keeps its full length, which the check for zeros
    // relies on.
    if (o.status == ERROR_SUCCESS)
        o.data.resize(room == kNoBuffer ? 0 : o.bytes);
    return o;
}

TEST(NewerApi, RegistryReadMatchesTheSystem)
{
    ScratchKey key(L"NewerRead");
    const DWORD number = 0x12345678;
    const wchar_t text[] = L"C:\\Program Files";
    const wchar_t expandable[] = L"%SystemRoot%\\kv";
    const BYTE fourBytes[] = {1, 2, 3, 4};
    const WORD twoBytes = 7;
    SetRaw(key, L"Number", REG_DWORD, &number, sizeof number);
    SetRaw(key, L"Text", REG_SZ, text, sizeof text);
    SetRaw(key, L"Expandable", REG_EXPAND_SZ, expandable, sizeof expandable);
    SetRaw(key, L"Binary", REG_BINARY, fourBytes, sizeof fourBytes);
    // Two bytes under a four-byte type, to compare how both forms treat a number of the wrong
    // size.
    SetRaw(key, L"ShortNumber", REG_DWORD, &twoBytes, sizeof twoBytes);

    struct Row {
        const wchar_t* subKey;  // below the scratch key
        const wchar_t* value;
        DWORD flags;
        DWORD room;  // bytes of the buffer; kNoBuffer: size query
    };
    // The stored text has 16 characters and a NUL, 34 bytes in all, so a room of 64 holds it and a
    // room of 8 is too small. The other rows vary the accepted types, the expansion of
    // %SystemRoot% and missing names.
    const Row rows[] = {
        {L"", L"Number", RRF_RT_REG_DWORD, 4},
        {L"", L"Number", RRF_RT_REG_DWORD, kNoBuffer},
        {L"", L"Number", RRF_RT_REG_SZ, 64},
        {L"", L"Number", RRF_RT_ANY, 64},
        {L"", L"ShortNumber", RRF_RT_REG_DWORD, 64},
        {L"", L"Binary", RRF_RT_DWORD, 4},
        {L"", L"Binary", RRF_RT_REG_BINARY, 64},
        {L"", L"Text", RRF_RT_REG_SZ, 64},
        {L"", L"Text", RRF_RT_REG_SZ, 8},
        {L"", L"Text", RRF_RT_REG_SZ | RRF_ZEROONFAILURE, 8},
        {L"", L"Text", RRF_RT_REG_SZ, kNoBuffer},
        {L"", L"Text", RRF_RT_REG_DWORD, 64},
        {L"", L"Expandable", RRF_RT_REG_SZ, 512},
        {L"", L"Expandable", RRF_RT_REG_SZ | RRF_NOEXPAND, 512},
        {L"", L"Expandable", RRF_RT_REG_EXPAND_SZ | RRF_NOEXPAND, 512},
        {L"", L"Expandable", RRF_RT_REG_EXPAND_SZ, 512},
        {L"", L"Missing", RRF_RT_REG_SZ, 64},
        {L"Absent", L"Text", RRF_RT_REG_SZ, 64},
        {L"", L"Number", 0, 64},
    };
    const auto system = newer::NewerApiCalls::Real().regGetValue;
    ASSERT_NE(nullptr, system);
    const auto read = [&](const Row& row, auto call) {
        return Read(key, row.subKey, row.value, row.flags, row.room, call);
    };
    for (const Row& row : rows) {
        const ReadOutcome expected = read(row, system);
        ReadOutcome actual;
        {
            // The override covers only this read and ends with the block, before the outcomes are
            // compared.
            WithoutNewerFunctions xp;
            actual = read(row, newer::RegGetValueW);
        }
        EXPECT_EQ(expected, actual) << testing::PrintToString(std::wstring(row.value)) << " flags 0x" << std::hex
                                    << row.flags << std::dec << ", room " << row.room;
        // The comparison above ignores the buffer after a failure, so the zeroing is checked here:
        // all eight bytes must have changed from the fill to 0.
        if (row.flags & RRF_ZEROONFAILURE)
            EXPECT_EQ(std::vector<BYTE>(row.room, 0), actual.data) << "a failed read leaves zeros";
    }
}

TEST(NewerApi, XpRegistryReadEndsATextWithItsNul)
{
    // A text stored without its NUL comes back with one, as Windows documents for RegGetValueW
    // (Wine's own RegGetValueW hands it back as stored).
    ScratchKey key(L"NewerReadNul");
    // Three characters, 6 bytes without a NUL. The read has to report 8 in each row, so a room of
    // 6 is too small although the stored bytes alone would fit.
    const wchar_t unterminated[] = {L'a', L'b', L'c'};
    SetRaw(key, L"Unterminated", REG_SZ, unterminated, sizeof unterminated);
    struct Row {
        DWORD room;
        LSTATUS status;
    } const rows[] = {{64, ERROR_SUCCESS}, {6, ERROR_MORE_DATA}, {kNoBuffer, ERROR_SUCCESS}};
    WithoutNewerFunctions xp;
    for (const Row& row : rows) {
        const ReadOutcome o = Read(key, L"", L"Unterminated", RRF_RT_REG_SZ, row.room, newer::RegGetValueW);
        EXPECT_EQ(row.status, o.status) << "room " << row.room;
        EXPECT_EQ(8u, o.bytes) << "room " << row.room;
        // The explicit length of 4 includes the NUL in the comparison.
        if (row.room == 64)
            EXPECT_EQ(std::wstring(L"abc", 4), std::wstring(reinterpret_cast<const wchar_t*>(o.data.data()), 4));
    }
}

// A small tree: values in the key and two levels of sub-keys with values.
void PlantTree(const ScratchKey& key, const std::wstring& below)
{
    const DWORD one = 1;
    // The empty path is the top of the tree itself, so it gets values too. That lets a test see
    // whether a deletion clears the key's own values as well as its sub-keys.
    for (const wchar_t* path : {L"", L"\\A", L"\\A\\Deep", L"\\A\\Deep\\Deeper", L"\\B"}) {
        win::UniqueKey open;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(key.root(), (key.Sub(below) + path).c_str(), 0, nullptr, 0,
                                                 KEY_SET_VALUE, nullptr, open.put(), nullptr));
        for (const wchar_t* name : {L"x", L"y"})
            ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(open.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one),
                                                    sizeof one));
    }
}

struct TreeOutcome {
    LSTATUS status;
    bool keyLeft;
    DWORD valuesLeft;
    bool subKeysLeft;
};

// Deletes the tree in one of the two ways the function offers: by name from the parent, or with a
// null name on the tree's own handle. It then records what is left.
TreeOutcome DeleteTree(const ScratchKey& key, const std::wstring& tree, bool byName,
                       LSTATUS(WINAPI* call)(HKEY, LPCWSTR))
{
    TreeOutcome o{};
    if (byName) {
        win::UniqueKey parent;
        // Creates the key instead of opening it, because the row with a missing sub-key plants
        // nothing and the call still needs a valid parent handle.
        RegCreateKeyExW(key.root(), key.path().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, parent.put(), nullptr);
        o.status = call(parent.get(), tree.c_str());
    } else {
        win::UniqueKey top;
        RegOpenKeyExW(key.root(), key.Sub(tree).c_str(), 0, KEY_ALL_ACCESS, top.put());
        o.status = call(top.get(), nullptr);
    }
    // Looked up afresh by path, after the handle used for the deletion has been closed at the end
    // of its block.
    o.keyLeft = key.Exists(tree);
    o.valuesLeft = testsupport::CountRegistryValues(key.root(), key.Sub(tree));
    o.subKeysLeft = key.Exists(tree + L"\\A") || key.Exists(tree + L"\\B");
    return o;
}

// Has the signature of the system function, so the test can run both in one loop. The override is
// in force only during the call and does not touch the planting or the checks around it.
LSTATUS WINAPI XpDeleteTree(HKEY key, LPCWSTR subKey)
{
    WithoutNewerFunctions xp;
    return newer::RegDeleteTreeW(key, subKey);
}

TEST(NewerApi, TreeDeletionMatchesTheSystem)
{
    const auto system = newer::NewerApiCalls::Real().regDeleteTree;
    ASSERT_NE(nullptr, system);
    struct Row {
        const char* what;
        bool byName;
        bool planted;
        TreeOutcome expected;
    } const rows[] = {
        {"a named sub-key goes with all below it", true, true, {ERROR_SUCCESS, false, 0, false}},
        {"the key's own contents go, the key stays", false, true, {ERROR_SUCCESS, true, 0, false}},
        {"a missing sub-key", true, false, {ERROR_FILE_NOT_FOUND, false, 0, false}},
    };
    for (const Row& row : rows) {
        for (auto call : {system, static_cast<decltype(system)>(XpDeleteTree)}) {
            SCOPED_TRACE(call == system ? "system" : "XP form");
            // Each call gets a new key and a newly planted tree, since the first deletion would
            // leave nothing for the second form to delete.
            ScratchKey key(L"NewerTree");
            if (row.planted)
                PlantTree(key, L"Tree");
            const TreeOutcome o = DeleteTree(key, L"Tree", row.byName, call);
            EXPECT_EQ(row.expected.status, o.status) << row.what;
            EXPECT_EQ(row.expected.keyLeft, o.keyLeft) << row.what;
            EXPECT_EQ(row.expected.valuesLeft, o.valuesLeft) << row.what;
            EXPECT_EQ(row.expected.subKeysLeft, o.subKeysLeft) << row.what;
            EXPECT_TRUE(key.Exists()) << "nothing above the tree goes: " << row.what;
        }
    }
}

TEST(NewerApi, KeyDeletionInAViewWithoutTheSystemFunction)
{
    // A system without RegDeleteKeyExW has one view: the key goes as RegDeleteKeyW takes it.
    ScratchKey key(L"NewerDeleteKey");
    PlantTree(key, L"Tree");
    win::UniqueKey parent;
    // The handle is on Deep, the parent of the key to go. Deeper has values but no sub-keys, which
    // matters because RegDeleteKeyW refuses a key that still has sub-keys.
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExW(key.root(), key.Sub(L"Tree\\A\\Deep").c_str(), 0, KEY_ALL_ACCESS, parent.put()));
    WithoutNewerFunctions xp;
    // Asks for the 64-bit view, and the deletion must still succeed with the view flag given.
    EXPECT_EQ(ERROR_SUCCESS, newer::RegDeleteKeyExW(parent.get(), L"Deeper", KEY_WOW64_64KEY, 0));
    EXPECT_FALSE(key.Exists(L"Tree\\A\\Deep\\Deeper"));
    EXPECT_TRUE(key.Exists(L"Tree\\A\\Deep"));
}

TEST(NewerApi, PipeServerCannotBeCheckedWithoutTheSystemFunction)
{
    WithoutNewerFunctions xp;
    // A recognizable start value, so the last check can show that a failed call leaves the output
    // alone.
    ULONG pid = 77;
    // Cleared first, so the error code read below can only come from the call under test.
    SetLastError(0);
    // The handle is not a pipe, but the expected error is ERROR_CALL_NOT_IMPLEMENTED and not one
    // about the handle.
    EXPECT_FALSE(newer::GetNamedPipeServerProcessId(GetCurrentProcess(), &pid));
    EXPECT_EQ(static_cast<DWORD>(ERROR_CALL_NOT_IMPLEMENTED), GetLastError());
    EXPECT_EQ(77u, pid);
}

}  // namespace
