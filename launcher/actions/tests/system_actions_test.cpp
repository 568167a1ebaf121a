// Architecture, session administrator, Internet connection state and DLLARBITRATE.
#include "loopback_http.h"

#include <gtest/gtest.h>

#include "action_registry.h"
#include "medium_engine.h"
#include "string_helpers.h"
#include "system_actions.h"
#include "machine_table.h"
#include "win_handles.h"

using svtest::MediumEngine;

namespace {

// Has the signature of InternetGetConnectedState and reports that there is no connection.
BOOL Offline(DWORD* flags)
{
    *flags = 0;
    return FALSE;
}

// Runs the actions from INI sections; ARCHITECTURE is the exception and is set by a direct call on
// the engine.
class SystemActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterActions();
        m.WriteLauncherIni(LR"([KELVOR]
[CHECK]
GET_INTERNET_CONNECTION_STATE=1
[ARBITRATE]
DLLARBITRATE=
)");
        m.Start();
    }

    MediumEngine m;
};

TEST_F(SystemActionsTest, ArchitectureIsThatOfTheSystem)
{
    BOOL wow64 = FALSE;
    ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
    SetArchitectureVariable(m.engine);
    // For a 32-bit test process: it runs under WOW64 exactly when Windows is 64-bit, so the flag
    // tells the system's architecture and not that of the process.
    EXPECT_EQ(wow64 ? L"x64" : L"x86", m.Var(L"ARCHITECTURE"));
}

TEST(SessionUser, PrefixUserIsAnAdministrator)
{
    // The prefix's one user belongs to the local Administrators group.
    EXPECT_TRUE(IsSessionUserAdmin());
}

TEST_F(SystemActionsTest, ConnectionStateOpensTheUsefulInformationAddress)
{
    svtest::LoopbackHttp server;
    m.Set(L"WEBUSEFULINFO_URL", server.Url(L"/info/useful.html"));
    m.Run(L"CHECK");
    EXPECT_EQ(L"1", m.Var(L"CONNECT_STATE"));
    const std::vector<std::string> requests = server.Requests();
    ASSERT_EQ(1u, requests.size());
    // The space after the path belongs to the check: it ends the path in the request line, so a
    // longer address would not match.
    EXPECT_EQ(0u, requests[0].find("GET /info/useful.html ")) << requests[0];
    EXPECT_NE(std::string::npos, requests[0].find("User-Agent: ZK DruvexSetup")) << requests[0];
}

TEST_F(SystemActionsTest, ConnectionStateWithoutServerOrConnectionIsZero)
{
    m.Set(L"WEBUSEFULINFO_URL", svtest::RefusingUrl());
    m.Run(L"CHECK");
    EXPECT_EQ(L"0", m.Var(L"CONNECT_STATE"));

    // This server would answer, so the second 0 can only come from the connection state, which is
    // asked before any address is opened.
    svtest::LoopbackHttp server;
    m.Set(L"WEBUSEFULINFO_URL", server.Url(L"/info"));
    MachineSeam::Override machine;
    machine->internetGetConnectedState = Offline;
    m.Run(L"CHECK");
    EXPECT_EQ(L"0", m.Var(L"CONNECT_STATE"));
    EXPECT_TRUE(server.Requests().empty()) << "no address is opened without a connection";
}

TEST(PendingReplacements, KeepsReplacementsInNtForm)
{
    // The list is read in pairs of source and target. Only the a and c pairs count: a deletion has
    // an empty target, the source of b lacks the NT prefix, and the last entry has no partner.
    const std::vector<std::wstring> entries = {
        L"\\??\\C:\\tmp\\a.new", L"!\\??\\C:\\app\\a.dll",   // replace (with the overwrite mark)
        L"\\??\\C:\\tmp\\gone", L"",                           // delete: no target
        L"C:\\tmp\\b.new", L"\\??\\C:\\app\\b.dll",            // source not in NT form
        L"\\??\\C:\\tmp\\c.new", L"\\??\\C:\\app\\c.dll",
        L"\\??\\C:\\tmp\\lone",                                // no pair
    };
    const std::vector<PendingRename> kept = PendingReplacements(entries);
    ASSERT_EQ(2u, kept.size());
    // The kept paths are ordinary Win32 paths: the NT prefix is gone, and so is the overwrite mark
    // in front of the target.
    EXPECT_EQ(L"C:\\tmp\\a.new", kept[0].source);
    EXPECT_EQ(L"C:\\app\\a.dll", kept[0].target);
    EXPECT_EQ(L"C:\\tmp\\c.new", kept[1].source);
    const std::wstring longPath = L"\\??\\C:\\" + std::wstring(300, L'x');
    // Without its prefix the path has 3 + 300 = 303 characters. It is cut to 259, which is
    // MAX_PATH less the terminating null.
    EXPECT_EQ(259u, PendingReplacements({longPath, longPath})[0].source.size());
}

// Pending replacements of versioned files in a throwaway copy of the Session Manager value.
class ArbitrateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        key_ = L"Software\\KelvorStartVarsTests\\" + enginetest::UniqueName(L"arbitrate");
        PlaceFiles();
    }
    // Apart from SetUp, also called between two rounds of a test, because arbitration overwrites
    // the source files themselves.
    void PlaceFiles()
    {
        old_ = Copy(L"kv_version_old.exe", L"old.dll");
        new_ = Copy(L"kv_version_new.exe", L"new.dll");
        plain_ = dir_.file(L"plain.dll");
        // The 10 bytes are the text without its terminating null. Such a file has no version
        // resource to compare.
        testsupport::WriteBytes(plain_, "no version", 10);
    }
    void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }

    std::wstring Copy(const wchar_t* built, const wchar_t* name)
    {
        const std::wstring path = dir_.file(name);
        // FALSE lets the copy overwrite an existing file, which PlaceFiles needs when it restores
        // the originals.
        EXPECT_TRUE(CopyFileW(testsupport::JoinPath(testsupport::ProgramDir(), built).c_str(), path.c_str(), FALSE));
        return path;
    }

    // Writes the entries as the system keeps them, each with its null and one more at the end. An
    // empty target puts two nulls in a row inside the data, so a reader has to go by the size and
    // cannot stop at the first empty string.
    void WritePending(const std::vector<std::wstring>& entries)
    {
        std::wstring data;
        for (const std::wstring& entry : entries)
            data += entry + L'\0';
        data += L'\0';
        win::UniqueKey key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                                 key.put(), nullptr));
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.get(), L"PendingFileRenameOperations", 0, REG_MULTI_SZ,
                                                reinterpret_cast<const BYTE*>(data.data()),
                                                static_cast<DWORD>(data.size() * sizeof(wchar_t))));
    }

    static std::wstring Nt(const std::wstring& path) { return L"\\??\\" + path; }
    static std::string Bytes(const std::wstring& path) { return testsupport::ReadBytes(path); }

    testsupport::TempDir dir_{L"kvarb"};
    std::wstring key_;
    std::wstring old_;
    std::wstring new_;
    std::wstring plain_;
};

// Two pending files aim at the same target. Arbitration copies the newer over the older, so the
// newest version is installed whichever rename comes last.
TEST_F(ArbitrateTest, NewestVersionReachesEveryReplacementOfOneTarget)
{
    const std::string newBytes = Bytes(new_);
    const std::wstring target = dir_.file(L"app.dll");
    for (bool olderSecond : {true, false}) {
        // After the first round both files hold the newer bytes; without fresh copies the second
        // round would pass without any work being done.
        PlaceFiles();
        const std::wstring& first = olderSecond ? new_ : old_;
        const std::wstring& second = olderSecond ? old_ : new_;
        // The second target differs in case and carries the overwrite mark, and still has to count
        // as the same file.
        WritePending({Nt(first), Nt(target), Nt(second), L"!" + Nt(ToUpperString(target))});
        ArbitratePendingRenames(HKEY_CURRENT_USER, key_.c_str());
        EXPECT_EQ(newBytes, Bytes(old_)) << "older second: " << olderSecond;
        EXPECT_EQ(newBytes, Bytes(new_));
    }
}

TEST_F(ArbitrateTest, ProtectedOlderFileIsReplacedAndBothLoseTheirProtection)
{
    const std::string newBytes = Bytes(new_);
    ASSERT_TRUE(SetFileAttributesW(old_.c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesW(new_.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    const std::wstring target = dir_.file(L"app.dll");
    WritePending({Nt(new_), Nt(target), Nt(old_), Nt(target)});
    ArbitratePendingRenames(HKEY_CURRENT_USER, key_.c_str());
    EXPECT_EQ(newBytes, Bytes(old_)) << "a read-only older file is replaced as well";
    // Exactly the archive attribute: read-only is gone from the older file, and read-only and
    // hidden from the newer one.
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_ARCHIVE), GetFileAttributesW(old_.c_str()));
    EXPECT_EQ(DWORD(FILE_ATTRIBUTE_ARCHIVE), GetFileAttributesW(new_.c_str()));
    // A file that is still read-only after a failed check would resist deletion with the temporary
    // directory.
    SetFileAttributesW(old_.c_str(), FILE_ATTRIBUTE_NORMAL);
    SetFileAttributesW(new_.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(ArbitrateTest, LeavesOtherTargetsAndUnversionedFilesAlone)
{
    const std::string oldBytes = Bytes(old_);
    const std::string plainBytes = Bytes(plain_);
    // Three groups that must not be mixed: two versions with different targets, a versioned and an
    // unversioned file with the same one, and two deletions. The empty targets of the deletions
    // are equal as text, but treating them as one target would overwrite the older file.
    WritePending({Nt(new_), Nt(dir_.file(L"a.dll")), Nt(old_), Nt(dir_.file(L"b.dll")),
                  Nt(new_), Nt(dir_.file(L"c.dll")), Nt(plain_), Nt(dir_.file(L"c.dll")),
                  Nt(new_), L"", Nt(old_), L""});
    ArbitratePendingRenames(HKEY_CURRENT_USER, key_.c_str());
    EXPECT_EQ(oldBytes, Bytes(old_));
    EXPECT_EQ(plainBytes, Bytes(plain_));
}

}  // namespace
