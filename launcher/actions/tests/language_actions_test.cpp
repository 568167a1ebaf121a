// LANGUAGE, COUNTRY and SETCOUNTRYLIST through the dispatcher.
#include <gtest/gtest.h>

#include "engine_protocol.h"
#include "language_actions.h"
#include "action_registry.h"
#include "medium_engine.h"

using svtest::MediumEngine;

namespace {

// Each test sets the variables its script section reads, such as WANTED, and then runs that
// section by name. The fixture starts in English with residence america, so an unchanged value can
// be told from a new one.
class LanguageActionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterActions();
        m.WriteLauncherIni(std::wstring(L"[KELVOR]\nLANGUAGE=English,German\n") + svtest::kEnglishAndGermanSections +
                           LR"([SETTING]
america=US,CA,MX
europe=DE,FR
[TO_GERMAN]
LANGUAGE=%WANTED%
[COUNTRY]
COUNTRY=%WANTED%
[COUNTRY_LIST]
SETCOUNTRYLIST=1
)");
        m.WriteMessageFile(L"English", L"[STRING]\nEnglish=English\nGerman=German\nUS=United States\nCA=Canada\n"
                                       L"MX=Mexico, United Mexican States\n");
        m.WriteMessageFile(L"German", L"[STRING]\nEnglish=Englisch\nGerman=Deutsch\nUS=Vereinigte Staaten\n");
        m.Start(window.hwnd());
        m.engine.languageList = {L"English", L"German"};
        m.Set(L"SRC", m.medium.path());
        m.Set(L"LANG", L"English");
        m.Set(L"MESSAGE", m.medium.file(L"res\\message\\English\\message.ini"));
        m.Set(L"LANGUAGE_LIST", L"\"English\",\"German\"");
        m.Set(L"RESIDENCE", L"america");
    }

    // Declared before m and so destroyed after it: the window outlives the engine that was started
    // on its handle.
    enginetest::RecorderWindow window;
    MediumEngine m;
};

// The index counts from zero and may be written in hex: 0x1 picks German, the second entry.
// LANGUAGE_LIST is rebuilt from the German message file, hence Englisch and Deutsch.
TEST_F(LanguageActionsTest, LanguageSwitchesTextsAndTellsTheWindow)
{
    m.Set(L"WANTED", L"0x1");
    m.Run(L"TO_GERMAN");
    EXPECT_EQ(L"German", m.Var(L"LANG"));
    EXPECT_EQ(m.medium.file(L"res\\message\\German\\message.ini"), m.Var(L"MESSAGE"));
    EXPECT_EQ(L"7", m.Var(L"PRIMARY_LANGID"));
    EXPECT_EQ(L"eula_de.txt", m.Var(L"EULA"));
    EXPECT_EQ(L"DE", m.Var(L"ZKSLANG"));
    EXPECT_EQ(L"\"Englisch\",\"Deutsch\"", m.Var(L"LANGUAGE_LIST"));
    EXPECT_EQ(1u, window.Count(WM_SCRIPT_LANGUAGE));
}

TEST_F(LanguageActionsTest, IndexOutsideTheListChangesNothing)
{
    // Two languages make 0 and 1 the valid indexes: 2 is the first past the end, 0x10 is 16 and -1
    // lies below the range.
    for (const wchar_t* wanted : {L"2", L"0x10", L"-1"}) {
        m.Set(L"WANTED", wanted);
        m.Run(L"TO_GERMAN");
        EXPECT_EQ(L"English", m.Var(L"LANG")) << wanted;
        EXPECT_EQ(L"\"English\",\"German\"", m.Var(L"LANGUAGE_LIST")) << wanted;
        EXPECT_FALSE(m.Defined(L"EULA")) << wanted;
    }
    EXPECT_EQ(0u, window.Count(WM_SCRIPT_LANGUAGE));
}

TEST_F(LanguageActionsTest, CountryComesFromTheResidencesList)
{
    struct Case {
        const wchar_t* residence;
        const wchar_t* index;
        const wchar_t* country;
    };
    // The rows must run in this order, because an unchanged row expects the country the row before
    // it left: america 3 keeps MX, and asia, which has no key in SETTING, keeps FR.
    const Case cases[] = {
        {L"america", L"2", L"MX"},
        {L"america", L"3", L"MX"},  // outside: unchanged
        {L"europe", L"1", L"FR"},
        {L"asia", L"0", L"FR"},     // no list: unchanged
    };
    for (const Case& c : cases) {
        m.Set(L"RESIDENCE", c.residence);
        m.Set(L"WANTED", c.index);
        m.Run(L"COUNTRY");
        EXPECT_EQ(c.country, m.Var(L"SELECTEDCOUNTRY")) << c.residence << L" " << c.index;
    }
}

TEST_F(LanguageActionsTest, CountryListNamesTheCountriesInTheMessageFile)
{
    m.Run(L"COUNTRY_LIST");
    EXPECT_EQ(L"\"United States\",\"Canada\",\"Mexico,United Mexican States\"", m.Var(L"COUNTRY_LIST"));
    // MESSAGE alone is switched while LANG stays English, so the names must come from the file it
    // points to. CA and MX have no German text and give empty entries, which keeps the positions
    // in step with the country indexes.
    m.Set(L"MESSAGE", m.medium.file(L"res\\message\\German\\message.ini"));
    m.Run(L"COUNTRY_LIST");
    EXPECT_EQ(L"\"Vereinigte Staaten\",\"\",\"\"", m.Var(L"COUNTRY_LIST"));
}

}  // namespace
