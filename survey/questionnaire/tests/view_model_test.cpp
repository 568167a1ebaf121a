// The view models on real pages built in this process from the program's own templates.
#include <gtest/gtest.h>

#include <memory>

#include "catalog_install.h"
#include "page_layout.h"
#include "resource_ids.h"
#include "test_support.h"
#include "view_model.h"

namespace {

// Leaves every message to the default dialog handling, so nothing fills the page except the calls
// a test makes itself.
INT_PTR CALLBACK QuietPage(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

class ViewModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(surveytest::InstallCatalogue(dir.path(), L"English"));
        catalogue = dir.path() + L"\\RES\\MESSAGE\\English\\MESSAGE.INI";
    }
    void TearDown() override
    {
        if (page)
            DestroyWindow(page);
    }
    // The factory does not pass the type on to the model, so SetType is needed here. GetType would
    // still answer correctly without it, but SetControlText would find an empty type and pick the
    // texts meant for the other types.
    std::unique_ptr<quest::EnqDialogVMBase> Create(const std::wstring& type)
    {
        auto model = quest::CreateViewModelForCatalog(type, catalogue);
        if (model) {
            model->SetType(type);
            model->SetModel(L"PX");
        }
        return model;
    }
    // Only one page is open at a time. A model attached to the old page must be detached before
    // this call, because it still holds that window's handle and needs it to store choices and
    // restore icons.
    HWND OpenPage(int templateId)
    {
        if (page)
            DestroyWindow(page);
        page = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(templateId), nullptr, QuietPage, 0);
        return page;
    }
    // Reads from the current page; a control that does not exist gives an empty text, and texts
    // beyond 511 characters are cut.
    std::wstring ItemText(int id)
    {
        wchar_t buffer[512] = {};
        GetDlgItemTextW(page, id, buffer, 512);
        return buffer;
    }
    std::wstring Sample(const wchar_t* key) { return surveytest::SampleText(L"English", key); }

    testsupport::TempDir dir{L"qvm"};
    std::wstring catalogue;
    HWND page = nullptr;
};

TEST_F(ViewModelTest, CreatesOnlyTheThreeTypesWithACatalogue)
{
    EXPECT_EQ(L"ENQ_TYPE1", Create(L"ENQ_TYPE1")->GetType());
    EXPECT_EQ(L"ENQ_TYPE2", Create(L"ENQ_TYPE2")->GetType());
    EXPECT_EQ(L"ENQ_TYPE3", Create(L"ENQ_TYPE3")->GetType());
    EXPECT_FALSE(Create(L"ENQ_TYPE4"));
    // Type names are compared with case.
    EXPECT_FALSE(Create(L"enq_type1"));
    // These two go to the factory directly, since Create passes the fixture's valid catalogue.
    EXPECT_FALSE(quest::CreateViewModelForCatalog(L"ENQ_TYPE1", dir.file(L"none.ini")));
    EXPECT_FALSE(quest::CreateViewModelForCatalog(L"ENQ_TYPE1", dir.path()));  // a folder
    EXPECT_FALSE(Create(L"ENQ_TYPE1")->IsRightToLeft());
}

struct ComboCountCase {
    const wchar_t* type;
    int comboId;
    size_t count;
    const wchar_t* lastKey;
};

class ComboKeysTest : public ::testing::TestWithParam<ComboCountCase> {};

// Checks the length and both ends of a key list, not the keys between. The count includes the
// no-choice entry: 1007 of ENQ_TYPE1 has 10 keys, that is PSVM254 and nine more ending with
// PSVM277.
TEST_P(ComboKeysTest, Row)
{
    const auto keys = quest::ComboKeys(GetParam().type, GetParam().comboId);
    ASSERT_EQ(GetParam().count, keys.size());
    EXPECT_EQ(L"PSVM254", keys.front());
    EXPECT_EQ(GetParam().lastKey, keys.back());
}

INSTANTIATE_TEST_SUITE_P(Types, ComboKeysTest, ::testing::Values(
    ComboCountCase{L"ENQ_TYPE1", 1006, 15, L"PSVM268"}, ComboCountCase{L"ENQ_TYPE1", 1007, 10, L"PSVM277"},
    ComboCountCase{L"ENQ_TYPE1", 1008, 10, L"PSVM277"}, ComboCountCase{L"ENQ_TYPE1", 1009, 8, L"PSVM284"},
    ComboCountCase{L"ENQ_TYPE1", 1030, 3, L"PSVM316"}, ComboCountCase{L"ENQ_TYPE2", 1006, 4, L"PSVM307"},
    ComboCountCase{L"ENQ_TYPE2", 1007, 5, L"PSVM311"}, ComboCountCase{L"ENQ_TYPE2", 1008, 4, L"PSVM314"},
    ComboCountCase{L"ENQ_TYPE2", 1009, 3, L"PSVM316"}, ComboCountCase{L"ENQ_TYPE2", 1030, 3, L"PSVM316"},
    ComboCountCase{L"ENQ_TYPE3", 3002, 5, L"PSVM422"}, ComboCountCase{L"ENQ_TYPE3", 3006, 5, L"PSVM428"},
    ComboCountCase{L"ENQ_TYPE3", 3010, 5, L"PSVM434"}, ComboCountCase{L"ENQ_TYPE3", 3014, 5, L"PSVM440"},
    ComboCountCase{L"ENQ_TYPE3", 3018, 5, L"PSVM446"}, ComboCountCase{L"ENQ_TYPE3", 3022, 3, L"PSVM450"}));

TEST_F(ViewModelTest, AnswersWithoutAPageAreAllZero)
{
    // The leftover 7 shows that GetAnswers clears the list before filling it. Without a stored
    // choice each question counts as 0, and the length still follows the type: five for ENQ_TYPE1,
    // six for ENQ_TYPE3.
    std::vector<int> answers{7};
    Create(L"ENQ_TYPE1")->GetAnswers(answers);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0}), answers);
    Create(L"ENQ_TYPE3")->GetAnswers(answers);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0, 0}), answers);
}

TEST_F(ViewModelTest, DetachKeepsChoicesAndRectangleAndRestoresThePage)
{
    auto model = Create(L"ENQ_TYPE2");
    ASSERT_TRUE(OpenPage(IDD_ANSWER));
    SetWindowPos(page, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    quest::InitAnswerPage(page, model.get(), L"English");
    EXPECT_EQ(L"Brivane PX " + Sample(L"PSVM201"), [&] { wchar_t t[256] = {}; GetWindowTextW(page, t, 256); return std::wstring(t); }());
    ShowWindow(page, SW_RESTORE);
    // Placed again after the restore, so that the rectangle read next is the one Detach will save.
    SetWindowPos(page, nullptr, 10, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    RECT rect{};
    GetWindowRect(page, &rect);
    // Entries are picked for questions 1, 4 and 5 only. Questions 2 and 3 stay on entry 0, where
    // filling the combo boxes left them, which gives 2, 0, 0, 1, 2 below.
    SendDlgItemMessageW(page, 1006, CB_SETCURSEL, 2, 0);
    SendDlgItemMessageW(page, 1009, CB_SETCURSEL, 1, 0);
    SendDlgItemMessageW(page, 1030, CB_SETCURSEL, 2, 0);
    model->Detach();
    EXPECT_EQ(nullptr, model->page());

    RECT saved{};
    model->GetSavedRect(saved);
    EXPECT_EQ(rect.left, saved.left);
    EXPECT_EQ(rect.top, saved.top);
    EXPECT_EQ(rect.right, saved.right);
    std::vector<int> answers;
    model->GetAnswers(answers);
    EXPECT_EQ((std::vector<int>{2, 0, 0, 1, 2}), answers);
    // Combo box 1006 has four keys here, PSVM254 and then three ending with PSVM307, so entry 2 is
    // PSVM306.
    EXPECT_EQ(Sample(L"PSVM306"), model->storedAnswers().at(1006).text);

    // The confirmation page repeats the chosen texts; 1031 repeats question 4 for this type.
    ASSERT_TRUE(OpenPage(IDD_CONFIRM));
    quest::InitConfirmPage(page, model.get(), L"English");
    EXPECT_EQ(Sample(L"PSVM306"), ItemText(1015));
    EXPECT_EQ(Sample(L"PSVM254"), ItemText(1016));
    EXPECT_EQ(Sample(L"PSVM315"), ItemText(1018));
    // Question 5 was set to entry 2, which is PSVM316, so PSVM315 here proves that 1031 takes its
    // text from 1009 and not from 1030.
    EXPECT_EQ(Sample(L"PSVM315"), ItemText(1031));
    RECT confirmRect{};
    GetWindowRect(page, &confirmRect);
    EXPECT_EQ(saved.left, confirmRect.left);
    EXPECT_EQ(saved.top, confirmRect.top);
    // Detaching must come before the page is destroyed, and here also shows that only an answer
    // page updates the stored choices.
    model->Detach();
    // Leaving the confirmation page does not change the stored answers.
    model->GetAnswers(answers);
    EXPECT_EQ((std::vector<int>{2, 0, 0, 1, 2}), answers);
}

TEST_F(ViewModelTest, Type1TextsFollowTheTypeAndTheBaseTable)
{
    auto model = Create(L"ENQ_TYPE1");
    ASSERT_TRUE(OpenPage(IDD_ANSWER));
    quest::InitAnswerPage(page, model.get(), L"English");
    EXPECT_EQ(Sample(L"PSVM250"), ItemText(1001));
    EXPECT_EQ(Sample(L"PSVM251"), ItemText(1002));
    EXPECT_EQ(Sample(L"PSVM251"), ItemText(1025));
    EXPECT_EQ(Sample(L"PSVM252"), ItemText(1003));
    EXPECT_EQ(Sample(L"PSVM253"), ItemText(1023));
    // PSVM304 is the fifth question for ENQ_TYPE1 but the fourth for ENQ_TYPE2, so the same text
    // is expected in 1032 here and in 1023 below.
    EXPECT_EQ(Sample(L"PSVM304"), ItemText(1032));
    EXPECT_EQ(Sample(L"PSVM300"), ItemText(1022));
    model->Detach();

    auto home = Create(L"ENQ_TYPE2");
    ASSERT_TRUE(OpenPage(IDD_ANSWER));
    quest::InitAnswerPage(page, home.get(), L"English");
    EXPECT_EQ(Sample(L"PSVM301"), ItemText(1001));
    EXPECT_EQ(Sample(L"PSVM302"), ItemText(1025));
    EXPECT_EQ(Sample(L"PSVM304"), ItemText(1023));
    home->Detach();
}

// The two groups must not overlap, as each decides which labels are swapped for tall ones. Names
// have to match the language folder exactly: "Rumanian" belongs to the first group, while
// "Romanian" and the lower-case "german" belong to none.
TEST(LanguageGroups, WAndE)
{
    for (const wchar_t* w : {L"French", L"German", L"Hungarian", L"Italian", L"Portuguese", L"Rumanian", L"Spanish"}) {
        EXPECT_TRUE(quest::IsTallSecondLabelLanguage(w)) << w;
        EXPECT_FALSE(quest::IsTallLabelLanguage(w)) << w;
    }
    for (const wchar_t* e : {L"Japanese", L"Lithuanian", L"Simplified_Chinese", L"Traditional_Chinese"}) {
        EXPECT_TRUE(quest::IsTallLabelLanguage(e)) << e;
        EXPECT_FALSE(quest::IsTallSecondLabelLanguage(e)) << e;
    }
    for (const wchar_t* other : {L"English", L"Arabic", L"Korean", L"Romanian", L"german"}) {
        EXPECT_FALSE(quest::IsTallLabelLanguage(other)) << other;
        EXPECT_FALSE(quest::IsTallSecondLabelLanguage(other)) << other;
    }
}

}  // namespace
