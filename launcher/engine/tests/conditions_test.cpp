// Keyword tables and condition sections: every operator, OR grouping, and the log texts.
#include <gtest/gtest.h>

#include <cwctype>

#include "conditions.h"
#include "engine_fixture.h"
#include "ini_cache.h"
#include "keywords.h"
#include "script_engine.h"
#include "variables.h"

using enginetest::LogCapture;

TEST(Keywords, EveryNameIsFoundInAnyCaseAndNothingElse)
{
    // The numbers are the count of keywords and the size of the hash table. The loops below walk
    // the whole arrays, so a keyword added without raising the count fails its lookup.
    const KeywordTable actions(ActionKeywords, 74, 128);
    const KeywordTable conditions(ConditionKeywords, 21, 32);
    for (const Keyword& k : ActionKeywords) {
        std::wstring lower = k.name;
        for (wchar_t& c : lower)
            c = static_cast<wchar_t>(towlower(c));
        EXPECT_EQ(k.id, actions.Lookup(k.name));
        EXPECT_EQ(k.id, actions.Lookup(lower));
    }
    for (const Keyword& k : ConditionKeywords)
        EXPECT_EQ(k.id, conditions.Lookup(k.name));
    EXPECT_EQ(11, conditions.Lookup(L"if"));
    EXPECT_EQ(11, conditions.Lookup(L"If"));
    // A lookup that finds nothing gives 0, so 0 cannot serve as a keyword id. A name that merely
    // starts with a keyword does not match.
    EXPECT_EQ(0, conditions.Lookup(L"IFX"));
    EXPECT_EQ(0, actions.Lookup(L"LETT"));
    EXPECT_EQ(0, actions.Lookup(L""));
    EXPECT_EQ(13u, HashKeyword(L"IF", 128));
    // Both spellings must hash alike, or a lower-case name would be searched for in the wrong
    // place.
    EXPECT_EQ(HashKeyword(L"if", 32), HashKeyword(L"IF", 32));
    EXPECT_EQ(ACT_CABLELESSSETUP, 74);
    EXPECT_STREQ(L"GOSUB", ActionName(ACT_GOSUB));
}

namespace {

// Evaluates conditions on the test's own thread, with no run started. The scratch folder holds one
// file and one subfolder, so the file and folder operators can be told apart.
class ConditionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        script_ = dir_.file(L"cond.ini");
        existing_ = dir_.file(L"exists.txt");
        testsupport::WriteUtf16Ini(existing_, L"x");
        CreateDirectoryW(dir_.file(L"folder").c_str(), nullptr);
        engine_.Variables().SetString(L"DIR", dir_.path());
        engine_.Variables().SetString(L"FIVE", L"abcde");
    }
    // Writes one condition section C with the given lines and evaluates it.
    bool Eval(const std::wstring& lines)
    {
        // The lines go directly under [C], so a caller may append further sections after the
        // condition lines, as the IFEXISTFILE test does.
        testsupport::WriteUtf16Ini(script_, L"[C]\n" + lines);
        CScriptEngine* engine = &engine_;
        // a fresh cache view of the rewritten file
        engine->IniCache().Clear();
        return EvaluateCondition(L"C", *engine, script_);
    }
    testsupport::TempDir dir_;
    std::wstring script_;
    std::wstring existing_;
    CScriptEngine engine_;
};

}  // namespace

TEST_F(ConditionTest, Operators)
{
    struct Case { const wchar_t* lines; bool expected; };
    // The IFINVARID operators are true for bad input. IFINVARIDSTRLEN is true only above its
    // limit: the 5 characters of FIVE exceed 4 but not 5. IFEQ and its relatives compare numbers,
    // so 0x10 equals 16, 10 is greater than 9 and an empty field counts as 0, while IF compares
    // text without regard to case. Two paths without a drive count as the same drive.
    // IFWRITABLEPATH accepts folders that do not exist yet, but neither a file nor a network
    // share.
    const Case cases[] = {
        {L"IFEXIST=%DIR%\\exists.txt", true},
        {L"IFEXIST=%DIR%\\*.txt", true},
        {L"IFEXIST=%DIR%\\folder", false},  // folders do not count
        {L"IFEXIST=%DIR%\\nothing*", false},
        {L"IFNOTEXIST=%DIR%\\nothing*", true},
        {L"IFEXISTDIR=%DIR%\\folder", true},
        {L"IFEXISTDIR=%DIR%\\exists.txt", false},
        {L"IFNOTEXISTDIR=%DIR%\\nofolder", true},
        {L"IFINVARIDCHAR=\"a|b\"", true},
        {L"IFINVARIDCHAR=\"a<b\"", true},
        {L"IFINVARIDCHAR=plain name", false},
        {L"IFINVARIDSPECIALCHAR=C:\\ok\\path", false},
        {L"IFINVARIDSPECIALCHAR=C:\\a:b", true},
        {L"IFINVARIDSPECIALCHAR=C:\\a\\\\b", true},
        {L"IFINVARIDSTRLEN=%FIVE%,4", true},
        {L"IFINVARIDSTRLEN=%FIVE%,5", false},
        {L"IFINVARIDPATHFORMAT=C:\\x", false},
        {L"IFINVARIDPATHFORMAT=1:\\x", true},
        {L"IFINVARIDPATHFORMAT=relative", true},
        {L"IF=abc,ABC", true},
        {L"if=abc,abd", false},
        {L"IFNOT=abc,ABC", false},
        {L"IFEQ=0x10,16", true},
        {L"IFNE=1,2", true},
        {L"IFGT=10,9", true},
        {L"IFGT=-1,0", false},
        {L"IFGE=,0", true},
        {L"IFLT=-1,0", true},
        {L"IFLE=3,2", false},
        {L"IFSAMEDRIVE=C:\\a,c:\\b", true},
        {L"IFSAMEDRIVE=relative,other", true},
        {L"IFNOTSAMEDRIVE=C:\\a,Z:\\b", true},
        {L"IFWRITABLEPATH=%DIR%", true},
        {L"IFWRITABLEPATH=%DIR%\\not\\yet", true},
        {L"IFWRITABLEPATH=%DIR%\\exists.txt", false},
        {L"IFWRITABLEPATH=\\\\server\\share", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Eval(std::wstring(c.lines) + L"\n")) << c.lines;
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir_.file(L"KV4.tmp").c_str()));  // probe removed
}

TEST_F(ConditionTest, GroupsAreOrOfAnds)
{
    struct Case { const wchar_t* lines; bool expected; };
    // OR starts a new group, and one true group is enough: with a,a and b,b both equal, the
    // failing x,y after OR does not matter. A section without conditions is true. An unknown
    // operator such as IFX leaves the group as it was.
    const Case cases[] = {
        {L"", true},
        {L"; only a comment\n", true},
        {L"IFEXIST=%DIR%\\exists.txt\nOR\nIFEXIST=%DIR%\\missing.txt\n", true},
        {L"IFEXIST=%DIR%\\exists.txt\nIFEXIST=%DIR%\\missing.txt\n", false},
        {L"IF=a,b\nOR\nIF=c,c\n", true},
        {L"IF=a,b\nOR\nIF=c,d\n", false},
        {L"IF=a,a\nIF=b,b\nOR\nIF=x,y\n", true},
        {L"IFEXIST\n", true},  // a line without its value is logged and leaves the group alone
        {L"IF=a,b\nIFEXIST\n", false},
        {L"IFX=a,b\n", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, Eval(c.lines)) << c.lines;
}

TEST_F(ConditionTest, TrueAndFalseNeedNoSection)
{
    // The file does not exist, so the answer can only come from the word itself, in either case.
    EXPECT_TRUE(EvaluateCondition(L"TRUE", engine_, dir_.file(L"none.ini")));
    EXPECT_TRUE(EvaluateCondition(L"true", engine_, dir_.file(L"none.ini")));
    EXPECT_FALSE(EvaluateCondition(L"false", engine_, dir_.file(L"none.ini")));
}

TEST_F(ConditionTest, LogTexts)
{
    LogCapture log;
    // A section that cannot be found is false, whereas one that is found but empty is true. The
    // script has not even been written at this point.
    EXPECT_FALSE(EvaluateCondition(L"NOPE", engine_, script_));
    // The text depends on the number of fields. IFX has two and is called an invalid operator. IFY
    // has one and gets the longer text, as does IFINVARIDSTRLEN, a valid operator whose limit is
    // missing.
    Eval(L"IFX=a,b\nIFY=a\nIFINVARIDSTRLEN=abc\n");
    const std::wstring text = log.Text();
    EXPECT_NE(std::wstring::npos, text.find(L"EvaluateCondition [" + script_ + L",NOPE] is not found.\n")) << text;
    EXPECT_NE(std::wstring::npos, text.find(L"[" + script_ + L",C] IFX is INVALID operator.\n")) << text;
    EXPECT_NE(std::wstring::npos, text.find(L"[" + script_ + L",C] IFY is INVALID operator or missing parameter.\n"));
    EXPECT_NE(std::wstring::npos,
              text.find(L"[" + script_ + L",C] IFINVARIDSTRLEN is INVALID operator or missing parameter.\n"));
}

// IFEXISTFILE names a section whose FILE, with its REGION values, goes through the launcher's
// language and region rule before the file is looked for.
TEST_F(ConditionTest, ExistFileFollowsTheLanguageAndRegionRule)
{
    engine_.Variables().SetString(L"LANG", L"English");
    testsupport::WriteUtf16Ini(dir_.file(L"English.txt"), L"x");
    testsupport::WriteUtf16Ini(dir_.file(L"JP.txt"), L"x");
    // With LANG set to English, %INSTLANG% leads to English.txt. Region JP lists English, so
    // %REGION% becomes JP and JP.txt is found. EU lists only German, so it is not chosen and no
    // file matches.
    const std::wstring sections =
        L"[PLAIN]\nFILE=%DIR%\\exists.txt\n[ABSENT]\nFILE=%DIR%\\absent.txt\n"
        L"[BY_LANGUAGE]\nFILE=%DIR%\\%INSTLANG%.txt\n"
        L"[BY_REGION]\nFILE=%DIR%\\%REGION%.txt\nREGION=JP\n"
        L"[UNSERVED_REGION]\nFILE=%DIR%\\%REGION%.txt\nREGION=EU\n"
        L"[JP]\nLANGUAGE=English\n[EU]\nLANGUAGE=German\n";
    const struct {
        const wchar_t* section;
        bool exists;
    } cases[] = {
        {L"PLAIN", true}, {L"ABSENT", false}, {L"BY_LANGUAGE", true}, {L"BY_REGION", true}, {L"UNSERVED_REGION", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.exists, Eval(L"IFEXISTFILE=" + std::wstring(c.section) + L"\n" + sections)) << c.section;
}

TEST_F(ConditionTest, ScreenConditionReadsTheScreenFile)
{
    const std::wstring screen = dir_.file(L"screen.ini");
    // The call below takes no engine, yet %FIVE% has to be expanded. The value comes from the
    // fixture's engine, which must be alive.
    testsupport::WriteUtf16Ini(screen, L"[SHOWIT]\nIF=%FIVE%,abcde\n[HIDEIT]\nIF=%FIVE%,x\n");
    EXPECT_TRUE(EvaluateScreenCondition(L"SHOWIT", screen));
    EXPECT_FALSE(EvaluateScreenCondition(L"HIDEIT", screen));
}
