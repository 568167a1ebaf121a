// Residence of a language id, the message-file variables of a language and the language and
// region rule of FILE values.
#include <gtest/gtest.h>

#include "language_variables.h"
#include "medium_engine.h"

using svtest::MediumEngine;

namespace {

// A LANGID holds the primary language in its low 10 bits and the sub-language in the bits above.
// 0x0C09 is primary language 9 with sub-language 3, and 0x540A is primary language 0x0A with
// sub-language 21.
struct ResidenceCase {
    LANGID id;
    const wchar_t* residence;
};

TEST(Residence, FollowsLanguageAndSubLanguage)
{
    // Rows that share a primary language show where the sub-language decides: 0x0409, 0x0809,
    // 0x0C09 and 0x4009 are all primary language 9 but give four different residences. Primary
    // languages without a listing fall back to "america", so adding one to the rule changes its
    // row here.
    const ResidenceCase cases[] = {
        {0x0C09, L"oceania"},  // English, Australia
        {0x1409, L"oceania"},  // English, New Zealand
        {0x0816, L"europe"},   // Portuguese, Portugal
        {0x0416, L"america"},  // Portuguese, Brazil
        {0x0403, L"america"},  // Catalan: not listed
        {0x0409, L"america"},  // English, United States
        {0x1009, L"america"},  // English, Canada
        {0x0809, L"europe"},   // English, United Kingdom
        {0x1809, L"europe"},   // English, Ireland
        {0x4009, L"asia"},     // English, India
        {0x4809, L"asia"},     // English, Singapore
        {0x0411, L"asia"},     // Japanese
        {0x0804, L"asia"},     // Chinese, PRC
        {0x041E, L"asia"},     // Thai
        {0x0421, L"asia"},     // Indonesian
        {0x040A, L"europe"},   // Spanish, traditional sort
        {0x0C0A, L"europe"},   // Spanish, modern sort
        {0x080A, L"america"},  // Spanish, Mexico
        {0x540A, L"america"},  // Spanish, United States (sub-language 21)
        {0x580A, L"america"},  // sub-language 22: beyond the listed range, every other value
        {0x040C, L"europe"},   // French, France
        {0x100C, L"europe"},   // French, Switzerland
        {0x0C0C, L"america"},  // French, Canada
        {0x0407, L"europe"},   // German
        {0x0419, L"europe"},   // Russian
        {0x0427, L"europe"},   // Lithuanian
        {0x0401, L"europe"},   // Arabic
        {0x0412, L"asia"},     // Korean
        {0x0423, L"america"},  // Belarusian: 0x23 is not listed
        {0x0439, L"america"},  // Hindi
    };
    // The id is streamed in hexadecimal so that a failure can be matched to its row in the table.
    for (const ResidenceCase& c : cases)
        EXPECT_STREQ(c.residence, ResidenceOf(c.id)) << std::hex << c.id;
}

TEST(QuotedList, QuotesEveryTextAndJoinsWithCommas)
{
    // The lookup returns an empty text for "b" to show that such an entry still takes its place in
    // the list as a pair of quotes, instead of being dropped.
    const auto upper = [](const std::wstring& key) { return key == L"b" ? std::wstring() : L"<" + key + L">"; };
    EXPECT_EQ(L"", BuildQuotedList({}, upper));
    EXPECT_EQ(L"\"<a>\"", BuildQuotedList({L"a"}, upper));
    EXPECT_EQ(L"\"<a>\",\"\",\"<c>\"", BuildQuotedList({L"a", L"b", L"c"}, upper));
}

class LanguageVariablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // English stands first in [KELVOR], which makes it the fallback in the tests below. ASIA
        // names that same language as its INSTLANG, while NOWHERE names French, which [KELVOR]
        // does not list. The shared sections end with a line break, so [ASIA] starts on a line of
        // its own.
        m.WriteLauncherIni(std::wstring(L"[KELVOR]\nLANGUAGE=English,German\n") + svtest::kEnglishAndGermanSections +
                           LR"([ASIA]
LANGUAGE=Japanese,Korean
INSTLANG=English
[NOWHERE]
LANGUAGE=Japanese
INSTLANG=French
)");
        // The INI file has to be written before this call, because Start hands its path to the
        // engine.
        m.Start();
        m.Set(L"SRC", m.medium.path());
    }

    // Creates the folder of a language on the medium. Its presence is what makes a path ending in
    // %INSTLANG% exist for that language.
    std::wstring Folder(const std::wstring& language)
    {
        const std::wstring folder = m.medium.file(language);
        CreateDirectoryW(folder.c_str(), nullptr);
        return folder;
    }

    MediumEngine m;
};

TEST_F(LanguageVariablesTest, MessageFileVariablesComeFromTheLanguageSection)
{
    // LANGID and LANGSUBID of [German] become PRIMARY_LANGID and SUB_LANGID. No message file is
    // written in this test, so MESSAGE is expected as a composed path even though nothing lies
    // there.
    SetMessageFileVariables(m.engine, L"German");
    EXPECT_EQ(L"German", m.Var(L"LANG"));
    EXPECT_EQ(m.medium.path() + L"\\res\\message\\German\\message.ini", m.Var(L"MESSAGE"));
    EXPECT_EQ(L"7", m.Var(L"PRIMARY_LANGID"));
    EXPECT_EQ(L"0", m.Var(L"SUB_LANGID"));
    EXPECT_EQ(L"eula_de.txt", m.Var(L"EULA"));
    EXPECT_EQ(L"DE", m.Var(L"ZKSLANG"));
    // The residence follows the user who runs the test, not the German passed in, so the expected
    // value is computed instead of written out.
    EXPECT_EQ(ResidenceOf(GetUserDefaultLangID()), m.Var(L"RESIDENCE"));
}

TEST_F(LanguageVariablesTest, LanguageListNamesEveryLanguageInTheChosenOne)
{
    m.engine.languageList = {L"English", L"German"};
    // The German message file maps each language name to its German text, and the result keeps the
    // order of languageList.
    m.WriteMessageFile(L"German", L"[STRING]\nEnglish=Englisch\nGerman=Deutsch\n");
    EXPECT_EQ(L"\"Englisch\",\"Deutsch\"", BuildLanguageList(m.engine, m.medium.path(), L"German"));
}

TEST_F(LanguageVariablesTest, WithoutRegionTheUsersLanguageFileWinsWhenItExists)
{
    // Both folders exist, so only precedence can decide: the language in LANG comes before
    // English, the first in the launcher INI.
    m.Set(L"LANG", L"German");
    Folder(L"German");
    Folder(L"English");
    const std::wstring file = m.medium.path() + L"\\%INSTLANG%";
    EXPECT_EQ(m.medium.file(L"German"), ResolveRegionFile(m.engine, m.ini, file, {}));
    EXPECT_EQ(L"German", m.Var(L"INSTLANG"));
    EXPECT_EQ(L"", m.Var(L"REGION"));
    // The install language gets its own pair of ids, here 7 and 0 from the [German] section.
    EXPECT_EQ(L"7", m.Var(L"INST_PRIMARY_LANGID"));
    EXPECT_EQ(L"0", m.Var(L"INST_SUB_LANGID"));
}

TEST_F(LanguageVariablesTest, WithoutRegionTheFirstLanguageStandsIn)
{
    m.Set(L"LANG", L"German");
    // Only the English folder exists. The German path is therefore not found and the first
    // language of [KELVOR] is taken, with its ids 9 and 1.
    Folder(L"English");
    const std::wstring file = m.medium.path() + L"\\%INSTLANG%";
    EXPECT_EQ(m.medium.file(L"English"), ResolveRegionFile(m.engine, m.ini, file, {}));
    EXPECT_EQ(L"English", m.Var(L"INSTLANG"));
    EXPECT_EQ(L"9", m.Var(L"INST_PRIMARY_LANGID"));
    EXPECT_EQ(L"1", m.Var(L"INST_SUB_LANGID"));
}

TEST_F(LanguageVariablesTest, WithoutRegionAMissingFileStaysAsWritten)
{
    m.Set(L"LANG", L"German");
    // Neither language folder exists, so the text comes back with %INSTLANG% still unexpanded.
    const std::wstring file = m.medium.path() + L"\\%INSTLANG%";
    EXPECT_EQ(file, ResolveRegionFile(m.engine, m.ini, file, {}));
}

TEST_F(LanguageVariablesTest, RegionServesItsLanguagesAndThroughItsInstallLanguage)
{
    struct Case {
        const wchar_t* language;
        const wchar_t* region;
        bool fits;
        const wchar_t* installLanguage;
    };
    // The first row expects "korean" as INSTLANG, so the spelling of LANG is kept and not replaced
    // by the "Korean" of the region's list. MISSING has no section at all and ends like a region
    // that does not fit.
    const Case cases[] = {
        {L"korean", L"ASIA", true, L"korean"},     // listed (without regard to case)
        {L"German", L"ASIA", true, L"English"},    // served through the first language
        {L"German", L"NOWHERE", false, L"English"},
        {L"German", L"MISSING", false, L"English"},
    };
    for (const Case& c : cases) {
        m.Set(L"LANG", c.language);
        // Reset in each round, so that a region that does not fit can be seen to leave REGION
        // untouched.
        m.Set(L"REGION", L"before");
        const std::wstring file = L"%SRC%\\%INSTLANG%\\setup.exe";
        // No folder or setup.exe is created here, so with a region the path is built without the
        // file having to exist. The second region in the list must not affect the result, even
        // when the first one does not fit.
        const std::wstring path = ResolveRegionFile(m.engine, m.ini, file, {c.region, L"ignored"});
        if (c.fits) {
            EXPECT_EQ(m.medium.path() + L"\\" + c.installLanguage + L"\\setup.exe", path) << c.region;
            EXPECT_EQ(c.region, m.Var(L"REGION"));
        } else {
            EXPECT_EQ(file, path) << c.region;
            EXPECT_EQ(L"before", m.Var(L"REGION"));
        }
        // INSTLANG is set in both outcomes: a region that does not fit still leaves the first
        // language in it.
        EXPECT_EQ(c.installLanguage, m.Var(L"INSTLANG")) << c.region;
    }
}

}  // namespace
