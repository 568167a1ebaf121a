// The protected record that decides what a resume may restore.
#include <gtest/gtest.h>
#include "resume_record.h"
#include "scratch_key.h"

namespace {

using namespace resume;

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
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, scratch.path().c_str(), 0, KEY_SET_VALUE, &key));
    const BYTE odd[5] = {1, 2, 3, 4, 5};
    RegSetValueExW(key, L"VARIABLES", 0, REG_BINARY, odd, sizeof(odd));
    RegCloseKey(key);
    EXPECT_FALSE(ReadRecord(scratch.root(), scratch.path(), record));
    DeleteRecord(scratch.root(), scratch.path());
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
    EXPECT_FALSE(record.Holds(L"STEP", L"2"));
    EXPECT_TRUE(record.BeginsWith(L"P2"));
}

}  // namespace
