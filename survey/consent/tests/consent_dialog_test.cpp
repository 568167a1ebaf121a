// The consent dialogs on this thread, driven from a second thread as a user would: texts,
// check boxes, links, OK, Cancel, the warning, the close message, the Korean variant and the
// right-to-left layout. Screenshots go to consent_screenshots beside the test program.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "agree_dialog.h"
#include "before_send_dialog.h"
#include "consent_app.h"
#include "dialog_driver.h"
#include "framework/heading_font.h"
#include "framework/link_control.h"
#include "policy_info.h"
#include "resource.h"
#include "scratch_consent_key.h"
#include "test_support.h"
#include "warning_dialog.h"

using namespace consent;
using namespace dialogtest;
using testsupport::JoinPath;
using testsupport::ProgramDir;
using testsupport::TempDir;

namespace {

// Holds all seven elements. Version 7 is the number the tests expect in the store after OK, the
// worldwide and Chinese addresses differ so that a test can tell which set was used, and
// analysis_detail_ww is a file URL so that one link has a target the dialog must refuse.
const char kDocument[] =
    "<policy><version>7</version>\r\n"
    "<privacy_policy_ww>https://example.com/pp</privacy_policy_ww>\r\n"
    "<privacy_policy_cn>https://example.cn/pp</privacy_policy_cn>\r\n"
    "<service_detail_ww>https://example.com/sd</service_detail_ww>\r\n"
    "<service_detail_cn>https://example.cn/sd</service_detail_cn>\r\n"
    "<analysis_detail_ww>file:///C:/Windows/notepad.exe</analysis_detail_ww>\r\n"
    "<analysis_detail_cn>https://example.cn/ad</analysis_detail_cn></policy>\r\n";

// The browser replacement is a plain function that receives only the URL, so it records into a
// global. SetUp empties the list; otherwise the addresses from an earlier test would still be
// there.
std::vector<std::wstring> g_opened;
void RecordUrl(const wchar_t* url)
{
    g_opened.push_back(url);
}

// Gives each test its own application object, scratch consent key and cache folder with the policy
// document. Members are built in the order of declaration, and policy keeps a reference to the
// store inside key, so key must stay declared before policy.
class ConsentDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        UseCatalogue(L"English");
        // Registering the name yields a message number that no fixed constant could supply; tests
        // post it as app.closeMessage().
        app.SetCloseMessage(RegisterWindowMessageW(L"ZORVIKPANEL_CLOSE"));
        // The size minus 1 leaves the literal's terminating zero out of the file. PolicyInfo reads
        // this file when it is first asked for a value, so the tests need no download.
        testsupport::WriteBytes(cache.file(L"version.xml"), kDocument, sizeof kDocument - 1);
        policy.SetFolder(cache.path());
        g_opened.clear();
        browser_->openUrl = RecordUrl;
    }
    framework::BrowserSeam::Override browser_;  // the real browser call comes back after the test

    // The catalogue also decides app.rightToLeft(), and Options() copies that flag, so a change of
    // language has to come before the call to Options().
    void UseCatalogue(const wchar_t* language)
    {
        app.UseMessageFile(JoinPath(ProgramDir(), std::wstring(L"consent_testdata\\") + language + L"\\MESSAGE.INI"));
    }

    // The pointers refer to fixture members, which outlive the dialogs of a test. Fields not set
    // here keep their defaults, and single tests change the country, the warning or the minimised
    // start.
    AgreeOptions Options()
    {
        AgreeOptions options;
        options.rightToLeft = app.rightToLeft();
        options.policy = &policy;
        options.store = &key.store();
        return options;
    }

    ZORVIKCONSENT app;
    ScratchConsentKey key;
    TempDir cache{L"consentdoc"};
    PolicyInfo policy{key.store()};
};

}  // namespace

TEST_F(ConsentDialog, ShowsTheCatalogueTextsAndStoresTheAnswersOnOk)
{
    AgreeDialog dialog(Options());
    // The first lambda shows the dialog on this thread and blocks in its modal loop; the second
    // plays the user on another thread and finds the windows through the thread id. What the
    // dialog stored is checked after RunModal has returned.
    const INT_PTR result = RunModal([&] { return dialog.DoModal(); }, [&](DWORD thread) {
        HWND window = WaitForDialog(thread, IDC_OK_BUTTON);
        // A failed ASSERT leaves only the driver lambda, not the whole test.
        ASSERT_NE(nullptr, window);
        wchar_t title[256] = {};
        GetWindowTextW(window, title, 256);
        EXPECT_STREQ(L"Brivane Printer Usage Survey", title);
        EXPECT_EQ(L"Help us improve our printers", Text(window, IDC_HEADING));
        EXPECT_EQ(L"We would like to collect information about how you use your printer.\r\n"
                  L"Please read the privacy policy before you decide.",
                  Text(window, IDC_POLICY_TEXT));
        EXPECT_EQ(L"Privacy policy", Text(window, IDC_POLICY_LINK));
        EXPECT_EQ(L"OK", Text(window, IDC_OK_BUTTON));
        EXPECT_EQ(L"Cancel", Text(window, IDCANCEL));
        EXPECT_FALSE(Checked(window, IDC_SERVICE_CHECK));
        EXPECT_FALSE(Checked(window, IDC_ANALYSIS_CHECK));
        Click(window, IDC_SELECT_ALL);
        // The dialog handles its messages on its own thread, so the driver polls for the new state
        // instead of reading it once.
        EXPECT_TRUE(WaitUntil([&] { return Checked(window, IDC_SERVICE_CHECK) && Checked(window, IDC_ANALYSIS_CHECK); }));
        SaveScreenshot(window, L"agree_dialog");
        Click(window, IDC_OK_BUTTON);
    });
    EXPECT_EQ(IDOK, result);
    // The version stored is the one from kDocument, which ties the answers to the document the
    // user was shown.
    EXPECT_EQ(7u, key.store().Read(survey::kConsentVersion));
    EXPECT_EQ(1u, key.store().Read(survey::kConsentService));
    EXPECT_EQ(1u, key.store().Read(survey::kConsentAnalysis));
    // The age question belongs to the Korean dialog; this one must not create the value at all,
    // not even as 0.
    EXPECT_FALSE(key.store().Exists(survey::kConsentVerifyAgeOver14));
}

TEST_F(ConsentDialog, ConsentBoxesStartFromTheStoreAndClearSelectAll)
{
    // The two values differ, so boxes that were swapped or that ignored the store would show up in
    // the first checks.
    key.store().Write(survey::kConsentService, 1);
    key.store().Write(survey::kConsentAnalysis, 0);
    AgreeDialog dialog(Options());
    const INT_PTR result = RunModal([&] { return dialog.DoModal(); }, [&](DWORD thread) {
        HWND window = WaitForDialog(thread, IDC_OK_BUTTON);
        ASSERT_NE(nullptr, window);
        EXPECT_TRUE(Checked(window, IDC_SERVICE_CHECK));
        EXPECT_FALSE(Checked(window, IDC_ANALYSIS_CHECK));
        // With one of the two boxes off, Select all has to start cleared.
        EXPECT_FALSE(Checked(window, IDC_SELECT_ALL));
        Click(window, IDC_SELECT_ALL);
        ASSERT_TRUE(WaitUntil([&] { return Checked(window, IDC_ANALYSIS_CHECK); }));
        // Clearing one box must also clear Select all, yet leave the other box as it was.
        Click(window, IDC_ANALYSIS_CHECK);
        EXPECT_TRUE(WaitUntil([&] { return !Checked(window, IDC_SELECT_ALL) && !Checked(window, IDC_ANALYSIS_CHECK); }));
        EXPECT_TRUE(Checked(window, IDC_SERVICE_CHECK));
        // From a mixed state Select all checks both boxes; a second click clears both.
        Click(window, IDC_SELECT_ALL);
        ASSERT_TRUE(WaitUntil([&] { return Checked(window, IDC_SELECT_ALL); }));
        Click(window, IDC_SELECT_ALL);
        EXPECT_TRUE(WaitUntil([&] { return !Checked(window, IDC_SERVICE_CHECK) && !Checked(window, IDC_ANALYSIS_CHECK); }));
        // Leaves only the service box checked, so OK has to store 1 for service and 0 for
        // analysis.
        Click(window, IDC_SERVICE_CHECK);
        ASSERT_TRUE(WaitUntil([&] { return Checked(window, IDC_SERVICE_CHECK); }));
        Click(window, IDC_OK_BUTTON);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(1u, key.store().Read(survey::kConsentService));
    EXPECT_EQ(0u, key.store().Read(survey::kConsentAnalysis));
}

TEST_F(ConsentDialog, CancelOnAFreshUserWritesOnlyAnalysisZero)
{
    // The Cancel button and the window's close command must have the same effect. Each pass has
    // its own scratch key, so a value written in the first pass cannot affect the count in the
    // second.
    for (const UINT how : {static_cast<UINT>(IDCANCEL), static_cast<UINT>(WM_CLOSE)}) {
        ScratchConsentKey fresh;
        AgreeOptions options = Options();
        options.store = &fresh.store();
        AgreeDialog dialog(options);
        const INT_PTR result = RunModal([&] { return dialog.DoModal(); }, [&](DWORD thread) {
            HWND window = WaitForDialog(thread, IDC_OK_BUTTON);
            ASSERT_NE(nullptr, window);
            // Both boxes are checked before cancelling, so a dialog that stored what is on screen
            // would write 1 and fail the checks below.
            Click(window, IDC_SELECT_ALL);
            if (how == WM_CLOSE)
                PostMessageW(window, WM_CLOSE, 0, 0);
            else
                Click(window, IDCANCEL);
        });
        EXPECT_EQ(IDCANCEL, result);
        // The single value is the analysis answer as 0; neither the version nor the service answer
        // may be recorded on Cancel.
        EXPECT_EQ(1u, fresh.ValueCount());
        EXPECT_TRUE(fresh.store().Exists(survey::kConsentAnalysis));
        EXPECT_EQ(0u, fresh.store().Read(survey::kConsentAnalysis));
    }
}

TEST_F(ConsentDialog, UncheckedServiceWarnsAndTheWarningDecides)
{
    AgreeOptions options = Options();
    // With warn set, OK while the service box is unchecked opens the warning instead of closing
    // the dialog. The scratch key is empty, so the box starts unchecked.
    options.warn = true;
    AgreeDialog dialog(options);
    const INT_PTR result = RunModal([&] { return dialog.DoModal(); }, [&](DWORD thread) {
        HWND window = WaitForDialog(thread, IDC_OK_BUTTON);
        ASSERT_NE(nullptr, window);
        Click(window, IDC_OK_BUTTON);
        HWND warning = WaitForDialog(thread, IDC_WARNING_TEXT);
        ASSERT_NE(nullptr, warning);
        EXPECT_EQ(L"You have not agreed to the service.\r\nThe printer cannot report supply levels. Continue?",
                  Text(warning, IDC_WARNING_TEXT));
        EXPECT_EQ(L"Cancel", Text(warning, IDC_SUB_CANCEL));
        EXPECT_EQ(L"OK", Text(warning, IDC_SUB_OK));
        // openWarning() must give the window that is really on screen while the warning is open,
        // and null once it has closed.
        EXPECT_EQ(warning, dialog.openWarning() ? dialog.openWarning()->hwnd() : nullptr);
        SaveScreenshot(warning, L"warning_dialog");
        Click(warning, IDC_SUB_CANCEL);
        ASSERT_TRUE(WaitGone(warning));
        EXPECT_TRUE(IsWindow(window)) << "cancel of the warning goes back to the consent dialog";
        EXPECT_EQ(nullptr, dialog.openWarning());
        // Nothing may be stored before the warning is accepted, so after its Cancel the service
        // value must still be absent.
        EXPECT_FALSE(key.store().Exists(survey::kConsentService));
        // The second OK has to bring the warning up again; this time it is accepted, which lets
        // the consent dialog finish with IDOK.
        Click(window, IDC_OK_BUTTON);
        warning = WaitForDialog(thread, IDC_WARNING_TEXT);
        ASSERT_NE(nullptr, warning);
        Click(warning, IDC_SUB_OK);
    });
    EXPECT_EQ(IDOK, result);
    EXPECT_EQ(0u, key.store().Read(survey::kConsentService));
    // The refusal must be recorded as an explicit 0, so the value has to exist as well as read as
    // 0.
    EXPECT_TRUE(key.store().Exists(survey::kConsentService));
    EXPECT_EQ(7u, key.store().Read(survey::kConsentVersion));
}

TEST_F(ConsentDialog, CheckedServiceDoesNotWarn)
{
    // The box starts from the store, so the service is already checked when OK is clicked.
    key.store().Write(survey::kConsentService, 1);
    AgreeOptions options = Options();
    options.warn = true;
    AgreeDialog dialog(options);
    const INT_PTR result = RunModal([&] { return dialog.DoModal(); }, [&](DWORD thread) {
        HWND window = WaitForDialog(thread, IDC_OK_BUTTON);
        ASSERT_NE(nullptr, window);
        Click(window, IDC_OK_BUTTON);
    });
    // The driver never answers a warning, so IDOK means that OK closed the dialog directly.
    EXPECT_EQ(IDOK, result);
}

TEST_F(ConsentDialog, CloseMessageEndsTheDialogWithoutStoring)
{
    AgreeDialog dialog(Options());
    const INT_PTR result = RunModal([&] { return dialog.DoModal(); }, [&](DWORD thread) {
        HWND window = WaitForDialog(thread, IDC_OK_BUTTON);
        ASSERT_NE(nullptr, window);
        // Checks the boxes first, so that there are answers on screen that the close message has
        // to discard.
        Click(window, IDC_SELECT_ALL);
        PostMessageW(window, app.closeMessage(), 0, 0);
    });
    // The result -1 is neither IDOK nor IDCANCEL, so the caller can tell this ending from an
    // answer by the user. Unlike Cancel, it does not write the analysis value either.
    EXPECT_EQ(-1, result);
    EXPECT_EQ(0u, key.ValueCount());
}

TEST_F(ConsentDialog, CloseMessageWhileTheWarningIsOpenStoresNothing)
{
    AgreeOptions options = Options();
    options.warn = true;
    AgreeDialog dialog(options);
    const INT_PTR result = RunModal([&] { return dialog.DoModal(); }, [&](DWORD thread) {
        HWND window = WaitForDialog(thread, IDC_OK_BUTTON);
        ASSERT_NE(nullptr, window);
        Click(window, IDC_OK_BUTTON);
        ASSERT_NE(nullptr, WaitForDialog(thread, IDC_WARNING_TEXT));
        // The message goes to the consent dialog, not to the warning in front of it. Both modal
        // loops have to end before RunModal can return -1.
        PostMessageW(window, app.closeMessage(), 0, 0);
    });
    EXPECT_EQ(-1, result);
    EXPECT_EQ(0u, key.ValueCount());
}

TEST_F(ConsentDialog, LinksOpenOnlyWebUrlsOfTheDocument)
{
    AgreeDialog dialog(Options());
    RunModal([&] { return dialog.DoModal(); }, [&](DWORD thread) {
        HWND window = WaitForDialog(thread, IDC_OK_BUTTON);
        ASSERT_NE(nullptr, window);
        // All three links are clicked, but the analysis link has a file URL in this document, so
        // only the first two may reach the browser call.
        Click(window, IDC_POLICY_LINK);
        Click(window, IDC_SERVICE_LINK);
        Click(window, IDC_ANALYSIS_LINK);
        // The link sized to its text is narrower than its template width of 192 units.
        const RECT link = ScreenRect(window, IDC_POLICY_LINK);
        const RECT text = ScreenRect(window, IDC_POLICY_TEXT);
        // The policy text above serves as the measure of width: the link must be less than half as
        // wide. The lower bound of 20 pixels shows that it did not shrink to nothing.
        EXPECT_LT(link.right - link.left, (text.right - text.left) / 2);
        EXPECT_GT(link.right - link.left, 20);
        // That no third URL arrives cannot be waited for as a condition, so the driver pauses to
        // let a late browser call be recorded.
        Sleep(100);
        Click(window, IDCANCEL);
    });
    // Compares the order as well as the addresses: policy first, then service, as the links were
    // clicked.
    EXPECT_EQ((std::vector<std::wstring>{L"https://example.com/pp", L"https://example.com/sd"}), g_opened);
    EXPECT_EQ(L"", dialog.linkUrl(2)) << "a file URL is no link target";
}

TEST_F(ConsentDialog, ChinaTakesTheChineseTextsAndLinks)
{
    AgreeOptions options = Options();
    // The country code alone switches the dialog to the Chinese texts and to the elements ending
    // in _cn; the catalogue is still the English one.
    options.country = L"CN";
    AgreeDialog dialog(options);
    RunModal([&] { return dialog.DoModal(); }, [&](DWORD thread) {
        HWND window = WaitForDialog(thread, IDC_OK_BUTTON);
        ASSERT_NE(nullptr, window);
        EXPECT_EQ(L"Privacy policy for users in China.", Text(window, IDC_POLICY_TEXT));
        EXPECT_EQ(L"Service (China): supply levels and errors are reported.", Text(window, IDC_SERVICE_TEXT));
        EXPECT_EQ(L"Analysis (China): usage information is analysed.", Text(window, IDC_ANALYSIS_TEXT));
        // This link is refused with the worldwide address, a file URL, but opens here because the
        // Chinese element holds a web address.
        Click(window, IDC_ANALYSIS_LINK);
        Sleep(100);
        Click(window, IDCANCEL);
    });
    EXPECT_EQ(L"https://example.cn/pp", dialog.linkUrl(0));
    EXPECT_EQ((std::vector<std::wstring>{L"https://example.cn/ad"}), g_opened);
}

TEST_F(ConsentDialog, HeadingFontIsEnlargedAndBold)
{
    AgreeDialog dialog(Options());
    RunModal([&] { return dialog.DoModal(); }, [&](DWORD thread) {
        HWND window = WaitForDialog(thread, IDC_OK_BUTTON);
        ASSERT_NE(nullptr, window);
        LOGFONTW base = {};
        LOGFONTW heading = {};
        // WM_GETFONT gives a font handle that still belongs to the window, so the test copies its
        // attributes and must not delete it.
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof base, &base);
        GetObjectW(reinterpret_cast<HFONT>(SendMessageW(GetDlgItem(window, IDC_HEADING), WM_GETFONT, 0, 0)),
                   sizeof heading, &heading);
        // The expected font is computed from the dialog's own font, so the test does not depend on
        // the font or scaling of the machine.
        const LOGFONTW expected = framework::HeadingLogFont(base);
        EXPECT_EQ(expected.lfHeight, heading.lfHeight);
        EXPECT_EQ(expected.lfWeight, heading.lfWeight);
        // Without this check the test would also pass if HeadingLogFont returned its input
        // unchanged.
        EXPECT_NE(base.lfHeight, heading.lfHeight);
        Click(window, IDCANCEL);
    });
}

TEST_F(ConsentDialog, MinimisedStartMinimisesTheDialog)
{
    AgreeOptions options = Options();
    options.minimised = true;
    AgreeDialog dialog(options);
    RunModal([&] { return dialog.DoModal(); }, [&](DWORD thread) {
        HWND window = WaitForDialog(thread, IDC_OK_BUTTON);
        ASSERT_NE(nullptr, window);
        // The controls can exist before the window is minimised, so finding the OK button is not
        // enough and the state is polled.
        EXPECT_TRUE(WaitUntil([&] { return IsIconic(window) != FALSE; }));
        PostMessageW(window, WM_CLOSE, 0, 0);
    });
}

TEST_F(ConsentDialog, KoreanDialogWaitsForTheAgeConfirmation)
{
    AgreeDialogKorea dialog(Options());
    const INT_PTR result = RunModal([&] { return dialog.DoModal(); }, [&](DWORD thread) {
        // The age check box exists in the Korean dialog, so waiting for it also shows that the
        // right template was used.
        HWND window = WaitForDialog(thread, IDC_AGE_CHECK);
        ASSERT_NE(nullptr, window);
        EXPECT_EQ(L"Please confirm that you are older than 14.", Text(window, IDC_AGE_TEXT));
        EXPECT_EQ(L"I am older than 14", Text(window, IDC_AGE_CHECK));
        // Until the age is confirmed, the consent boxes must not accept an answer.
        EXPECT_FALSE(Enabled(window, IDC_SERVICE_CHECK));
        EXPECT_FALSE(Enabled(window, IDC_ANALYSIS_CHECK));
        Click(window, IDC_AGE_CHECK);
        EXPECT_TRUE(WaitUntil([&] { return Enabled(window, IDC_SERVICE_CHECK) && Enabled(window, IDC_ANALYSIS_CHECK); }));
        Click(window, IDC_SERVICE_CHECK);
        ASSERT_TRUE(WaitUntil([&] { return Checked(window, IDC_SERVICE_CHECK); }));
        Click(window, IDC_AGE_CHECK);  // unchecking the age clears and disables the consent boxes
        EXPECT_TRUE(WaitUntil([&] { return !Enabled(window, IDC_SERVICE_CHECK) && !Checked(window, IDC_SERVICE_CHECK); }));
        // From the cleared state, Select all has to confirm the age as well, which in turn enables
        // the two consent boxes that it checks.
        Click(window, IDC_SELECT_ALL);
        EXPECT_TRUE(WaitUntil([&] {
            return Checked(window, IDC_AGE_CHECK) && Checked(window, IDC_SERVICE_CHECK) &&
                   Checked(window, IDC_ANALYSIS_CHECK) && Enabled(window, IDC_ANALYSIS_CHECK);
        }));
        SaveScreenshot(window, L"agree_dialog_korea");
        Click(window, IDC_OK_BUTTON);
    });
    EXPECT_EQ(IDOK, result);
    // The age answer is stored beside the two consent answers, in a value of its own.
    EXPECT_EQ(1u, key.store().Read(survey::kConsentVerifyAgeOver14));
    EXPECT_EQ(1u, key.store().Read(survey::kConsentService));
    EXPECT_EQ(1u, key.store().Read(survey::kConsentAnalysis));
}

TEST_F(ConsentDialog, KoreanOkWithoutAgeStoresZero)
{
    AgreeDialogKorea dialog(Options());
    RunModal([&] { return dialog.DoModal(); }, [&](DWORD thread) {
        HWND window = WaitForDialog(thread, IDC_AGE_CHECK);
        ASSERT_NE(nullptr, window);
        // OK stays available without the age confirmation; the dialog closes and records the
        // missing confirmation.
        Click(window, IDC_OK_BUTTON);
    });
    // Here the value must exist and be 0, whereas the plain dialog leaves it out altogether.
    EXPECT_TRUE(key.store().Exists(survey::kConsentVerifyAgeOver14));
    EXPECT_EQ(0u, key.store().Read(survey::kConsentVerifyAgeOver14));
}

TEST_F(ConsentDialog, RightToLeftCatalogueMirrorsEveryDialog)
{
    struct Row {
        const wchar_t* language;
        bool mirrored;
    };
    // The English row guards against a dialog that is mirrored in every language; the Arabic row
    // checks that the mirroring happens.
    for (const Row& row : {Row{L"English", false}, Row{L"Arabic", true}}) {
        UseCatalogue(row.language);
        // Checks the flag read from the catalogue first, so that a wrong catalogue is not mistaken
        // for a layout error.
        ASSERT_EQ(row.mirrored, app.rightToLeft());
        AgreeOptions options = Options();
        options.warn = true;
        AgreeDialog dialog(options);
        RunModal([&] { return dialog.DoModal(); }, [&](DWORD thread) {
            HWND window = WaitForDialog(thread, IDC_OK_BUTTON);
            ASSERT_NE(nullptr, window);
            const bool dialogRtl = (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
            // A child takes over the mirrored layout only when its parent already has it at the
            // moment the child is created. Its style therefore shows that the dialog's style was
            // set before the controls.
            const bool childRtl = (GetWindowLongW(GetDlgItem(window, IDC_SERVICE_CHECK), GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
            EXPECT_EQ(row.mirrored, dialogRtl) << row.language;
            EXPECT_EQ(row.mirrored, childRtl) << row.language;
            RECT frame = {};
            GetWindowRect(window, &frame);
            const RECT ok = ScreenRect(window, IDC_OK_BUTTON);
            const RECT cancel = ScreenRect(window, IDCANCEL);
            // Both rectangles are in screen coordinates, which are not mirrored, so left and right
            // mean the same in either layout.
            const LONG middle = (frame.left + frame.right) / 2;
            // Mirrored: OK and Cancel sit at the left edge, Cancel outermost.
            EXPECT_EQ(row.mirrored, ok.right < middle) << row.language;
            // In English, Cancel is to the right of OK and the comparison is false; in Arabic the
            // order is reversed and it is true.
            EXPECT_EQ(row.mirrored, cancel.left < ok.left) << row.language;
            SaveScreenshot(window, std::wstring(L"agree_dialog_") + row.language);
            // The service box is still unchecked and warn is set, so OK opens the warning, whose
            // layout is checked next.
            Click(window, IDC_OK_BUTTON);
            HWND warning = WaitForDialog(thread, IDC_WARNING_TEXT);
            ASSERT_NE(nullptr, warning);
            EXPECT_EQ(row.mirrored, (GetWindowLongW(warning, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0) << row.language;
            SaveScreenshot(warning, std::wstring(L"warning_dialog_") + row.language);
            Click(warning, IDC_SUB_OK);
        });
    }
}

TEST_F(ConsentDialog, ConfirmationNamesThePrinterWithoutUsingTheTextAsAFormat)
{
    struct Row {
        const wchar_t* printer;
        const wchar_t* expected;
    };
    // The sentence itself contains a percent sign, and the second name consists of conversion
    // specifiers. Both must appear unchanged, so the name has to be inserted as text and the
    // result never passed on as a format. An empty name leaves the control empty.
    const Row rows[] = {
        {L"Brivane XR-200", L"The consent settings will be written into the printer \"Brivane XR-200\". 100% of the answers are sent."},
        {L"%s%n%x", L"The consent settings will be written into the printer \"%s%n%x\". 100% of the answers are sent."},
        {L"", L""},
    };
    for (const Row& row : rows) {
        DialogBeforeSendAgree dialog(nullptr, false, row.printer);
        const INT_PTR result = RunModal([&] { return dialog.DoModal(); }, [&](DWORD thread) {
            HWND window = WaitForDialog(thread, IDC_BEFORE_SEND_TEXT);
            ASSERT_NE(nullptr, window);
            EXPECT_EQ(row.expected, Text(window, IDC_BEFORE_SEND_TEXT));
            EXPECT_EQ(L"OK", Text(window, IDC_SUB_OK));
            // Compares pointers, not texts: the row holds the same literal address as rows[0], so
            // only the first pass takes a screenshot.
            if (row.printer == rows[0].printer)
                SaveScreenshot(window, L"before_send_dialog");
            Click(window, IDC_SUB_OK);
        });
        EXPECT_EQ(IDOK, result);
    }
}

TEST_F(ConsentDialog, SubDialogsEndWithMinusOneOnlyForTheCloseMessage)
{
    {
        DialogBeforeSendAgree plain(nullptr, false, L"P");
        // An ordinary WM_CLOSE ends the confirmation with IDOK, while the same message ends the
        // warning below with IDCANCEL.
        EXPECT_EQ(IDOK, RunModal([&] { return plain.DoModal(); }, [&](DWORD thread) {
            HWND window = WaitForDialog(thread, IDC_BEFORE_SEND_TEXT);
            ASSERT_NE(nullptr, window);
            PostMessageW(window, WM_CLOSE, 0, 0);
        }));
    }
    {
        DialogBeforeSendAgree closed(nullptr, false, L"P");
        // CloseForCloseMessage is called from the driver's thread while the dialog runs on this
        // one, so it has to end the modal loop from outside.
        EXPECT_EQ(-1, RunModal([&] { return closed.DoModal(); }, [&](DWORD thread) {
            ASSERT_NE(nullptr, WaitForDialog(thread, IDC_BEFORE_SEND_TEXT));
            closed.CloseForCloseMessage();
        }));
    }
    {
        WarningDialog plain(nullptr, false);
        EXPECT_EQ(IDCANCEL, RunModal([&] { return plain.DoModal(); }, [&](DWORD thread) {
            HWND window = WaitForDialog(thread, IDC_WARNING_TEXT);
            ASSERT_NE(nullptr, window);
            PostMessageW(window, WM_CLOSE, 0, 0);
        }));
    }
}
