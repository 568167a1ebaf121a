// The protected record that decides what a resume may restore.
#include <gtest/gtest.h>
#include "resume_record.h"
#include "scratch_key.h"

namespace {

using namespace resume;

// Includes a trailing backslash and an empty value, both of which must be matched exactly.
const Entries kSaved = {{L"INSTALL_PATH", L"C:\\Program Files\\Demo\\"}, {L"STEP", L"2"}, {L"EMPTY", L""}};

TEST(ResumeRecord, HoldsExactlyWhatWasSaved)
{
    testsupport::ScratchKey scratch(L"resume");
    ASSERT_TRUE(SaveRecord(scratch.root(), scratch.path(), L"C:\\work\\DCDCheck.ini", kSaved, L"INSTALL_PROC"));
    SavedRerun record;
    ASSERT_TRUE(ReadRecord(scratch.root(), scratch.path(), record));
    EXPECT_EQ(L"C:\\work\\DCDCheck.ini", record.file);
    for (const auto& [name, value] : kSaved)
        EXPECT_TRUE(record.Holds(name, value)) << name;
    EXPECT_TRUE(record.Holds(L"step", L"2")) << "names are kept upper-cased";
    EXPECT_FALSE(record.Holds(L"STEP", L"3")) << "a changed value";
    EXPECT_FALSE(record.Holds(L"ADMIN", L"1")) << "a variable that was not saved";
    EXPECT_FALSE(record.Holds(L"INSTALL_PATH", L"C:\\Program Files\\Demo")) << "one character less";
    // STEP2 with an empty value joins to the same characters as STEP with 2. A record that merely
    // ran the two together would accept it.
    EXPECT_FALSE(record.Holds(L"STEP2", L"")) << "the name and value boundary counts";
    EXPECT_TRUE(record.BeginsWith(L"INSTALL_PROC"));
    EXPECT_FALSE(record.BeginsWith(L"OTHER_PROC"));
}

TEST(ResumeRecord, MissingOrDamagedRecordHoldsNothing)
{
    testsupport::ScratchKey scratch(L"resume");
    SavedRerun record;
    EXPECT_FALSE(ReadRecord(scratch.root(), scratch.path(), record));
    ASSERT_TRUE(SaveRecord(scratch.root(), scratch.path(), L"C:\\r.ini", kSaved, L"P"));
    HKEY key = nullptr;
    // The record is damaged in place: the file name and start procedure stay as saved, and only
    // the list of variables is overwritten.
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, scratch.path().c_str(), 0, KEY_SET_VALUE, &key));
    const BYTE odd[5] = {1, 2, 3, 4, 5};
    RegSetValueExW(key, L"VARIABLES", 0, REG_BINARY, odd, sizeof(odd));
    RegCloseKey(key);
    // One bad value fails the whole read, so a caller does not get a record that is partly filled
    // and taken as good.
    EXPECT_FALSE(ReadRecord(scratch.root(), scratch.path(), record));
    DeleteRecord(scratch.root(), scratch.path());
    // The empty name asks for the scratch key itself: deleting a record removes its key, not just
    // the values in it.
    EXPECT_FALSE(scratch.Exists(L""));
}

TEST(ResumeRecord, SavingReplacesTheEarlierRecord)
{
    testsupport::ScratchKey scratch(L"resume");
    ASSERT_TRUE(SaveRecord(scratch.root(), scratch.path(), L"C:\\one.ini", kSaved, L"P1"));
    ASSERT_TRUE(SaveRecord(scratch.root(), scratch.path(), L"C:\\two.ini", {{L"ONLY", L"x"}}, L"P2"));
    SavedRerun record;
    ASSERT_TRUE(ReadRecord(scratch.root(), scratch.path(), record));
    EXPECT_EQ(L"C:\\two.ini", record.file);
    EXPECT_TRUE(record.Holds(L"ONLY", L"x"));
    // The second save does not merge with the first, so a variable from an earlier rerun is no
    // longer accepted.
    EXPECT_FALSE(record.Holds(L"STEP", L"2"));
    EXPECT_TRUE(record.BeginsWith(L"P2"));
}

}  // namespace

namespace {

// One key per rerun file below the records' key; the path's case does not matter.
TEST(ResumeRecord, EachRerunFileHasAKeyOfItsOwn)
{
    const std::wstring one = resume::RecordKey(L"BASE", L"C:\\work\\DCDCheck.ini");
    EXPECT_EQ(0u, one.find(L"BASE\\"));
    // The 5 characters of the base and its backslash, then a name of 64. The rerun path is not
    // used as it stands, because each of its backslashes would open a further key level.
    EXPECT_EQ(5u + 64u, one.size()) << one;
    // The search starts at 5, just past the backslash that belongs to the base.
    EXPECT_EQ(std::wstring::npos, one.find(L'\\', 5)) << "one key name";
    EXPECT_EQ(one, resume::RecordKey(L"BASE", L"c:\\WORK\\dcdcheck.INI"));
    EXPECT_NE(one, resume::RecordKey(L"BASE", L"D:\\work\\DCDCheck.ini"));

    testsupport::ScratchKey scratch(L"resume");
    const std::wstring first = resume::RecordKey(scratch.path(), L"C:\\one.ini");
    const std::wstring second = resume::RecordKey(scratch.path(), L"C:\\two.ini");
    ASSERT_TRUE(resume::SaveRecord(scratch.root(), first, L"C:\\one.ini", {{L"A", L"1"}}, L"P1"));
    ASSERT_TRUE(resume::SaveRecord(scratch.root(), second, L"C:\\two.ini", {{L"B", L"2"}}, L"P2"));
    // Written in another case than when it was saved, so the deletion has to reach the same key
    // all the same.
    resume::DeleteRecordOf(scratch.root(), scratch.path(), L"C:\\ONE.ini");
    resume::SavedRerun record;
    EXPECT_FALSE(resume::ReadRecord(scratch.root(), first, record));
    ASSERT_TRUE(resume::ReadRecord(scratch.root(), second, record)) << "the other file's record stays";
    EXPECT_TRUE(record.Holds(L"B", L"2"));
    resume::DeleteRecordOf(scratch.root(), scratch.path(), L"C:\\two.ini");
    EXPECT_FALSE(scratch.Exists(L"")) << "the records' key goes with its last record";
}

}  // namespace
