// ZorvikQuest.exe run for real: pages found among the top-level windows, answered with
// messages, and the result files read back.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "close_message.h"
#include "quest_fixture.h"
#include "survey_mutexes.h"

namespace questtest {
namespace {

constexpr DWORD kExitWait = 10000;
// Both markers are also the buttons that lead on: 1021 goes from the answers to the confirmation
// page and 1019 sends. A test thus finds a page by a control it is going to click.
constexpr int kAnswerMarker = 1021;
constexpr int kConfirmMarker = 1019;

class QuestEndToEnd : public QuestTest {
protected:
    // The layouts checked here are those of a language outside the tall-label groups.
    void SetUp() override
    {
        // Has to come before QuestTest::SetUp, which reads the language folder once and keeps it
        // in language_. Primary 0x09 with sub 1 is US English.
        english_ = std::make_unique<SuiteLanguage>(0x09, 1);
        QuestTest::SetUp();
        ASSERT_EQ(L"English", language_);
        InstallCatalogueAs(L"English");
    }
    void TearDown() override
    {
        QuestTest::TearDown();
        english_.reset();
    }

    // Waits for the exit before reading, so the file is complete. A sent or abandoned
    // questionnaire has a linked count of 0 and no sn0 key; "<missing>" is the default that
    // ResultValue hands to the reader. A failed ASSERT here leaves only this helper, so tests call
    // it as their last step.
    void ExpectEndsWithResult(QuestProcess& quest, const std::wstring& type, const std::wstring& enq)
    {
        ASSERT_TRUE(quest.WaitForExit(kExitWait));
        EXPECT_EQ(0u, quest.ExitCode());
        ASSERT_TRUE(ResultExists(type));
        EXPECT_EQ(L"0", ResultValue(type, L"linked", L"cnt"));
        EXPECT_EQ(L"<missing>", ResultValue(type, L"linked", L"sn0"));
        EXPECT_EQ(enq, ResultValue(type, L"Questionnaire", L"enq"));
    }

    std::unique_ptr<SuiteLanguage> english_;
};

// Follows the main path of five questions: the texts and hidden controls of the answer page, the
// choices repeated on the confirmation page, and the joined answers in the file.
TEST_F(QuestEndToEnd, Type1AnsweredConfirmedAndSent)
{
    QuestProcess quest;
    ASSERT_TRUE(quest.Start(ExePath(), Arguments(L"ENQ_TYPE1")));
    HWND page = quest.WaitForPage(kAnswerMarker);
    ASSERT_TRUE(page);
    EXPECT_EQ(L"Brivane " + model_ + L" " + Text(L"PSVM201"), WindowText(page));
    EXPECT_EQ(Text(L"PSVM202") + L"\n" + Text(L"PSVM203"), ControlText(page, 1000));
    EXPECT_EQ(Text(L"PSVM250"), ControlText(page, 1001));
    EXPECT_EQ(Text(L"PSVM253"), ControlText(page, 1004));
    EXPECT_EQ(Text(L"PSVM304"), ControlText(page, 1028));
    EXPECT_EQ(Text(L"PSVM38"), ControlText(page, 1021));
    EXPECT_FALSE(IsControlVisible(page, 1022));
    EXPECT_FALSE(IsControlVisible(page, 1023));
    EXPECT_FALSE(IsControlVisible(page, 1025));
    EXPECT_TRUE(IsControlVisible(page, 1028));
    EXPECT_FALSE(IsControlVisible(page, 1032));
    EXPECT_FALSE(GetWindowLongW(page, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);

    // The counts include the entry at index 0, PSVM254, which each list starts with and has
    // selected. The first list therefore offers 14 further choices.
    const std::vector<size_t> counts{15, 10, 10, 8, 3};
    const int combos[] = {1006, 1007, 1008, 1009, 1030};
    for (size_t i = 0; i < 5; ++i) {
        std::vector<std::wstring> items = ComboItems(page, combos[i]);
        EXPECT_EQ(counts[i], items.size()) << combos[i];
        EXPECT_EQ(0, ComboSelection(page, combos[i]));
        // A wrong count above does not stop the test, so an empty list must not be indexed.
        if (!items.empty()) {
            EXPECT_EQ(Text(L"PSVM254"), items[0]);
        }
    }
    // at() throws on a list that is too short, which the framework reports as a failure instead of
    // reading past the end.
    EXPECT_EQ(Text(L"PSVM257"), ComboItems(page, 1006).at(3));
    EXPECT_EQ(Text(L"PSVM277"), ComboItems(page, 1008).at(9));
    Screenshot(page, L"type1_answer");

    // Answers are list positions, not text numbers. Position 3 of the first list shows as PSVM257,
    // 0 as PSVM254, 2 of the third as PSVM270, and the last two as PSVM278 and PSVM315. The file
    // then holds 3:0:2:1:1.
    const int choices[] = {3, 0, 2, 1, 1};
    for (size_t i = 0; i < 5; ++i)
        SelectCombo(page, combos[i], choices[i]);
    ClickButton(page, 1021);

    HWND confirm = quest.WaitForPage(kConfirmMarker);
    ASSERT_TRUE(confirm);
    EXPECT_EQ(L"Brivane " + model_ + L" " + Text(L"PSVM204"), WindowText(confirm));
    EXPECT_EQ(Text(L"PSVM205") + L"\n" + Text(L"PSVM206"), ControlText(confirm, 1014));
    EXPECT_EQ(Text(L"PSVM257"), ControlText(confirm, 1015));
    EXPECT_EQ(Text(L"PSVM254"), ControlText(confirm, 1016));
    EXPECT_EQ(Text(L"PSVM270"), ControlText(confirm, 1017));
    EXPECT_EQ(Text(L"PSVM278"), ControlText(confirm, 1018));
    EXPECT_EQ(Text(L"PSVM315"), ControlText(confirm, 1031));
    EXPECT_EQ(Text(L"PSVM208"), ControlText(confirm, 1019));
    EXPECT_EQ(Text(L"PSVM207"), ControlText(confirm, 1020));
    EXPECT_TRUE(IsControlVisible(confirm, 1029));
    EXPECT_FALSE(IsControlVisible(confirm, 1024));
    EXPECT_FALSE(IsControlVisible(confirm, 1026));
    Screenshot(confirm, L"type1_confirm");
    ClickButton(confirm, 1019);
    ExpectEndsWithResult(quest, L"ENQ_TYPE1", L"3:0:2:1:1");
}

// This type reuses the five-row page with the fifth row hidden and the others moved down, which
// makes room for the button 1022. The test therefore checks positions as well as texts.
TEST_F(QuestEndToEnd, Type2HasFourRowsOneRowLowerAndSendsFourAnswers)
{
    QuestProcess quest;
    ASSERT_TRUE(quest.Start(ExePath(), Arguments(L"ENQ_TYPE2")));
    HWND page = quest.WaitForPage(kAnswerMarker);
    ASSERT_TRUE(page);
    // The rectangles below need a restored window; a minimised one has no client area to measure
    // in.
    RestorePage(page);
    EXPECT_TRUE(IsControlVisible(page, 1022));
    EXPECT_EQ(Text(L"PSVM300"), ControlText(page, 1022));
    EXPECT_EQ(Text(L"PSVM301"), ControlText(page, 1001));
    EXPECT_EQ(Text(L"PSVM304"), ControlText(page, 1004));
    for (int hidden : {1028, 1030, 1032, 1023, 1025})
        EXPECT_FALSE(IsControlVisible(page, hidden)) << hidden;
    EXPECT_EQ(4u, ComboItems(page, 1006).size());
    EXPECT_EQ(5u, ComboItems(page, 1007).size());
    EXPECT_EQ(4u, ComboItems(page, 1008).size());
    EXPECT_EQ(3u, ComboItems(page, 1009).size());
    // Each row took the place of the next: row 4 now sits where the (hidden) fifth row is.
    const RECT first = ControlRectInPage(page, 1006);
    const RECT fourth = ControlRectInPage(page, 1009);
    const RECT fifth = ControlRectInPage(page, 1030);
    // Heights may differ by up to 3 units, while the left edges have to match exactly. Hidden
    // controls still have a rectangle, so the fifth row can serve as the reference.
    EXPECT_NEAR(fifth.top, fourth.top, 3);
    EXPECT_EQ(fifth.left, fourth.left);
    EXPECT_EQ(first.top, ControlRectInPage(page, 1001).top);
    EXPECT_GT(first.top, ControlRectInPage(page, 1000).top + 20);
    Screenshot(page, L"type2_answer");

    const int choices[] = {1, 2, 3, 2};
    const int combos[] = {1006, 1007, 1008, 1009};
    for (size_t i = 0; i < 4; ++i)
        SelectCombo(page, combos[i], choices[i]);
    // Sets the hidden fifth list on purpose. The result must stay 1:2:3:2, so a fifth value in the
    // file would show that the hidden row was read.
    SelectCombo(page, 1030, 1);
    ClickButton(page, 1021);

    HWND confirm = quest.WaitForPage(kConfirmMarker);
    ASSERT_TRUE(confirm);
    EXPECT_EQ(Text(L"PSVM305"), ControlText(confirm, 1015));
    EXPECT_EQ(Text(L"PSVM309"), ControlText(confirm, 1016));
    EXPECT_EQ(Text(L"PSVM314"), ControlText(confirm, 1017));
    EXPECT_EQ(Text(L"PSVM316"), ControlText(confirm, 1018));
    for (int hidden : {1029, 1031, 1033, 1024, 1026})
        EXPECT_FALSE(IsControlVisible(confirm, hidden)) << hidden;
    EXPECT_NEAR(ControlRectInPage(confirm, 1031).top, ControlRectInPage(confirm, 1018).top, 3);
    Screenshot(confirm, L"type2_confirm");
    ClickButton(confirm, 1019);
    ExpectEndsWithResult(quest, L"ENQ_TYPE2", L"1:2:3:2");
}

// The six questions are spaced four IDs apart, with the two pages using alternate IDs. For q = 5
// the answer page has label 3020 and list 3022, the confirmation page label 3021 and chosen text
// 3023.
TEST_F(QuestEndToEnd, Type3AnsweredConfirmedAndSent)
{
    QuestProcess quest;
    ASSERT_TRUE(quest.Start(ExePath(), Arguments(L"ENQ_TYPE3")));
    // Control 3002 is the first list of this type, so finding it also shows that the page with six
    // questions was opened.
    HWND page = quest.WaitForPage(3002);
    ASSERT_TRUE(page);
    EXPECT_TRUE(IsControlVisible(page, 1022));
    const int labels[] = {418, 424, 430, 436, 442, 448};
    const size_t counts[] = {5, 5, 5, 5, 5, 3};
    const int choices[] = {4, 3, 2, 1, 0, 2};
    for (int q = 0; q < 6; ++q) {
        EXPECT_EQ(Text(L"PSVM" + std::to_wstring(labels[q])), ControlText(page, 3000 + 4 * q));
        EXPECT_EQ(counts[q], ComboItems(page, 3002 + 4 * q).size());
    }
    Screenshot(page, L"type3_answer");
    for (int q = 0; q < 6; ++q)
        SelectCombo(page, 3002 + 4 * q, choices[q]);
    ClickButton(page, 1021);

    HWND confirm = quest.WaitForPage(3023);
    ASSERT_TRUE(confirm);
    for (int q = 0; q < 6; ++q) {
        EXPECT_EQ(Text(L"PSVM" + std::to_wstring(labels[q])), ControlText(confirm, 3001 + 4 * q));
        // A choice's text number is the label's number plus the position: question 1 with choice 3
        // gives 424 + 3, PSVM427. Position 0 is the exception, as it shows the common PSVM254,
        // which question 4 covers.
        const std::wstring chosen = choices[q] == 0 ? Text(L"PSVM254") : Text(L"PSVM" + std::to_wstring(labels[q] + choices[q]));
        EXPECT_EQ(chosen, ControlText(confirm, 3003 + 4 * q)) << q;
    }
    Screenshot(confirm, L"type3_confirm");
    ClickButton(confirm, 1019);
    ExpectEndsWithResult(quest, L"ENQ_TYPE3", L"4:3:2:1:0:2");
}

// Going back must lose neither the choices nor the window position, and answers from both visits
// must end up in one result.
TEST_F(QuestEndToEnd, BackReturnsToTheAnswerPageWithChoicesAndPosition)
{
    QuestProcess quest;
    ASSERT_TRUE(quest.Start(ExePath(), Arguments(L"ENQ_TYPE1")));
    HWND page = quest.WaitForPage(kAnswerMarker);
    ASSERT_TRUE(page);
    RestorePage(page);
    // Moves the page away from where it opened, so that a page placed by default would not pass
    // the comparisons below. The two zero sizes are ignored because of SWP_NOSIZE.
    SetWindowPos(page, nullptr, 40, 30, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT answerRect{};
    GetWindowRect(page, &answerRect);
    SelectCombo(page, 1006, 5);
    SelectCombo(page, 1009, 7);
    ClickButton(page, 1021);

    HWND confirm = quest.WaitForPage(kConfirmMarker);
    ASSERT_TRUE(confirm);
    RECT confirmRect{};
    GetWindowRect(confirm, &confirmRect);
    EXPECT_EQ(answerRect.left, confirmRect.left);
    EXPECT_EQ(answerRect.top, confirmRect.top);
    ClickButton(confirm, 1020);

    HWND again = quest.WaitForPage(kAnswerMarker);
    ASSERT_TRUE(again);
    EXPECT_FALSE(IsIconic(again));
    RECT againRect{};
    GetWindowRect(again, &againRect);
    EXPECT_EQ(answerRect.left, againRect.left);
    EXPECT_EQ(answerRect.top, againRect.top);
    // List 1007 was never touched and must still be at 0, which shows that the choices return to
    // their own rows.
    EXPECT_EQ(5, ComboSelection(again, 1006));
    EXPECT_EQ(0, ComboSelection(again, 1007));
    EXPECT_EQ(7, ComboSelection(again, 1009));
    // A choice made on the second visit joins the earlier ones: 5 and 7 from the first and 2 from
    // now give 5:0:0:7:2.
    SelectCombo(again, 1030, 2);
    ClickButton(again, 1021);
    HWND confirmAgain = quest.WaitForPage(kConfirmMarker);
    ASSERT_TRUE(confirmAgain);
    ClickButton(confirmAgain, 1019);
    ExpectEndsWithResult(quest, L"ENQ_TYPE1", L"5:0:0:7:2");
}

// Leaving without sending: a result without answers.
struct LeaveCase {
    const wchar_t* type;
    bool fromConfirmPage;
    int button;
    // Becomes the last part of the test name, so it has to be unique and may hold only letters,
    // digits and underscores.
    const char* name;
};

// The fixture already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class QuestLeave : public QuestEndToEnd, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(QuestLeave, WritesAResultWithoutAnswers)
{
    const LeaveCase& leave = GetParam();
    QuestProcess quest;
    ASSERT_TRUE(quest.Start(ExePath(), Arguments(leave.type)));
    HWND page = quest.WaitForPage(kAnswerMarker);
    ASSERT_TRUE(page);
    const int firstCombo = std::wstring(leave.type) == L"ENQ_TYPE3" ? 3002 : 1006;
    // Makes a choice before leaving. The empty enq expected at the end then shows that choices are
    // dropped and not just that none were made.
    SelectCombo(page, firstCombo, 2);
    if (leave.fromConfirmPage) {
        ClickButton(page, 1021);
        page = quest.WaitForPage(kConfirmMarker);
        ASSERT_TRUE(page);
    }
    ClickButton(page, leave.button);
    ExpectEndsWithResult(quest, leave.type, L"");
}

INSTANTIATE_TEST_SUITE_P(Pages, QuestLeave, ::testing::Values(
    LeaveCase{L"ENQ_TYPE1", false, IDCANCEL, "Type1CancelOnAnswerPage"},
    LeaveCase{L"ENQ_TYPE2", false, 1022, "Type2DoNotAnswer"},
    LeaveCase{L"ENQ_TYPE3", false, 1022, "Type3DoNotAnswer"},
    LeaveCase{L"ENQ_TYPE3", true, IDCANCEL, "Type3CancelOnConfirmPage"}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

// Goes all the way through sending with a different answer, so an overwrite would replace 9:9 by
// 1:0:0:0:0. The whole file is compared byte for byte, which also catches added sections, and the
// program still has to end with exit code 0.
TEST_F(QuestEndToEnd, ExistingResultFileIsLeftAsItIs)
{
    const std::string earlier = "[Questionnaire]\r\nenq=9:9\r\n";
    ASSERT_TRUE(testsupport::WriteBytes(ResultPath(L"ENQ_TYPE1"), earlier.data(), earlier.size()));
    QuestProcess quest;
    ASSERT_TRUE(quest.Start(ExePath(), Arguments(L"ENQ_TYPE1")));
    HWND page = quest.WaitForPage(kAnswerMarker);
    ASSERT_TRUE(page);
    SelectCombo(page, 1006, 1);
    ClickButton(page, 1021);
    HWND confirm = quest.WaitForPage(kConfirmMarker);
    ASSERT_TRUE(confirm);
    ClickButton(confirm, 1019);
    ASSERT_TRUE(quest.WaitForExit(kExitWait));
    EXPECT_EQ(0u, quest.ExitCode());
    EXPECT_EQ(earlier, testsupport::ReadBytes(ResultPath(L"ENQ_TYPE1")));
}

// The second start asks for another type, so a file written by either instance could be told apart
// by its name. The model alone decides: the second instance ends with code 0 and writes nothing.
TEST_F(QuestEndToEnd, SecondInstanceForTheSameModelEndsAtOnce)
{
    QuestProcess first;
    ASSERT_TRUE(first.Start(ExePath(), Arguments(L"ENQ_TYPE1")));
    ASSERT_TRUE(first.WaitForPage(kAnswerMarker));
    QuestProcess second;
    ASSERT_TRUE(second.Start(ExePath(), Arguments(L"ENQ_TYPE3")));
    ASSERT_TRUE(second.WaitForExit(kExitWait));
    EXPECT_EQ(0u, second.ExitCode());
    EXPECT_FALSE(ResultExists(L"ENQ_TYPE3"));
    EXPECT_FALSE(ResultExists(L"ENQ_TYPE1"));
    // A wait of 0 only polls; false means that the first instance still runs, undisturbed by the
    // second.
    EXPECT_FALSE(first.WaitForExit(0));
    HWND page = first.WaitForPage(kAnswerMarker);
    ASSERT_TRUE(page);
    ClickButton(page, IDCANCEL);
    ExpectEndsWithResult(first, L"ENQ_TYPE1", L"");
}

// Unlike a second start for the same model, this one leaves a result file, with an empty enq,
// although no page was answered.
TEST_F(QuestEndToEnd, InstanceForAnotherModelWritesNoAnswersAtOnce)
{
    QuestProcess first;
    ASSERT_TRUE(first.Start(ExePath(), Arguments(L"ENQ_TYPE1")));
    ASSERT_TRUE(first.WaitForPage(kAnswerMarker));
    // The tag has to be one that QuestTest::TearDown lists, or the file of this second model would
    // stay behind.
    const std::wstring other = OtherModel(L"other");
    QuestProcess second;
    ASSERT_TRUE(second.Start(ExePath(), Arguments(L"ENQ_TYPE3", other)));
    ASSERT_TRUE(second.WaitForExit(kExitWait));
    EXPECT_EQ(0u, second.ExitCode());
    const std::wstring path = ResultPath(L"ENQ_TYPE3", other);
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str()));
    wchar_t enq[64] = {};
    // Read directly because ResultValue covers just the fixture's own model. The default text
    // separates a key that is present but empty from a missing one.
    GetPrivateProfileStringW(L"Questionnaire", L"enq", L"<missing>", enq, 64, path.c_str());
    EXPECT_STREQ(L"", enq);
    EXPECT_FALSE(first.WaitForExit(0));
}

// The parameter is true to close from the confirmation page and false to close from the answer
// page.
class QuestClose : public QuestEndToEnd, public ::testing::WithParamInterface<bool> {};

TEST_P(QuestClose, BroadcastCloseMessageEndsWithoutResult)
{
    QuestProcess quest;
    ASSERT_TRUE(quest.Start(ExePath(), Arguments(L"ENQ_TYPE2")));
    HWND page = quest.WaitForPage(kAnswerMarker);
    ASSERT_TRUE(page);
    if (GetParam()) {
        ClickButton(page, 1021);
        ASSERT_TRUE(quest.WaitForPage(kConfirmMarker));
    }
    // The broadcast is posted to all top-level windows, so other running programs that handle this
    // message receive it too. Closing this way leaves no file, whereas the cancel button writes
    // one without answers.
    PostMessageW(HWND_BROADCAST, survey::RegisterCloseMessage(), 0, 0);
    ASSERT_TRUE(quest.WaitForExit(kExitWait));
    EXPECT_EQ(0u, quest.ExitCode());
    EXPECT_FALSE(ResultExists(L"ENQ_TYPE2"));
}

INSTANTIATE_TEST_SUITE_P(Pages, QuestClose, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "ConfirmPage" : "AnswerPage"; });

TEST_F(QuestEndToEnd, RightToLeftCatalogueGivesTheTwinTemplates)
{
    // Puts the Arabic texts into the folder of the language still set, English. The mirrored page
    // thus follows from the catalogue's content and not from the language values in the registry.
    // Text() switches to the Arabic texts as well.
    InstallCatalogueAs(L"Arabic");
    QuestProcess quest;
    ASSERT_TRUE(quest.Start(ExePath(), Arguments(L"ENQ_TYPE2")));
    HWND page = quest.WaitForPage(kAnswerMarker);
    ASSERT_TRUE(page);
    RestorePage(page);
    EXPECT_TRUE(GetWindowLongW(page, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    EXPECT_TRUE(GetWindowLongW(page, GWL_EXSTYLE) & WS_EX_RTLREADING);
    EXPECT_EQ(L"Brivane " + model_ + L" " + Text(L"PSVM201"), WindowText(page));
    // Moving the rows keeps their logical x on the mirrored page.
    EXPECT_EQ(ControlRectInPage(page, 1030).left, ControlRectInPage(page, 1006).left);
    EXPECT_EQ(ControlRectInPage(page, 1028).left, ControlRectInPage(page, 1001).left);
    EXPECT_NEAR(ControlRectInPage(page, 1030).top, ControlRectInPage(page, 1009).top, 3);
    Screenshot(page, L"rtl_type2_answer");
    SelectCombo(page, 1006, 3);
    ClickButton(page, 1021);
    HWND confirm = quest.WaitForPage(kConfirmMarker);
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(GetWindowLongW(confirm, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    EXPECT_EQ(Text(L"PSVM307"), ControlText(confirm, 1015));
    EXPECT_EQ(ControlRectInPage(confirm, 1031).left, ControlRectInPage(confirm, 1015).left);
    Screenshot(confirm, L"rtl_type2_confirm");
    ClickButton(confirm, 1019);
    // Only the first list was set, so the three untouched rows are sent as 0, and the hidden fifth
    // adds nothing.
    ExpectEndsWithResult(quest, L"ENQ_TYPE2", L"3:0:0:0");
}

TEST_F(QuestEndToEnd, RightToLeftType3UsesItsTwins)
{
    // Keeps the English texts and changes one entry, which shows that RTLREADING alone is enough
    // to mirror the pages.
    InstallCatalogueAs(L"English", {{L"RTLREADING", L"1"}});
    QuestProcess quest;
    ASSERT_TRUE(quest.Start(ExePath(), Arguments(L"ENQ_TYPE3")));
    HWND page = quest.WaitForPage(3002);
    ASSERT_TRUE(page);
    EXPECT_TRUE(GetWindowLongW(page, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    Screenshot(page, L"rtl_type3_answer");
    ClickButton(page, 1021);
    HWND confirm = quest.WaitForPage(3023);
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(GetWindowLongW(confirm, GWL_EXSTYLE) & WS_EX_LAYOUTRTL);
    ClickButton(confirm, 1019);
    // Sending without any choice gives six zeros, which differs from the empty text written on
    // leaving.
    ExpectEndsWithResult(quest, L"ENQ_TYPE3", L"0:0:0:0:0:0");
}

}  // namespace
}  // namespace questtest
