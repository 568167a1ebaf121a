/*
 * Checks how message texts travel from an INI file to the user: finding the file, reading a key,
 * expanding backslash escapes and putting a value into a placeholder. The table-driven tests cover
 * the pure string functions, and the fixture tests write real UTF-16 files into a temporary
 * folder. ReadMessageString expands escapes, while MessageCatalog returns the text as written and
 * remembers it, so the two give different results for the same kind of value.
 */
#include <gtest/gtest.h>

#include <string>

#include "message_catalog.h"
#include "test_support.h"

namespace {

using survey::MessageForm;

struct EscapeCase {
    const wchar_t* raw;
    MessageForm form;
    const wchar_t* expected;
};

class MessageEscapesTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(MessageEscapesTest, AppliesEscapes)
{
    EXPECT_EQ(std::wstring(GetParam().expected),
              survey::ApplyMessageEscapes(GetParam().raw, GetParam().form, survey::kNoOutputLimit));
}

// The escapes n and r work in either case, and n becomes CR LF in the edit box form. Before
// another character the backslash is dropped and the character kept, so \x gives x and a doubled
// backslash gives one. A lone backslash at the end vanishes.
INSTANTIATE_TEST_SUITE_P(Table, MessageEscapesTest, ::testing::Values(
    EscapeCase{L"one\\ntwo\\", MessageForm::Plain, L"one\ntwo"},
    EscapeCase{L"one\\ntwo\\", MessageForm::EditBox, L"one\r\ntwo"},
    EscapeCase{L"a\\Nb", MessageForm::Plain, L"a\nb"},
    EscapeCase{L"a\\Nb", MessageForm::EditBox, L"a\r\nb"},
    EscapeCase{L"a\\rb\\Rc", MessageForm::Plain, L"a\rb\rc"},
    EscapeCase{L"a\\xb\\\\c", MessageForm::Plain, L"axb\\c"},
    EscapeCase{L"50\\%", MessageForm::Plain, L"50%"},
    EscapeCase{L"\\", MessageForm::Plain, L""},
    EscapeCase{L"plain text", MessageForm::EditBox, L"plain text"},
    EscapeCase{L"", MessageForm::Plain, L""}));

TEST(MessageEscapes, OutputLimitCountsTheInsertedCarriageReturn)
{
    // 2046 characters leave room for one more. The plain form fills it with the line feed and
    // loses yz; the edit box form fills it with the carriage return, so the line feed is cut off
    // as well.
    std::wstring raw(2046, L'x');
    raw += L"\\nyz";
    std::wstring plain = survey::ApplyMessageEscapes(raw, MessageForm::Plain, survey::kConsentOutputLimit);
    EXPECT_EQ(2047u, plain.size());
    EXPECT_EQ(L'\n', plain.back());
    std::wstring edit = survey::ApplyMessageEscapes(raw, MessageForm::EditBox, survey::kConsentOutputLimit);
    EXPECT_EQ(2047u, edit.size());
    EXPECT_EQ(L'\r', edit.back());
    EXPECT_EQ(3000u, survey::ApplyMessageEscapes(std::wstring(3000, L'a'), MessageForm::Plain,
                                                 survey::kNoOutputLimit).size());
}

struct SubstituteCase {
    const wchar_t* text;
    const wchar_t* expected;
};

class SubstituteValueTest : public ::testing::TestWithParam<SubstituteCase> {};

TEST_P(SubstituteValueTest, ReplacesOnlyTheFirstStringPlaceholder)
{
    EXPECT_EQ(std::wstring(GetParam().expected), survey::SubstituteValue(GetParam().text, L"P-100"));
}

// Placeholders are %s, %ls and %S, and a second one stays as text. A doubled percent sign ahead of
// the placeholder shrinks to one, while %d, %n and %x pass through untouched, so a catalogue text
// cannot ask for arguments that were not supplied.
INSTANTIATE_TEST_SUITE_P(Table, SubstituteValueTest, ::testing::Values(
    SubstituteCase{L"Send to %s?", L"Send to P-100?"},
    SubstituteCase{L"Send to %ls?", L"Send to P-100?"},
    SubstituteCase{L"%S", L"P-100"},
    SubstituteCase{L"%s and %s", L"P-100 and %s"},
    SubstituteCase{L"100%% %d %n %x %s", L"100% %d %n %x P-100"},
    SubstituteCase{L"no placeholder", L"no placeholder"},
    SubstituteCase{L"ends with %", L"ends with %"}));

class CatalogFileTest : public ::testing::Test {
protected:
    // A failed ASSERT returns from this helper only; the calling test records the failure and runs
    // on.
    void Write(const std::wstring& name, const std::wstring& text)
    {
        ASSERT_TRUE(testsupport::WriteUtf16(dir.file(name), text));
    }
    // The framework builds a new fixture for each test, so no test sees another's files.
    testsupport::TempDir dir{L"svcat"};
};

TEST_F(CatalogFileTest, ReadMessageStringAppliesEscapesPerForm)
{
    // In the file PSVM1 ends with a single backslash, which both forms drop. PSVM2 holds Arabic
    // letters to show that the text survives the read as Unicode.
    Write(L"m.ini", L"[STRING]\r\nAPPNAME=Survey\r\nPSVM1=first\\nsecond\\\r\nPSVM2=\x0645\x0631\x062D\x0628\x0627\r\n"
                    L"RTLREADING=1\r\n");
    const std::wstring path = dir.file(L"m.ini");
    EXPECT_EQ(L"first\nsecond", survey::ReadMessageString(path, L"PSVM1", MessageForm::Plain));
    EXPECT_EQ(L"first\r\nsecond", survey::ReadMessageString(path, L"PSVM1", MessageForm::EditBox));
    EXPECT_EQ(L"\x0645\x0631\x062D\x0628\x0627", survey::ReadMessageString(path, L"PSVM2", MessageForm::Plain));
    EXPECT_EQ(L"", survey::ReadMessageString(path, L"MISSING", MessageForm::Plain));
    EXPECT_TRUE(survey::ReadRightToLeftInteger(path));
    // A missing file counts as left to right, and its texts read as empty instead of raising an
    // error.
    EXPECT_FALSE(survey::ReadRightToLeftInteger(dir.file(L"absent.ini")));
    EXPECT_EQ(L"", survey::ReadMessageString(dir.file(L"absent.ini"), L"APPNAME", MessageForm::Plain));
}

TEST_F(CatalogFileTest, CatalogLooksUpLongTextsWithoutEscapesAndCaches)
{
    // The long value and the one of exactly 31 characters must both come back whole, without a cut
    // at the end.
    std::wstring longText(700, L'q');
    Write(L"m.ini", L"[STRING]\r\nPSVM202=keep\\nas is\r\nLONG=" + longText + L"\r\nEXACT=" + std::wstring(31, L'e') +
                        L"\r\n");
    survey::MessageCatalog catalog(dir.file(L"m.ini"));
    EXPECT_EQ(L"keep\\nas is", catalog.Lookup(L"STRING", L"PSVM202"));
    EXPECT_EQ(longText, catalog.Lookup(L"STRING", L"LONG"));
    EXPECT_EQ(std::wstring(31, L'e'), catalog.Lookup(L"STRING", L"EXACT"));
    EXPECT_EQ(L"", catalog.Lookup(L"STRING", L"MISSING"));
    // A key not asked for before, so the default cannot be hidden by the empty result already
    // given for MISSING.
    EXPECT_EQ(L"dflt", catalog.Lookup(L"STRING", L"MISSING2", L"dflt"));

    // Read once: a changed file does not change what the catalogue gives.
    Write(L"m.ini", L"[STRING]\r\nPSVM202=changed\r\n");
    EXPECT_EQ(L"keep\\nas is", catalog.Lookup(L"STRING", L"PSVM202"));
    EXPECT_EQ(L"", catalog.Lookup(L"STRING", L"MISSING"));
}

TEST_F(CatalogFileTest, MessageFilePathIsBoundedAndResolvedOnlyForFiles)
{
    EXPECT_EQ(L"C:\\prog\\RES\\MESSAGE\\German\\MESSAGE.INI", survey::MessageFilePath(L"C:\\prog", L"German"));
    EXPECT_EQ(L"C:\\prog\\RES\\MESSAGE\\German\\MESSAGE.INI", survey::MessageFilePath(L"C:\\prog\\", L"German"));
    // The full path would have 3 + 240 + 13 + 19 + 12 = 287 characters, more than MAX_PATH (260).
    // The result is empty rather than a shortened path that could name something else.
    EXPECT_EQ(L"", survey::MessageFilePath(L"C:\\" + std::wstring(240, L'a'), L"Traditional_Chinese"));

    const std::wstring languageDir = dir.path() + L"\\RES\\MESSAGE\\Thai";
    // CreateDirectoryW makes one level at a time, so the parents have to come first.
    ASSERT_TRUE(CreateDirectoryW((dir.path() + L"\\RES").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((dir.path() + L"\\RES\\MESSAGE").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW(languageDir.c_str(), nullptr));
    EXPECT_EQ(L"", survey::ResolveMessageFilePath(dir.path(), L"Thai"));
    ASSERT_TRUE(CreateDirectoryW((languageDir + L"\\MESSAGE.INI").c_str(), nullptr));
    EXPECT_EQ(L"", survey::ResolveMessageFilePath(dir.path(), L"Thai"));  // a folder of that name
    // The folder has to go before a file can take the same name.
    ASSERT_TRUE(RemoveDirectoryW((languageDir + L"\\MESSAGE.INI").c_str()));
    Write(L"RES\\MESSAGE\\Thai\\MESSAGE.INI", L"[STRING]\r\n");
    EXPECT_EQ(languageDir + L"\\MESSAGE.INI", survey::ResolveMessageFilePath(dir.path(), L"Thai"));
}

TEST(ProgramFolder, IsTheFolderOfTheRunningProgram)
{
    EXPECT_EQ(testsupport::ProgramDir(), survey::ProgramFolder());
}

}  // namespace
