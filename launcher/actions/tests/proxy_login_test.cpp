// The proxy login actions against the prefix's credential store, with the system's credential
// prompt answered as a user would.
#include <gtest/gtest.h>

#include <windows.h>
#include <wincred.h>

#include <algorithm>

#include "credential_prompt_driver.h"
#include "engine_protocol.h"
#include "action_registry.h"
#include "machine_table.h"
#include "medium_engine.h"
#include "proxy_login.h"

using svtest::CredentialPromptDriver;
using svtest::MediumEngine;
using svtest::PromptAnswer;

namespace {

constexpr wchar_t kCaption[] = L"Proxy login of the medium";
constexpr wchar_t kPassword[] = L"s3cret-Pa55";

// A prompt that the system refuses to show, leaving what it was given as it was.
DWORD RefusedPrompt(CREDUI_INFOW*, const wchar_t*, DWORD, wchar_t*, ULONG, wchar_t*, ULONG, BOOL*, DWORD)
{
    return ERROR_INVALID_FLAGS;
}

// A hidden top-level window that stands in for the main window: the owner of the prompt, and the
// receiver of the requests to hide and show it.
class OwnerWindow {
public:
    OwnerWindow()
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KelvorProxyTestOwner";
        // The class stays registered when a window goes. A later test in the same process fails to
        // register it again, which does no harm, as the first registration still serves
        // CreateWindowExW.
        RegisterClassW(&wc);
        window_ = CreateWindowExW(0, wc.lpszClassName, L"owner", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                  wc.hInstance, nullptr);
        // The pointer is set only once the window exists, so messages sent during CreateWindowExW
        // find null in Proc and go to the default handling.
        SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~OwnerWindow() { DestroyWindow(window_); }
    HWND hwnd() const { return window_; }
    // The wParam of each show request in order of arrival: 0 asks to hide the window, 1 to show
    // it.
    std::vector<WPARAM> shows;

private:
    static LRESULT CALLBACK Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto* self = reinterpret_cast<OwnerWindow*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_SCRIPT_SHOWWINDOW && self != nullptr) {
            self->shows.push_back(wParam);
            return 0;
        }
        return DefWindowProcW(window, message, wParam, lParam);
    }
    HWND window_ = nullptr;
};

// Runs the three proxy actions from INI sections of their own. GET asks for a login and fills
// PXUID and PXPSD, CONFIRM stores what was entered, and LOAD brings a stored login back, so the
// tests chain them in that order.
class ProxyLoginTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The credential store outlives a single test, so it is emptied before and after each one;
        // otherwise the counts of stored logins would depend on the order of the tests.
        svtest::ForgetProxyLogin();
        RegisterActions();
        m.WriteLauncherIni(LR"([KELVOR]
[LOAD]
LOADPROXY_INFO=1
[GET]
GETPROXY_INFO=1
[CONFIRM]
CONFIRMPROXY_INFO=1
)");
        // KVM2585 becomes the caption of the prompt and must equal kCaption, by which the driver
        // is told which window to answer. The other two are the texts that PROXY_XML chooses
        // between.
        m.WriteMessageFile(L"English", std::wstring(L"[STRING]\nKVM1021=The web list needs a proxy login.\n") +
                                           L"KVM2474=The download needs a proxy login.\nKVM2585=" + kCaption + L"\n");
        m.Start(owner.hwnd());
        m.Set(L"MESSAGE", m.medium.file(L"res\\message\\English\\message.ini"));
        m.Set(L"PROXY_XML", L"1");
    }
    void TearDown() override { svtest::ForgetProxyLogin(); }

    // Runs GETPROXY_INFO while the driver answers the prompt.
    bool Prompted(const PromptAnswer& answer, std::vector<std::wstring>* texts = nullptr,
                  std::wstring* userShown = nullptr)
    {
        // The driver has to be in place before the action runs: the prompt is modal and holds up
        // the script until it is answered.
        CredentialPromptDriver driver(kCaption, answer);
        m.Run(L"GET");
        const bool answered = driver.Finish();
        if (texts != nullptr)
            *texts = driver.Texts();
        if (userShown != nullptr)
            *userShown = driver.UserShown();
        ownerSeen = driver.Owner();
        return answered;
    }

    // Goes the way a user would, through the prompt and then CONFIRM. A failed ASSERT leaves only
    // this helper, so the calling test still runs on.
    void StoreLogin(const std::wstring& user, const std::wstring& password)
    {
        ASSERT_TRUE(Prompted({user, password}));
        m.Run(L"CONFIRM");
        ASSERT_EQ(1, svtest::StoredProxyLogins());
    }

    // Declared before the engine and so destroyed after it: the engine is started with this
    // window's handle.
    OwnerWindow owner;
    HWND ownerSeen = nullptr;
    MediumEngine m;
};

TEST_F(ProxyLoginTest, EnteredLoginReachesTheVariables)
{
    enginetest::LogCapture log;
    std::vector<std::wstring> texts;
    ASSERT_TRUE(Prompted({L"proxyuser", kPassword}, &texts));
    EXPECT_EQ(L"1", m.Var(L"GETPXRESULT"));
    EXPECT_EQ(L"proxyuser", m.Var(L"PXUID"));
    EXPECT_EQ(kPassword, m.Var(L"PXPSD"));
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), L"The web list needs a proxy login."));
    EXPECT_EQ(owner.hwnd(), ownerSeen) << "the prompt belongs to the main window";
    EXPECT_EQ((std::vector<WPARAM>{0, 1}), owner.shows) << "hidden for the prompt, shown after the action";
    EXPECT_TRUE(log.Contains(L"Get Proxy Succeeded"));
    EXPECT_EQ(std::wstring::npos, log.Text().find(kPassword)) << "the password never reaches the log";
    EXPECT_EQ(0, svtest::StoredProxyLogins()) << "nothing is stored before the confirmation";
}

TEST_F(ProxyLoginTest, DownloadMessageWhenTheWebListIsNotInUse)
{
    m.Set(L"PROXY_XML", L"0");
    std::vector<std::wstring> texts;
    // The third value of an answer clears the save box and the fourth cancels. Cancelling is
    // enough here, as only the text shown matters.
    ASSERT_TRUE(Prompted({L"", L"", false, true}, &texts));
    EXPECT_NE(texts.end(), std::find(texts.begin(), texts.end(), L"The download needs a proxy login."));
}

TEST_F(ProxyLoginTest, CancelledPromptKeepsTheLogin)
{
    enginetest::LogCapture log;
    m.Set(L"PXUID", L"earlier");
    m.Set(L"PXPSD", L"earlier-password");
    ASSERT_TRUE(Prompted({L"ignored", L"ignored", false, true}));
    // GETPXRESULT tells the script how the prompt ended: 1 for an entered login, 2 for a cancelled
    // prompt, 0 for one that failed.
    EXPECT_EQ(L"2", m.Var(L"GETPXRESULT"));
    EXPECT_EQ(L"earlier", m.Var(L"PXUID"));
    EXPECT_EQ(L"earlier-password", m.Var(L"PXPSD"));
    EXPECT_TRUE(log.Contains(L"Get Proxy Canceled"));
}

TEST_F(ProxyLoginTest, FailedPromptKeepsTheLoginAndLeavesNothingToConfirm)
{
    enginetest::LogCapture log;
    m.Set(L"PXUID", L"earlier");
    m.Set(L"PXPSD", L"earlier-password");
    {
        MachineSeam::Override machine;
        // The refusal applies to this one run of GET; the override ends with the block, before
        // CONFIRM runs.
        machine->credUIPromptForCredentials = RefusedPrompt;
        m.Run(L"GET");
    }
    EXPECT_EQ(L"0", m.Var(L"GETPXRESULT"));
    EXPECT_EQ(L"earlier", m.Var(L"PXUID"));
    EXPECT_EQ(L"earlier-password", m.Var(L"PXPSD"));
    EXPECT_TRUE(log.Contains(L"Get Proxy Failed")) << log.Text();
    EXPECT_FALSE(log.Contains(L"Get Proxy Canceled"));
    // A failed prompt must still bring the main window back, or it would stay hidden.
    EXPECT_EQ((std::vector<WPARAM>{0, 1}), owner.shows);
    // The save box starts ticked, but the credential store holds no entered login to keep.
    m.Run(L"CONFIRM");
    EXPECT_TRUE(log.Contains(L"No Proxy Info for confirm")) << log.Text();
    EXPECT_EQ(0, svtest::StoredProxyLogins());
}

TEST_F(ProxyLoginTest, SavedLoginLoadsWithoutAPrompt)
{
    enginetest::LogCapture log;
    StoreLogin(L"proxyuser", kPassword);
    EXPECT_TRUE(log.Contains(L"Confirm Proxy Succeeded"));
    // Emptied, because GET has already filled both variables: what is read below can then only
    // come from the store.
    m.Set(L"PXUID", L"");
    m.Set(L"PXPSD", L"");
    m.Run(L"LOAD");
    EXPECT_EQ(L"proxyuser", m.Var(L"PXUID"));
    EXPECT_EQ(kPassword, m.Var(L"PXPSD"));
    EXPECT_TRUE(log.Contains(L"Load Proxy Succeeded"));
    EXPECT_EQ(std::wstring::npos, log.Text().find(kPassword));
}

TEST_F(ProxyLoginTest, ClearedSaveBoxStoresNothing)
{
    enginetest::LogCapture log;
    ASSERT_TRUE(Prompted({L"proxyuser", kPassword, true}));
    // The save box does not touch the result of the prompt. The login is usable in this run and
    // only CONFIRM declines to keep it.
    EXPECT_EQ(L"1", m.Var(L"GETPXRESULT"));
    m.Run(L"CONFIRM");
    EXPECT_TRUE(log.Contains(L"User doesn't select Save"));
    EXPECT_EQ(0, svtest::StoredProxyLogins());
}

TEST_F(ProxyLoginTest, LoadWithoutStoredLoginEmptiesTheVariables)
{
    m.Set(L"PXUID", L"earlier");
    m.Set(L"PXPSD", L"earlier-password");
    m.Run(L"LOAD");
    // LOAD overwrites an earlier login with empty values; it neither keeps the old one nor removes
    // the variables.
    EXPECT_TRUE(m.Defined(L"PXUID"));
    EXPECT_EQ(L"", m.Var(L"PXUID"));
    EXPECT_EQ(L"", m.Var(L"PXPSD"));
}

TEST_F(ProxyLoginTest, PromptAfterALoadedLoginStartsEmpty)
{
    StoreLogin(L"proxyuser", kPassword);
    m.Run(L"LOAD");
    // Differs from the expected empty text, so the check cannot pass unless Prompted has written
    // to it.
    std::wstring userShown = L"unread";
    ASSERT_TRUE(Prompted({L"", L"", false, true}, nullptr, &userShown));
    EXPECT_EQ(L"", userShown);
    // GET drops the stored login even though this prompt is cancelled: StoreLogin left one, and
    // now there are none.
    EXPECT_EQ(0, svtest::StoredProxyLogins()) << "the stored login made way for the new one";
}

}  // namespace
