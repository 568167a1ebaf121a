// ZorvikConsent.exe run as a program: single instance, exit code -1, OK and Cancel on the real
// consent store, the close message broadcast as the installer sends it, the download host setting.
#include <gtest/gtest.h>

#include "close_message.h"
#include "consent_process.h"
#include "consent_store.h"
#include "dialog_driver.h"
#include "https_test_server.h"
#include "policy_info.h"
#include "resource.h"
#include "survey_mutexes.h"

using dialogtest::Checked;
using dialogtest::Click;
using dialogtest::WaitUntil;

namespace {

constexpr DWORD kExitMinusOne = 0xFFFFFFFF;

// The member order matters. The store is emptied and the download host redirected before the
// program can start, and on the way out the process is ended first, so it cannot write into a
// store that has just been cleaned.
class ConsentProgram : public ::testing::Test {
protected:
    ConsentProgram() : refused_(L"localhost:" + std::to_wstring(RefusingPort())) {}

    RealConsentStoreScope store;
    DownloadHostSetting refused_;
    ConsentProcess program;
};

DWORD Stored(const wchar_t* name)
{
    return survey::ReadConsentDword(name);
}

}  // namespace

TEST_F(ConsentProgram, SecondInstanceEndsAtOnceWithoutADialog)
{
    // The test process plays the first instance by holding the mutex. It has to exist before Start
    // and stay open until the program has ended.
    HANDLE mutex = CreateMutexW(nullptr, TRUE, survey::kConsentMutexName);
    ASSERT_NE(nullptr, mutex) << GetLastError();
    ASSERT_TRUE(program.Start(L""));
    EXPECT_EQ(kExitMinusOne, program.WaitExit(5000));
    EXPECT_EQ(0u, store.ValueCount());
    CloseHandle(mutex);
}

TEST_F(ConsentProgram, OkStoresTheAnswersAndExitsWithMinusOne)
{
    // An argument the program does not know. As the last test shows, it brings neither the warning
    // nor the printer probe, so OK leads straight to the exit.
    ASSERT_TRUE(program.Start(L"-X"));
    HWND dialog = program.WaitForDialog(IDC_OK_BUTTON);
    ASSERT_NE(nullptr, dialog);
    Click(dialog, IDC_SELECT_ALL);
    ASSERT_TRUE(WaitUntil([&] { return Checked(dialog, IDC_SERVICE_CHECK); }));
    dialogtest::SaveScreenshot(dialog, L"program_agree_dialog");
    Click(dialog, IDC_OK_BUTTON);
    EXPECT_EQ(kExitMinusOne, program.WaitExit());
    EXPECT_EQ(1u, Stored(survey::kConsentService));
    EXPECT_EQ(1u, Stored(survey::kConsentAnalysis));
    // Together with the next check this tells a stored 0 from a value that was never written.
    EXPECT_TRUE(survey::ConsentValueExists(survey::kConsentVersion));
    EXPECT_EQ(0u, Stored(survey::kConsentVersion)) << "no document could be fetched";
}

TEST_F(ConsentProgram, CancelWritesOnlyAnalysisZero)
{
    ASSERT_TRUE(program.Start(L"-X"));
    HWND dialog = program.WaitForDialog(IDC_OK_BUTTON);
    ASSERT_NE(nullptr, dialog);
    Click(dialog, IDCANCEL);
    EXPECT_EQ(kExitMinusOne, program.WaitExit());
    // Exactly one value means that neither the service answer nor the version was written on
    // Cancel.
    EXPECT_EQ(1u, store.ValueCount());
    EXPECT_TRUE(survey::ConsentValueExists(survey::kConsentAnalysis));
}

TEST_F(ConsentProgram, BroadcastCloseMessageEndsItWithoutStoring)
{
    ASSERT_TRUE(program.Start(L""));
    HWND dialog = program.WaitForDialog(IDC_OK_BUTTON);
    ASSERT_NE(nullptr, dialog);
    // Gives the dialog answers that could be stored, so the empty store below is the effect of the
    // close message.
    Click(dialog, IDC_SELECT_ALL);
    PostMessageW(HWND_BROADCAST, survey::RegisterCloseMessage(), 0, 0);
    EXPECT_EQ(kExitMinusOne, program.WaitExit());
    EXPECT_EQ(0u, store.ValueCount());
}

TEST_F(ConsentProgram, CloseMessageWhileTheWarningIsOpenStoresNothing)
{
    ASSERT_TRUE(program.Start(L"-W"));
    HWND dialog = program.WaitForDialog(IDC_OK_BUTTON);
    ASSERT_NE(nullptr, dialog);
    // With -W and the service box unticked, OK opens the warning and does not finish yet. The
    // message then has to end both the warning and the dialog beneath it.
    Click(dialog, IDC_OK_BUTTON);
    HWND warning = program.WaitForDialog(IDC_WARNING_TEXT);
    ASSERT_NE(nullptr, warning);
    PostMessageW(HWND_BROADCAST, survey::RegisterCloseMessage(), 0, 0);
    EXPECT_EQ(kExitMinusOne, program.WaitExit());
    EXPECT_EQ(0u, store.ValueCount());
}

TEST_F(ConsentProgram, FetchesTheDocumentFromTheConfiguredHost)
{
    HttpsTestServer server;
    ASSERT_TRUE(server.ready());
    server.Serve(200,
                 "<version>21</version><privacy_policy_ww>https://p.example.com</privacy_policy_ww>"
                 "<privacy_policy_cn>https://p.example.cn</privacy_policy_cn>"
                 "<service_detail_ww>https://s.example.com</service_detail_ww>"
                 "<service_detail_cn>https://s.example.cn</service_detail_cn>"
                 "<analysis_detail_ww>https://a.example.com</analysis_detail_ww>"
                 "<analysis_detail_cn>https://a.example.cn</analysis_detail_cn>");
    // Nested inside the fixture's own setting: this object remembers the refusing host and puts it
    // back, and the fixture then restores the machine's original value. It must come before Start,
    // as the program fetches the document before it shows its dialog.
    DownloadHostSetting host(L"localhost:" + std::to_wstring(server.port()));
    EXPECT_EQ(L"https://localhost:" + std::to_wstring(server.port()) + consent::kPolicyDocumentPath,
              consent::PolicyDocumentUrl());
    ASSERT_TRUE(program.Start(L"-X"));
    HWND dialog = program.WaitForDialog(IDC_OK_BUTTON);
    ASSERT_NE(nullptr, dialog);
    // Read while the dialog is open and nothing has been clicked, so the version does not depend
    // on the user's answer.
    EXPECT_EQ(21u, Stored(survey::kConsentVersion)) << "stored by the refresh before the dialog";
    Click(dialog, IDC_OK_BUTTON);
    EXPECT_EQ(kExitMinusOne, program.WaitExit());
    EXPECT_EQ(21u, Stored(survey::kConsentVersion));
    EXPECT_EQ(0u, Stored(survey::kConsentService));
}

TEST(ConsentDownloadHost, MalformedSettingFallsBackToTheMakersHost)
{
    // A host with a path and query, a text with a space, and an empty text: none is a plain host,
    // so the URL is built with the built-in one. The setting is restored after each pass, before
    // the next text is tried.
    for (const wchar_t* bad : {L"evil.example.com/other?x=", L"a b", L""}) {
        DownloadHostSetting host(bad);
        EXPECT_EQ(std::wstring(L"https://download.brivane.com") + consent::kPolicyDocumentPath,
                  consent::PolicyDocumentUrl())
            << bad;
    }
}

TEST_F(ConsentProgram, MinimisedStartWithWarningNeitherProbesNorWrites)
{
    ASSERT_TRUE(program.Start(L"-D -W"));
    HWND dialog = program.WaitForDialog(IDC_OK_BUTTON);
    ASSERT_NE(nullptr, dialog);
    // Polled, because the window can be found before it has been minimised.
    EXPECT_TRUE(WaitUntil([&] { return IsIconic(dialog) != FALSE; })) << "-D starts minimised";
    Click(dialog, IDC_OK_BUTTON);
    HWND warning = program.WaitForDialog(IDC_WARNING_TEXT);
    ASSERT_NE(nullptr, warning) << "-W warns about the unchecked service box";
    Click(warning, IDC_SUB_OK);
    // The exit follows the warning directly. A confirmation dialog would keep the program open,
    // and WaitExit would return STILL_ACTIVE.
    EXPECT_EQ(kExitMinusOne, program.WaitExit());
    EXPECT_EQ(0u, Stored(survey::kConsentService));
    EXPECT_TRUE(survey::ConsentValueExists(survey::kConsentService));
}

TEST_F(ConsentProgram, UnknownArgumentNeitherWarnsNorProbes)
{
    ASSERT_TRUE(program.Start(L"-X"));
    HWND dialog = program.WaitForDialog(IDC_OK_BUTTON);
    ASSERT_NE(nullptr, dialog);
    Click(dialog, IDC_OK_BUTTON);
    // No second dialog is answered here, so a warning or confirmation would show up as a timeout.
    EXPECT_EQ(kExitMinusOne, program.WaitExit());
    EXPECT_TRUE(survey::ConsentValueExists(survey::kConsentService));
    EXPECT_EQ(0u, Stored(survey::kConsentService));
}
