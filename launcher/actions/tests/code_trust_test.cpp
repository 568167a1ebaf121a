// The check of downloaded code: signed by the pinned publisher or refused, on a handle that keeps
// the checked file, and the folders on its path, from changing until the program has started.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "code_trust.h"
#include "signed_fixtures.h"
#include "test_support.h"

namespace {

using testsupport::SignedFixtures;

// Makes the signed files once for the whole suite, as every test only reads or copies them. If
// that fails, SetUp's assertion fails each test before its body runs.
class CodeTrustTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new testsupport::TempDir(L"kvsign");
        made_ = testsupport::MakeSignedFixtures(testsupport::JoinPath(testsupport::ProgramDir(), L"kv_test_program.exe"),
                                                folder_->file(L"fixtures"), fixtures_);
    }
    static void TearDownTestSuite()
    {
        delete folder_;
        folder_ = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(made_); }

    std::vector<PublisherPin> Pins(const std::vector<std::wstring>& values) { return ParsePublisherPins(values); }

    // Static because SetUpTestSuite runs before there is a fixture object.
    static testsupport::TempDir* folder_;
    static SignedFixtures fixtures_;
    static bool made_;
};

testsupport::TempDir* CodeTrustTest::folder_ = nullptr;
SignedFixtures CodeTrustTest::fixtures_;
bool CodeTrustTest::made_ = false;

// Goes through the verdicts of OpenVerifiedFile one by one. The second case puts the matching pin
// last, so a check that looked only at the first pin would fail.
TEST_F(CodeTrustTest, OnlyThePinnedPublishersIntactProgramPasses)
{
    const std::wstring publisher = fixtures_.publisherThumbprint, other = fixtures_.otherThumbprint;
    struct Case {
        const char* label;
        std::wstring program;
        std::vector<std::wstring> pins;
        TrustVerdict verdict;
    } cases[] = {
        {"signed by the maker", fixtures_.signedProgram, {publisher}, TrustVerdict::Trusted},
        {"one of several pins", fixtures_.signedProgram, {other, publisher}, TrustVerdict::Trusted},
        {"another pin only", fixtures_.signedProgram, {other}, TrustVerdict::OtherPublisher},
        {"another publisher", fixtures_.otherPublisher, {publisher}, TrustVerdict::OtherPublisher},
        {"not signed", fixtures_.unsignedProgram, {publisher}, TrustVerdict::NotSigned},
        {"changed after signing", fixtures_.tampered, {publisher}, TrustVerdict::BadSignature},
        {"nothing pinned", fixtures_.signedProgram, {}, TrustVerdict::NoPin},
        {"missing", folder_->file(L"missing.exe"), {publisher}, TrustVerdict::CannotOpen},
    };
    for (const Case& c : cases) {
        // A new holder for each case, so a file held by an earlier row cannot count for this one.
        // It must be filled for Trusted and empty for every other verdict.
        HeldFile held;
        EXPECT_EQ(c.verdict, OpenVerifiedFile(c.program, Pins(c.pins), held)) << c.label;
        EXPECT_EQ(c.verdict == TrustVerdict::Trusted, static_cast<bool>(held)) << c.label;
    }
}

TEST_F(CodeTrustTest, TheHeldFileAndItsFoldersCannotChangeButItStarts)
{
    // Two folder levels, to show that the parent further up is held as well as the one containing
    // the program.
    const std::wstring outer = folder_->file(L"outer"), inner = outer + L"\\inner";
    ASSERT_TRUE(CreateDirectoryW(outer.c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(inner.c_str(), nullptr));
    const std::wstring program = inner + L"\\held.exe";
    ASSERT_TRUE(CopyFileW(fixtures_.signedProgram.c_str(), program.c_str(), FALSE));
    HeldFile held;
    ASSERT_EQ(TrustVerdict::Trusted, OpenVerifiedFile(program, Pins({fixtures_.publisherThumbprint}), held));
    // This open shares everything, so its refusal must come from the share mode of the held
    // handle.
    HANDLE writer = CreateFileW(program.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(INVALID_HANDLE_VALUE, writer);
    EXPECT_FALSE(MoveFileW(program.c_str(), folder_->file(L"moved.exe").c_str()));
    EXPECT_FALSE(DeleteFileW(program.c_str()));
    // Another file cannot take its place through a folder on its path either.
    for (const std::wstring& folder : {inner, outer})
        EXPECT_FALSE(MoveFileW(folder.c_str(), (folder + L".moved").c_str())) << folder;
    // CreateProcessW may write into the command line, so it needs a string of its own that can be
    // changed.
    std::wstring command = L"\"" + program + L"\" exit 7";
    STARTUPINFOW startup{sizeof(startup)};
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
    // Let go only after the process exists; the program must start while the file is still held.
    held.reset();
    // Bounded, so a program that hangs cannot block the suite. Its exit code would then read
    // STILL_ACTIVE (259), and the comparison with 7 fails.
    WaitForSingleObject(process.hProcess, 20000);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    EXPECT_EQ(7u, code);
    // The same move was refused above, so its success now shows that the folders were released
    // along with the file.
    EXPECT_TRUE(MoveFileW(outer.c_str(), (outer + L".moved").c_str())) << "let go once the program started";
}

TEST(PublisherPins, ThumbprintsAsWritten)
{
    // 64 digits for 32 bytes: the pairs at both ends, 7A and 0C, are checked below as bytes 0 and
    // 31.
    const std::wstring hex = L"7ADC2C9437CDDA582151F4C2668C3EBF77667C2A36415CF8B10FAE6B7F4C270C";
    std::wstring colons;
    // Puts a colon before each pair but the first: "7A:DC:2C" and so on.
    for (size_t i = 0; i < hex.size(); i += 2)
        colons += (i ? L":" : L"") + hex.substr(i, 2);
    std::wstring lower = hex;
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(towlower(c));
    // The first three spellings are accepted: plain, with colons, and in lower case between
    // blanks. The others are dropped without disturbing them: 62 digits, 66 digits, 64 characters
    // that start with "XY", and an empty text.
    const std::vector<PublisherPin> pins =
        ParsePublisherPins({hex, colons, L" " + lower + L" ", hex.substr(2), hex + L"00", L"XY" + hex.substr(2), L""});
    ASSERT_EQ(3u, pins.size());
    EXPECT_EQ(0x7A, pins[0][0]);
    EXPECT_EQ(0x0C, pins[0][31]);
    // Equal bytes show that colons, case and outer blanks have no influence on the pin.
    EXPECT_EQ(pins[0], pins[1]);
    EXPECT_EQ(pins[0], pins[2]);
}

// Tests one byte below and one above the real size, so neither a shortened nor a lengthened file
// passes. A missing file fails even for an expected size of 0 and is not mistaken for an empty
// one.
TEST(DownloadedSize, ExactByteCount)
{
    testsupport::TempDir dir(L"kvsize");
    const std::wstring file = dir.file(L"p.zip");
    ASSERT_TRUE(testsupport::WriteBytes(file, "12345", 5));
    EXPECT_TRUE(HasExpectedSize(file, 5));
    EXPECT_FALSE(HasExpectedSize(file, 4));
    EXPECT_FALSE(HasExpectedSize(file, 6));
    EXPECT_FALSE(HasExpectedSize(dir.file(L"none.zip"), 0));
}

}  // namespace
