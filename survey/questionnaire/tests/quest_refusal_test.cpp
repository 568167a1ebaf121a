// Runs of ZorvikQuest.exe that must end at once without a page, and the page layouts that
// depend on the suite's language.
#include <gtest/gtest.h>

#include <memory>

#include "language_table.h"
#include "quest_fixture.h"
#include "survey_mutexes.h"

namespace questtest {
namespace {

// Shared limit for the waits on exit, so a program that stays open fails its test instead of
// holding up the whole run.
constexpr DWORD kExitWait = 10000;

// A folder counts as existing too, since only a failed attribute query means absent.
bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Cuts at the last backslash, so "C:\a\b" gives "C:\a"; a path without a backslash comes back
// whole, because npos as a length takes everything.
std::wstring ParentOf(const std::wstring& path)
{
    return path.substr(0, path.find_last_of(L'\\'));
}

class QuestRefusal : public QuestTest {};

TEST_F(QuestRefusal, MissingCatalogueEndsSilentlyWithoutResult)
{
    // No catalogue is installed here and the arguments are otherwise sound, so the missing
    // catalogue is the only reason to end. The exit code is 0 for refusals as well, which is why
    // the absent result file has to be checked separately.
    QuestProcess quest;
    ASSERT_TRUE(quest.Start(ExePath(), Arguments(L"ENQ_TYPE1")));
    ASSERT_TRUE(quest.WaitForExit(kExitWait));
    EXPECT_EQ(0u, quest.ExitCode());
    EXPECT_FALSE(ResultExists(L"ENQ_TYPE1"));
}

TEST_F(QuestRefusal, BadCommandLinesEndSilently)
{
    // With a catalogue in place, an early exit can only come from the command line. The four lines
    // have one argument too many, no type, a model that starts with a hyphen, and an unknown type.
    InstallCatalogueAs(L"English");
    for (const std::wstring& line : {Arguments(L"ENQ_TYPE1") + L" extra", std::wstring(L"--model ") + model_,
                                     L"--model -" + model_ + L" --type ENQ_TYPE1", Arguments(L"ENQ_TYPE7")}) {
        QuestProcess quest;
        ASSERT_TRUE(quest.Start(ExePath(), line));
        ASSERT_TRUE(quest.WaitForExit(kExitWait)) << line;
        EXPECT_EQ(0u, quest.ExitCode());
    }
    EXPECT_FALSE(ResultExists(L"ENQ_TYPE1"));
    EXPECT_FALSE(Exists(ResultPath(L"ENQ_TYPE7")));
}

// With another questionnaire open the program writes a result at once; the model and type
// texts must not be able to steer that write out of the data folder.
TEST_F(QuestRefusal, UnsafeModelOrTypeWritesNothingWhileAnotherRuns)
{
    InstallCatalogueAs(L"English");
    // The mutex exists for as long as this handle is open, so it must stay in scope for the whole
    // test: the refused lines and the sound one at the end have to meet the same situation. It is
    // created unowned, as its presence under that name is what matters.
    win::UniqueHandle busy(CreateMutexW(nullptr, FALSE, survey::kQuestAppMutexName));
    ASSERT_TRUE(busy);
    // The process id keeps parallel runs from seeing each other's file in the shared parent
    // folder.
    const std::wstring escapedName = L"escaped" + std::to_wstring(GetCurrentProcessId());
    const std::wstring escaped = ParentOf(dataFolder_) + L"\\" + escapedName + L".ini";
    // A result is named type_model.ini. Joined unchecked, the first line would give
    // ENQ_TYPE1_x\..\..\escapedN.ini, where one ".." cancels the made-up folder and the next
    // climbs out of the data folder. The second line tries the same with forward slashes, which
    // Windows also takes as separators, and the third puts the climb into the type.
    const std::wstring lines[] = {
        L"--model x\\..\\..\\" + escapedName + L" --type ENQ_TYPE1",
        L"--model x/../../" + escapedName + L" --type ENQ_TYPE1",
        L"--model " + escapedName + L" --type x\\..\\..\\y",
    };
    for (const std::wstring& line : lines) {
        QuestProcess quest;
        ASSERT_TRUE(quest.Start(ExePath(), line));
        ASSERT_TRUE(quest.WaitForExit(kExitWait)) << line;
        EXPECT_EQ(0u, quest.ExitCode());
    }
    EXPECT_FALSE(Exists(escaped));
    EXPECT_FALSE(Exists(ParentOf(dataFolder_) + L"\\" + escapedName + L"_y.ini"));
    DeleteFileW(escaped.c_str());

    // A sound line in the same situation does write its result without answers.
    QuestProcess quest;
    // This shows that the program does write while the mutex exists, so the missing files above
    // are due to their command lines.
    ASSERT_TRUE(quest.Start(ExePath(), Arguments(L"ENQ_TYPE2")));
    ASSERT_TRUE(quest.WaitForExit(kExitWait));
    EXPECT_TRUE(ResultExists(L"ENQ_TYPE2"));
    EXPECT_EQ(L"", ResultValue(L"ENQ_TYPE2", L"Questionnaire", L"enq"));
}

// Pages in the suite's language: the registry's language values choose catalogue and layout.
class QuestLanguage : public QuestTest {
protected:
    // The language must be set first, because GetLanguageFolder and then the started program
    // depend on it. The catalogue is chosen separately, so a German layout can be tested with
    // English texts. The result is null if the program does not start, and callers must check it
    // before using the page.
    HWND StartIn(DWORD primary, const std::wstring& catalogue, const std::wstring& type, QuestProcess& quest, int marker)
    {
        suiteLanguage_.reset(new SuiteLanguage(primary, 1));
        language_ = survey::GetLanguageFolder(survey::LanguageIdRule::QuestionnaireAndInstaller);
        InstallCatalogueAs(catalogue);
        if (!quest.Start(ExePath(), Arguments(type)))
            return nullptr;
        return quest.WaitForPage(marker);
    }
    // Kept in the fixture and not inside StartIn, so that it outlives that call while the program
    // is still running.
    std::unique_ptr<SuiteLanguage> suiteLanguage_;
};

TEST_F(QuestLanguage, GermanType2UsesTheTallSecondLabel)
{
    QuestProcess quest;
    HWND page = StartIn(0x07, L"English", L"ENQ_TYPE2", quest, 1021);
    ASSERT_TRUE(page);
    EXPECT_EQ(L"German", language_);
    // 1025 and 1002 carry the same question text, so exactly one of them may show. The fourth
    // question, with the pair 1004 and 1023, keeps its normal label in this language.
    EXPECT_TRUE(IsControlVisible(page, 1025));
    EXPECT_FALSE(IsControlVisible(page, 1002));
    EXPECT_TRUE(IsControlVisible(page, 1004));
    EXPECT_FALSE(IsControlVisible(page, 1023));
    // The tall label moved down with its row.
    EXPECT_GT(ControlRectInPage(page, 1025).top, ControlRectInPage(page, 1006).top);
    EXPECT_LT(ControlRectInPage(page, 1025).top, ControlRectInPage(page, 1008).top);
    Screenshot(page, L"german_type2_answer");
    ClickButton(page, 1021);
    HWND confirm = quest.WaitForPage(1019);
    ASSERT_TRUE(confirm);
    // The confirmation page has its own pair for the second question, 1026 and 1011, and must make
    // the same choice as the answer page.
    EXPECT_TRUE(IsControlVisible(confirm, 1026));
    EXPECT_FALSE(IsControlVisible(confirm, 1011));
    ClickButton(confirm, IDCANCEL);
    ASSERT_TRUE(quest.WaitForExit(kExitWait));
}

TEST_F(QuestLanguage, JapaneseType1UsesTheTallFifthLabels)
{
    QuestProcess quest;
    HWND page = StartIn(0x11, L"English", L"ENQ_TYPE1", quest, 1021);
    ASSERT_TRUE(page);
    EXPECT_EQ(L"Japanese", language_);
    EXPECT_TRUE(IsControlVisible(page, 1032));
    EXPECT_FALSE(IsControlVisible(page, 1028));
    EXPECT_FALSE(IsControlVisible(page, 1022));
    ClickButton(page, 1021);
    HWND confirm = quest.WaitForPage(1019);
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(IsControlVisible(confirm, 1033));
    EXPECT_FALSE(IsControlVisible(confirm, 1029));
    ClickButton(confirm, IDCANCEL);
    ASSERT_TRUE(quest.WaitForExit(kExitWait));
}

TEST_F(QuestLanguage, ArabicType2IsMirroredWithRowsInPlace)
{
    QuestProcess quest;
    HWND page = StartIn(0x01, L"Arabic", L"ENQ_TYPE2", quest, 1021);
    ASSERT_TRUE(page);
    EXPECT_EQ(L"Arabic", language_);
    EXPECT_TRUE(GetWindowLongW(page, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    // Combo box 1030 takes the place of 1009 and label 1028 lines up with 1004; the heights may
    // differ by up to 3.
    EXPECT_EQ(ControlRectInPage(page, 1030).left, ControlRectInPage(page, 1009).left);
    EXPECT_EQ(ControlRectInPage(page, 1028).left, ControlRectInPage(page, 1004).left);
    EXPECT_NEAR(ControlRectInPage(page, 1030).top, ControlRectInPage(page, 1009).top, 3);
    Screenshot(page, L"arabic_type2_answer");
    // Button 1022 ends the program straight from the answer page, with no confirmation page in
    // between, and the result has an empty enq.
    ClickButton(page, 1022);
    ASSERT_TRUE(quest.WaitForExit(kExitWait));
    EXPECT_EQ(L"", ResultValue(L"ENQ_TYPE2", L"Questionnaire", L"enq"));
}

}  // namespace
}  // namespace questtest
