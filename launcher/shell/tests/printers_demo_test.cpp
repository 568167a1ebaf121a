// The demo medium's printer roads in the launcher: the "connect your printer" screen that waits
// until a plugged-in printer arrives, and the port road through the port dialog and ADDPRINTER.
// The medium is generated beside the test program by demo/make_demo.py, with the stand-ins of its
// auxiliary programs: the queue comes from the printer set-up interface or from the medium's
// RUNDLL64.EXE, whichever road the system's architecture takes.
#include <windows.h>
#include <dbt.h>
#include <devguid.h>

#include <gtest/gtest.h>

#include <set>

#include "fake_device.h"
#include "launcher_driver.h"
#include "printer_engine_fixture.h"
#include "printer_fixture.h"
#include "printer_snapshot.h"
#include "printers_resource.h"
#include "screen_capture.h"
#include "test_support.h"

namespace {

using shelltest::LauncherRun;
using printertest::CurrentDefaultPrinter;

constexpr DWORD kWait = 20000;
constexpr wchar_t kModel[] = L"Brivane XK-100 series";
constexpr wchar_t kDeviceBase[] = L"KVDEMOTEST";
constexpr wchar_t kDevicePort[] = L"USB903";

using shelltest::Caption;

bool WaitForCaption(HWND main, const std::wstring& caption)
{
    return testsupport::WaitUntil([&] { return Caption(main) == caption; }, kWait);
}

bool ClickThrough(HWND main, const wchar_t* button)
{
    return shelltest::ClickThrough(main, button, kWait);
}

void SavePicture(HWND window, const wchar_t* name)
{
    Sleep(300);
    testsupport::ScreenCapture::WindowArea(window).SaveBmp(testsupport::JoinPath(testsupport::ProgramDir(), name));
}

class DemoMediumTest : public testing::Test {
protected:
    void SetUp() override { printsetup::RemoveFakeDevices(kDeviceBase); }
    void TearDown() override { printsetup::RemoveFakeDevices(kDeviceBase); }

    // From the language choice through the welcome, licence (accepted), options, software, folder
    // and install screens to the printer choice.
    HWND ToPrinterChoice(LauncherRun& run)
    {
        HWND main = run.WaitForVisibleWindow(kWait);
        if (!main || !WaitForCaption(main, L"Brivane Printer Setup - Language"))
            return nullptr;
        if (!ClickThrough(main, L"NEXT_BTN") || !ClickThrough(main, L"NEXT_BTN") || !AcceptLicence(main))
            return nullptr;
        for (int screen = 0; screen < 5; ++screen)
            if (!ClickThrough(main, L"NEXT_BTN"))
                return nullptr;
        return Caption(main) == L"Brivane Printer Setup - Printer" ? main : nullptr;
    }

    // The licence's Next leads on only once its box is checked.
    static bool AcceptLicence(HWND main)
    {
        HWND accept = nullptr;
        if (!testsupport::WaitUntil([&] { return (accept = shelltest::ControlWindow(main, L"ACCEPT")) != nullptr; },
                                    kWait))
            return false;
        Sleep(300);
        shelltest::Click(accept, 5, 5);
        return true;
    }

    std::wstring medium_ = testsupport::JoinPath(testsupport::ProgramDir(), L"demo_medium");
    printertest::QueueCleanup cleanup_{{kModel}};
    printertest::DefaultPrinterKeeper keeper_;
    printertest::TestPrinterMachine machine_;
};

TEST_F(DemoMediumTest, ConnectScreenEndsWhenThePrinterArrives)
{
    printsetup::ScopedLocalPort port(kDevicePort);
    ASSERT_TRUE(port.ok());
    printertest::QueueCleanup beforeThePortGoes({kModel});
    LauncherRun run(medium_);
    HWND main = ToPrinterChoice(run);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(ClickThrough(main, L"USB_BTN"));
    ASSERT_EQ(Caption(main), L"Brivane Printer Setup - Connect");
    SavePicture(main, L"demo_connect.bmp");
    // The cable goes into the printer: the animation's plug moves from frame to frame.
    HWND animation = shelltest::ControlWindow(main, L"CONNECT_ANIME");
    ASSERT_NE(animation, nullptr);
    auto plugEnd = [&] {
        const testsupport::ScreenCapture shot = testsupport::ScreenCapture::ClientArea(animation);
        int end = 0;
        for (int x = 0; x < shot.width(); ++x)
            if (shot.At(x, 76) == RGB(120, 120, 130))
                end = x;
        return end;
    };
    std::set<int> plugPositions;
    const DWORD watchStart = GetTickCount();
    while (GetTickCount() - watchStart < 1500) {
        plugPositions.insert(plugEnd());
        Sleep(40);
    }
    EXPECT_GE(plugPositions.size(), 3u) << "the frames change while the screen waits";
    EXPECT_EQ(Caption(main), L"Brivane Printer Setup - Connect") << "ticks without a device keep the screen";

    printsetup::ScopedFakeDevice printer(GUID_DEVCLASS_PRINTER, kDeviceBase, {L"USBPRINT\\BrivaneXK-100D3A1"},
                                         kDevicePort);
    ASSERT_TRUE(printer.ok());
    DEV_BROADCAST_DEVNODE node = {sizeof node, DBT_DEVTYP_DEVNODE, 0, 1};
    DWORD_PTR answer = 0;
    SendMessageTimeoutW(main, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&node), SMTO_ABORTIFHUNG,
                        5000, &answer);
    ASSERT_TRUE(WaitForCaption(main, L"Brivane Printer Setup - Done"));
    SavePicture(main, L"demo_done.bmp");
    EXPECT_EQ(FindPrinterByDriverPort(kDevicePort, kModel), kModel);
    EXPECT_EQ(CurrentDefaultPrinter(), kModel);
    ASSERT_TRUE(ClickThrough(main, L"FINISH_BTN") || run.WaitForExit(kWait));
    EXPECT_TRUE(run.WaitForExit(kWait));
}

TEST_F(DemoMediumTest, PortRoadAddsThePrinterOnTheChosenPort)
{
    LauncherRun run(medium_);
    HWND main = ToPrinterChoice(run);
    ASSERT_NE(main, nullptr);
    HWND network = nullptr;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return (network = shelltest::ControlWindow(main, L"NETWORK_BTN")) != nullptr; }, kWait));
    HWND dialog = nullptr;
    for (int attempt = 0; attempt < 10 && !dialog; ++attempt) {
        Sleep(300);
        shelltest::Click(network, 30, 16);
        testsupport::WaitUntil([&] { return (dialog = FindWindowW(L"#32770", L"Printer port")) != nullptr; }, 2000);
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(Caption(main), L"Brivane Printer Setup - Port");
    SavePicture(main, L"demo_port.bmp");
    // FILE: is the last entry of the spooler's list.
    HWND list = GetDlgItem(dialog, IDC_PORTSELECT_LIST);
    const LRESULT last = SendMessageW(list, LB_GETCOUNT, 0, 0) - 1;
    SendMessageW(list, LB_SETCURSEL, last, 0);
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_PORTSELECT_LIST, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDC_PORTSELECT_NEXT, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_PORTSELECT_NEXT)));
    ASSERT_TRUE(WaitForCaption(main, L"Brivane Printer Setup - Done"));
    EXPECT_EQ(printertest::FindQueueOnPort(kModel), L"FILE:");
    EXPECT_EQ(CurrentDefaultPrinter(), kModel);
}

}  // namespace
