// The proxy login of Kelvor.exe: the system's credential prompt over the launcher, answered as a
// user would, and the login kept in the prefix's credential store.
#include <gtest/gtest.h>

#include <windows.h>
#include <wincred.h>

#include "credential_prompt_driver.h"
#include "proxy_login.h"
#include "recording_medium.h"
#include "screen_capture.h"
#include "start_media.h"

using shelltest::RecordingMedium;
using svtest::CredentialPromptDriver;
using svtest::PromptAnswer;

namespace {

// The same constant goes into message KVM2585 and to the prompt driver, so the caption the
// launcher reads and the one the driver is given cannot drift apart.
constexpr wchar_t kCaption[] = L"Proxy login for the XY-100 setup";
constexpr wchar_t kPassword[] = L"pr0xy-Secret";

// The credential store belongs to the prefix and outlasts a launcher process, so the stored login
// is dropped before and after each test. A login left behind would upset the counts of stored
// logins and the test that expects nothing to load.
class KelvorProxy : public ::testing::Test {
protected:
    void SetUp() override { svtest::ForgetProxyLogin(); }
    void TearDown() override { svtest::ForgetProxyLogin(); }

    // LET=EARLIER comes before the given actions, so both variables already hold a login when
    // those run. A test can then tell a login left alone (\"earlier\") from one replaced
    // (\"proxyuser\") or cleared (empty).
    void WriteMedium(RecordingMedium& medium, const std::wstring& actions)
    {
        shelltest::WriteStartMedium(medium, L"UCD1", L"LET=EARLIER\n" + actions,
                                    {L"GETPXRESULT", L"PXUID", L"PXPSD"},
                                    L"[EARLIER]\n%PXUID%=earlier\n%PXPSD%=earlier-password\n");
        medium.WriteFile(L"res\\message\\English\\message.ini",
                         std::wstring(L"[STRING]\nKVM1021=The list of applications on the web needs your proxy "
                                      L"login.\nKVM2474=The download needs your proxy login.\nKVM2585=") +
                             kCaption + L"\n");
    }

    // Runs GETPROXY_INFO and CONFIRMPROXY_INFO in Kelvor.exe while the driver answers the prompt.
    bool Prompted(RecordingMedium& medium, PromptAnswer answer, std::vector<std::wstring>* texts = nullptr)
    {
        WriteMedium(medium, L"GETPROXY_INFO=1\nCONFIRMPROXY_INFO=1\n");
        // Start() returns while the launcher is still running. The prompt needs its answer during
        // the run, so Run() would not do here.
        if (!medium.Start())
            return false;
        CredentialPromptDriver driver(kCaption, std::move(answer), medium.process().id());
        const bool answered = driver.Finish();
        // The texts are handed over even if the prompt was not answered, but the launcher's end is
        // awaited only after an answer.
        if (texts != nullptr)
            *texts = driver.Texts();
        return answered && medium.WaitForEnd();
    }
};

TEST_F(KelvorProxy, EnteredAndSavedLoginComesBackWithoutAPrompt)
{
    RecordingMedium medium;
    PromptAnswer answer{L"proxyuser", kPassword};
    // The driver hands over the prompt's window, and the picture is saved beside the test program.
    answer.onFound = [](HWND prompt) {
        Sleep(300);  // drawn
        testsupport::ScreenCapture::WindowArea(prompt).SaveBmp(
            testsupport::JoinPath(testsupport::ProgramDir(), L"kelvor-proxy-prompt.bmp"));
    };
    std::vector<std::wstring> texts;
    ASSERT_TRUE(Prompted(medium, answer, &texts));
    // The same message file also holds KVM2474, about the download, so this shows which of the two
    // messages the prompt used.
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(),
                                     L"The list of applications on the web needs your proxy login."));
    EXPECT_EQ(L"1", medium.Value(L"GETPXRESULT"));
    EXPECT_EQ(L"proxyuser", medium.Value(L"PXUID"));
    EXPECT_EQ(kPassword, medium.Value(L"PXPSD"));
    EXPECT_EQ(1, svtest::StoredProxyLogins());

    // A second launcher with a medium of its own: its script first sets the \"earlier\" login, so
    // \"proxyuser\" can only come from the store.
    RecordingMedium again;
    WriteMedium(again, L"LOADPROXY_INFO=1\n");
    ASSERT_TRUE(again.Run());
    EXPECT_EQ(L"proxyuser", again.Value(L"PXUID"));
    EXPECT_EQ(kPassword, again.Value(L"PXPSD"));
}

TEST_F(KelvorProxy, CancelledPromptKeepsTheEarlierLogin)
{
    RecordingMedium medium;
    // The fourth value cancels the prompt; the third, set in the next test, leaves the save box
    // alone.
    ASSERT_TRUE(Prompted(medium, PromptAnswer{L"ignored", L"ignored", false, true}));
    // A cancelled prompt gives 2, an entered login 1.
    EXPECT_EQ(L"2", medium.Value(L"GETPXRESULT"));
    EXPECT_EQ(L"earlier", medium.Value(L"PXUID"));
    EXPECT_EQ(L"earlier-password", medium.Value(L"PXPSD"));
    EXPECT_EQ(0, svtest::StoredProxyLogins());
}

TEST_F(KelvorProxy, LoginWithoutTheSaveBoxIsNotStored)
{
    RecordingMedium medium;
    ASSERT_TRUE(Prompted(medium, PromptAnswer{L"proxyuser", kPassword, true}));
    EXPECT_EQ(L"1", medium.Value(L"GETPXRESULT"));
    EXPECT_EQ(L"proxyuser", medium.Value(L"PXUID"));
    EXPECT_EQ(0, svtest::StoredProxyLogins());

    RecordingMedium again;
    WriteMedium(again, L"LOADPROXY_INFO=1\n");
    ASSERT_TRUE(again.Run());
    // Empty, not \"earlier\": with nothing stored, LOADPROXY_INFO clears the values the script had
    // set before it.
    EXPECT_EQ(L"", again.Value(L"PXUID"));
    EXPECT_EQ(L"", again.Value(L"PXPSD"));
}

}  // namespace
