/*
 * These tests pin down the text form of a questionnaire result and the INI file that carries it.
 * JoinAnswers is checked alone with a table of answer lists, then WriteResultIni is run in a fresh
 * temporary folder per test. The written file is read back through the Windows profile functions,
 * and once as raw bytes to check its encoding and that a second write leaves it alone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "result_file.h"
#include "test_support.h"

namespace {

struct JoinCase {
    std::vector<int> answers;
    const wchar_t* joined;
};

class JoinAnswersTest : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinAnswersTest, Row)
{
    EXPECT_EQ(GetParam().joined, quest::JoinAnswers(GetParam().answers));
}

// The last rows cover the edges: numbers of two digits stay whole, a single answer has no colon,
// and an empty list gives an empty text.
INSTANTIATE_TEST_SUITE_P(PerType, JoinAnswersTest, ::testing::Values(
    JoinCase{{3, 0, 2, 1, 1}, L"3:0:2:1:1"},        // ENQ_TYPE1
    JoinCase{{1, 2, 3, 2}, L"1:2:3:2"},             // ENQ_TYPE2 after its fifth entry is dropped
    JoinCase{{4, 3, 2, 1, 0, 2}, L"4:3:2:1:0:2"},   // ENQ_TYPE3
    JoinCase{{14, 9}, L"14:9"},
    JoinCase{{0}, L"0"},
    JoinCase{{}, L""}));

std::wstring Value(const std::wstring& path, const wchar_t* section, const wchar_t* key)
{
    wchar_t buffer[128] = {};
    // The default text tells an absent key from one that is present but empty, which both matter
    // below.
    GetPrivateProfileStringW(section, key, L"<missing>", buffer, 128, path.c_str());
    return buffer;
}

TEST(WriteResultIni, WritesTheThreeKeysOnceAndNeverOverwrites)
{
    testsupport::TempDir dir(L"qres");
    quest::QuestionnaireRecord record{L"ENQ_TYPE1", L"M", L"", {3, 0, 2, 1, 1}, {}};
    ASSERT_TRUE(quest::WriteResultIni(record, dir.path()));
    EXPECT_EQ(dir.file(L"ENQ_TYPE1_M.ini"), record.path);
    EXPECT_EQ(L"0", Value(record.path, L"linked", L"cnt"));
    EXPECT_EQ(L"3:0:2:1:1", Value(record.path, L"Questionnaire", L"enq"));
    EXPECT_EQ(L"<missing>", Value(record.path, L"linked", L"sn0"));
    const std::string first = testsupport::ReadBytes(record.path);
    // In UTF-16 a zero byte would follow each of these characters and the search would fail.
    EXPECT_NE(std::string::npos, first.find("enq=3:0:2:1:1"));  // 8-bit text

    // Same type and model, hence the same file name; its empty answers would show up as a changed
    // enq if it were written.
    quest::QuestionnaireRecord second{L"ENQ_TYPE1", L"M", L"", {}, {}};
    EXPECT_FALSE(quest::WriteResultIni(second, dir.path()));
    EXPECT_EQ(first, testsupport::ReadBytes(record.path));
}

TEST(WriteResultIni, ResultWithoutAnswersHasAnEmptyEnq)
{
    testsupport::TempDir dir(L"qres");
    quest::QuestionnaireRecord record{L"ENQ_TYPE3", L"PX 1", L"", {}, {}};
    ASSERT_TRUE(quest::WriteResultIni(record, dir.path()));
    EXPECT_EQ(L"", Value(record.path, L"Questionnaire", L"enq"));
    EXPECT_EQ(L"0", Value(record.path, L"linked", L"cnt"));
}

TEST(WriteResultIni, LinkedSerialsAreNumberedFromZero)
{
    testsupport::TempDir dir(L"qres");
    quest::QuestionnaireRecord record{L"ENQ_TYPE2", L"M", L"", {1}, {L"S1", L"S2"}};
    ASSERT_TRUE(quest::WriteResultIni(record, dir.path()));
    EXPECT_EQ(L"S1", Value(record.path, L"linked", L"sn0"));
    EXPECT_EQ(L"S2", Value(record.path, L"linked", L"sn1"));
    EXPECT_EQ(L"2", Value(record.path, L"linked", L"cnt"));
}

}  // namespace
