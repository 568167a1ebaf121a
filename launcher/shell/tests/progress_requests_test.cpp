// CREATEPROGRESSDLG and UPDATEPROGRESSDLG as the main window receives them: the five texts of
// the bundle (the upper line expanded from the message file, the button caption as written, the
// lower line only while time remains), the current item, and the installer's cancel event.
#include <gtest/gtest.h>
#include <windows.h>
#include <algorithm>
#include <string>
#include <vector>
#include "download_actions.h"
#include "engine_fixture.h"
#include "engine_protocol.h"
#include "script_window_fixture.h"
#include "test_support.h"

using enginetest::RecordedMessage;

namespace {

const wchar_t kMessages[] = LR"([STRING]
KVM1703=Installing %PRODUCT%
KVM0002=Stop %PRODUCT%
KVM1702=About %RESTTIME% minutes left for %PRODUCT%
)";

class ProgressRequests : public actionstest::ScriptWindowTest {
protected:
    void SetUp() override
    {
        ScriptWindowTest::SetUp();
        RegisterDownloadActions();
        testsupport::WriteUtf16Ini(dir_.file(L"message.ini"), kMessages);
    }
    // Runs the lines after the variables of a progress: the product, the title, 40 percent, the
    // rest in minutes and the item being installed.
    void RunWithRest(const std::wstring& rest, const std::wstring& lines)
    {
        RunLines(L"LET=V\n" + lines, L"[V]\n%MESSAGE%=" + dir_.file(L"message.ini") +
                                         L"\n%PRODUCT%=Widget\n%TASKBARTITLE%=Widget Setup\n%PROGRESS%=40\n"
                                         L"%RESTTIME%=" + rest + L"\n%ITEM%=Printer driver\n");
    }
};

struct RestCase {
    const char* name;
    const wchar_t* rest;
    std::vector<std::wstring> texts;  // up to the first empty one
};

const std::vector<std::wstring> kWithoutRest = {L"Installing Widget", L"Widget Setup", L"Stop %PRODUCT%", L"40"};

std::vector<std::wstring> WithRest(const std::wstring& lower)
{
    std::vector<std::wstring> texts = kWithoutRest;
    texts.push_back(lower);
    return texts;
}

class ProgressBundle : public ProgressRequests, public ::testing::WithParamInterface<RestCase> {};

TEST_P(ProgressBundle, CreateAndUpdateSendTheSameTextsAndTheItem)
{
    RunWithRest(GetParam().rest, L"CREATEPROGRESSDLG=TRUE\nUPDATEPROGRESSDLG=ANY\n");
    const std::vector<RecordedMessage> created = Sent(WM_SCRIPT_CREATEPROGRESSDLG);
    const std::vector<RecordedMessage> updated = Sent(WM_SCRIPT_UPDATEPROGRESSDLG);
    const std::vector<RecordedMessage> items = Sent(WM_SCRIPT_PROGRESSTEXT);
    ASSERT_EQ(1u, created.size());
    ASSERT_EQ(1u, updated.size());
    ASSERT_EQ(2u, items.size());
    EXPECT_EQ(GetParam().texts, created[0].texts);
    EXPECT_EQ(GetParam().texts, updated[0].texts);
    for (const RecordedMessage& item : items)
        EXPECT_EQ(std::vector<std::wstring>{L"Printer driver"}, item.texts);
    EXPECT_TRUE(Sent(WM_SCRIPT_DESTROYPROGRESSDLG).empty());
}

INSTANTIATE_TEST_SUITE_P(
    Rest, ProgressBundle,
    ::testing::Values(RestCase{"MinutesLeft", L"3", WithRest(L"About 3 minutes left for Widget")},
                      RestCase{"NoneLeft", L"0", kWithoutRest},
                      RestCase{"BeyondTheWeight", L"-1", kWithoutRest},  // the unsigned rest written as %d
                      RestCase{"NotANumber", L"soon", kWithoutRest}),
    [](const ::testing::TestParamInfo<RestCase>& info) { return std::string(info.param.name); });

// The window gets the installer's named cancel event with the create request and with the item
// that follows it; updates carry none.
TEST_F(ProgressRequests, CreateCarriesTheInstallersCancelEventAndUpdateNone)
{
    RunWithRest(L"3", L"CREATEPROGRESSDLG=TRUE\nUPDATEPROGRESSDLG=ANY\n");
    const std::vector<RecordedMessage> created = Sent(WM_SCRIPT_CREATEPROGRESSDLG);
    const std::vector<RecordedMessage> items = Sent(WM_SCRIPT_PROGRESSTEXT);
    ASSERT_EQ(1u, created.size());
    ASSERT_EQ(2u, items.size());
    const HANDLE cancel = reinterpret_cast<HANDLE>(created[0].lParam);
    ASSERT_NE(nullptr, cancel);
    EXPECT_EQ(created[0].lParam, items[0].lParam) << "the item of the create request";
    EXPECT_EQ(0, items[1].lParam) << "the item of the update";
    EXPECT_EQ(0, Sent(WM_SCRIPT_UPDATEPROGRESSDLG)[0].lParam);

    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(cancel, 0)) << "not signalled when made";
    HANDLE named = OpenEventW(SYNCHRONIZE, FALSE, L"KELVOR4_CANCEL_EVENT");
    ASSERT_NE(nullptr, named);
    ASSERT_TRUE(SetEvent(cancel));
    EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(named, 0)) << "the named event";
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(named, 0)) << "resets itself";
    CloseHandle(named);

    const std::vector<RecordedMessage> all = window_.Messages();
    const auto create = std::find_if(all.begin(), all.end(), [](const RecordedMessage& m) {
        return m.message == WM_SCRIPT_CREATEPROGRESSDLG;
    });
    ASSERT_TRUE(create != all.begin() && create + 1 != all.end());
    EXPECT_EQ(static_cast<UINT>(WM_SCRIPT_SHOWWINDOW), (create - 1)->message);
    EXPECT_EQ(0u, (create - 1)->wParam) << "the main window is hidden first";
    EXPECT_EQ(static_cast<UINT>(WM_SCRIPT_PROGRESSTEXT), (create + 1)->message) << "the item follows";
}

TEST_F(ProgressRequests, AFalseConditionClosesTheWindowInstead)
{
    RunWithRest(L"3", L"CREATEPROGRESSDLG=FALSE\n");
    EXPECT_TRUE(Sent(WM_SCRIPT_CREATEPROGRESSDLG).empty());
    EXPECT_TRUE(Sent(WM_SCRIPT_PROGRESSTEXT).empty());
    const std::vector<RecordedMessage> destroyed = Sent(WM_SCRIPT_DESTROYPROGRESSDLG);
    ASSERT_EQ(1u, destroyed.size());
    EXPECT_EQ(0u, destroyed[0].wParam);
    EXPECT_EQ(0, destroyed[0].lParam);
}

}  // namespace
