// The detection procedure on the engine thread: devices are put into the prefix's device tree,
// their arrival is posted as the main window posts it, and the script's events record what came.
#include "detect_loop.h"

#include <windows.h>
#include <devguid.h>
#include <winspool.h>

#include <gtest/gtest.h>

#include "engine_protocol.h"
#include "fake_device.h"
#include "print_setup.h"
#include "printer_engine_fixture.h"
#include "printer_fixture.h"
#include "printer_snapshot.h"
#include "variables.h"

namespace {

using enginetest::LogCapture;
using printertest::CurrentDefaultPrinter;
using printertest::kStepWait;

constexpr wchar_t kDeviceBase[] = L"KVDETECTTEST";
constexpr wchar_t kPort[] = L"USB901";
constexpr wchar_t kPrinterId[] = L"USBPRINT\\BrivaneKV-A1234";
constexpr wchar_t kFaxId[] = L"USBPRINT\\BrivaneKV-AFAX";

// Every event of the procedure appends a letter to EVENTS; DETECTPRINTER_EVENT and the timer's
// event leave for the procedure AFTER, which ends the run.
std::wstring DetectScript(const std::wstring& devices, const std::wstring& detect = L"MESSAGE")
{
    // MAIN runs the detection procedure and then AFTER. ON_BEGIN sets EVENTS to "b" and the other
    // events append to it, so "bdp" reads as begun, device arrived, printer reported.
    // PRINTERSECTION leads the procedure to PRINTER_KV, whose DEVICE value lists the device
    // sections that a test asks for.
    return L"[KELVOR]\nSCRIPT=MAIN\n"
           L"[MAIN]\nINSTALL_DETECTPRINTER_PROC\nAFTER\n"
           L"[INSTALL_DETECTPRINTER_PROC]\nSCREEN=%DIR%\\connect.ini\nBEGIN=ON_BEGIN\n"
           L"DETECTDEVICE_EVENT=ON_DEVICE\nDETECTPRINTER_EVENT=ON_PRINTER\nWAITMORE_EVENT=ON_WAITMORE\n"
           L"TIMEOUT_EVENT=ON_TIMEOUT\n"
           L"[ON_BEGIN]\nLET=BEGIN_VARS\n[BEGIN_VARS]\n%PRINTERSECTION%=PRINTER_KV\n%EVENTS%=b\n"
           L"[ON_DEVICE]\nLET=DEVICE_VARS\n[DEVICE_VARS]\n%EVENTS%=%EVENTS%d\n"
           L"[ON_WAITMORE]\nLET=WAITMORE_VARS\n[WAITMORE_VARS]\n%EVENTS%=%EVENTS%w\n"
           L"[ON_PRINTER]\nLET=PRINTER_VARS\nEND=NEXT\n[PRINTER_VARS]\n%EVENTS%=%EVENTS%p\n"
           L"[ON_TIMEOUT]\nLET=TIMEOUT_VARS\nEND=NEXT\n[TIMEOUT_VARS]\n%EVENTS%=%EVENTS%t\n"
           L"[AFTER]\nINITIALIZE=DONE\n[DONE]\nEND=END\n"
           L"[PRINTER_KV]\nDETECT=" + detect + L"\nDEVICE=" + devices + L"\n"
           L"[DEV_PRN]\nINF=%DIR%\\PRINTER.INF\nDEVICETYPE=PRINTER\n"
           L"[DEV_FAX]\nINF=%DIR%\\FAXDRV.INF\nDEVICETYPE=FAX\n";
}

// The script's timer as TIMER arms it: the event TIMEOUT_EVENT after the given seconds.
std::function<void(CScriptEngine&)> ArmTimer(DWORD seconds, DWORD longSeconds)
{
    // The start tick is taken when the engine runs this function, not when the test calls
    // ArmTimer. The interval is in milliseconds while DETECTTIMEOUT_LONG stays in seconds:
    // ArmTimer(60, 120) sets 60000 and 120.
    return [=](CScriptEngine& engine) {
        engine.timerStartTick = GetTickCount();
        engine.timerInterval = seconds * 1000;
        engine.timerFired = 0;
        engine.timerSection = L"TIMEOUT_EVENT";
        engine.Variables().SetInt(L"DETECTTIMEOUT_LONG", static_cast<int>(longSeconds));
    };
}

// Sets up one port, two INF files and an engine run for each test. Tests plug devices in before or
// after the start, and then read the letters in EVENTS, the queue names in the script's variables
// and the calls that machine_ recorded.
class DetectLoopTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A device left behind by an aborted run would be found as present and change the sequence
        // of events.
        printsetup::RemoveFakeDevices(kDeviceBase);
        // Every plugged device and expected queue sits on this port; a fatal failure here keeps
        // the test body from running.
        ASSERT_TRUE(port_.ok());
        // KV-A carries two hardware ids and KV-B one. No test plugs in a KV-B, so it serves as the
        // model whose device is absent.
        printertest::WriteInf(run_.dir(), L"PRINTER.INF",
                              printertest::SimpleInf("\"Brivane KV-A\"=A.GPD,USBPRINT\\BrivaneKV-A1234,"
                                                     "BRIVANE_XRLINK\\KVA\r\n"
                                                     "\"Brivane KV-B\"=B.GPD,USBPRINT\\BrivaneKV-B5678\r\n"));
        printertest::WriteInf(run_.dir(), L"FAXDRV.INF",
                              printertest::SimpleInf("\"Brivane KV-A FAX\"=F.GPD,USBPRINT\\BrivaneKV-AFAX\r\n"));
    }
    void TearDown() override
    {
        // The engine stops first, so its thread is not looking through the devices while they are
        // being removed.
        run_.engine().Stop();
        devices_.clear();
        printsetup::RemoveFakeDevices(kDeviceBase);
    }

    void Plug(std::vector<std::wstring> ids)
    {
        // The device is kept in devices_ so that it outlives this call and stays plugged in until
        // TearDown.
        devices_.push_back(std::make_unique<printsetup::ScopedFakeDevice>(GUID_DEVCLASS_PRINTER, kDeviceBase, ids, kPort));
        ASSERT_TRUE(devices_.back()->ok());
    }
    // As the main window posts a device-node arrival.
    void PostArrival() { PostThreadMessageW(run_.engine().ThreadId(), WM_ENGINE_DEVICECHANGE, 0x8000, 0); }
    // A queue "Office" of the printer INF's model, there before the detection starts.
    bool InstallOffice(const wchar_t* model, const wchar_t* port)
    {
        printsetup::PrinterSetupRequest request;
        request.install = true;
        request.inf = run_.dir().file(L"PRINTER.INF");
        request.model = model;
        request.port = port;
        // The name differs from the model's, so a test can tell this queue from a newly installed
        // one, which would be called "Brivane KV-A".
        request.name = L"Office";
        return printsetup::InstallPrinterQueue(request) == ERROR_SUCCESS;
    }
    // The comparison is exact. Use it only where no further event can come before the poll has
    // seen "b", as when no matching device is plugged in yet or installations are pending.
    bool LoopRunning() { return testsupport::WaitUntil([&] { return run_.Var(L"EVENTS") == L"b"; }, kStepWait); }
    std::wstring Events() { return run_.Var(L"EVENTS"); }

    // Members are destroyed in reverse order, so the run goes before the machine table it works
    // with, and the port and the queue cleanup go last.
    printertest::QueueCleanup cleanup_{{L"Brivane KV-A", L"Brivane KV-A FAX", L"Office"}};
    printsetup::ScopedLocalPort port_{kPort};
    printertest::DefaultPrinterKeeper keeper_;
    printertest::TestPrinterMachine machine_;
    printertest::ScriptRun run_;
    std::vector<std::unique_ptr<printsetup::ScopedFakeDevice>> devices_;
};

TEST_F(DetectLoopTest, ArrivingDeviceIsInstalledAndReported)
{
    machine_.SetWaitDivisor(1);  // ticks every five seconds: the arrival alone must do it
    run_.Start(DetectScript(L"DEV_PRN"), [](CScriptEngine& engine) {
        engine.Variables().SetString(L"INFFILES", L"%DIR%\\PRINTER.INF");
    });
    ASSERT_TRUE(LoopRunning());
    EXPECT_EQ(run_.window().Screens().back(), run_.dir().file(L"connect.ini"));
    // The INF lists only the second id, so the match has to look past the first one.
    Plug({L"USB\\VID_1234&PID_5678", kPrinterId});
    PostArrival();
    ASSERT_TRUE(run_.WaitForEnd(kStepWait));
    // The arrival event is expected before the printer event, not merged with it.
    EXPECT_EQ(Events(), L"bdp");
    EXPECT_TRUE(IsPrinterInstalled(L"Brivane KV-A"));
    EXPECT_EQ(FindPrinterByDriverPort(kPort, L"Brivane KV-A"), L"Brivane KV-A");
    EXPECT_EQ(run_.Var(L"FRENDLYNAME"), L"Brivane KV-A");
    EXPECT_EQ(CurrentDefaultPrinter(), L"Brivane KV-A");
    EXPECT_TRUE(machine_.Record().driverUpdates.empty()) << "no driver update on an arrival";
}

TEST_F(DetectLoopTest, PresentDeviceIsFoundOnATickWithItsDriverUpdate)
{
    Plug({kPrinterId});
    LogCapture log;
    run_.Start(DetectScript(L"DEV_PRN"), [](CScriptEngine& engine) {
        engine.Variables().SetString(L"ARCHITECTURE", L"x86");
        engine.Variables().SetString(L"INFFILES", engine.ExpandMacro(L"%DIR%\\PRINTER.INF"));
    });
    ASSERT_TRUE(run_.WaitForEnd(kStepWait));
    // No arrival was posted, so there is no "d": the loop found the device by itself.
    EXPECT_EQ(Events(), L"bp");
    EXPECT_EQ(run_.Var(L"FRENDLYNAME"), L"Brivane KV-A");
    EXPECT_TRUE(log.Contains(L"Found a device."));
    const auto updates = machine_.Record().driverUpdates;
    // An update is expected for KV-B too, although only KV-A is plugged in.
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0].first, L"USBPRINT\\BrivaneKV-A1234");
    EXPECT_EQ(updates[1].first, L"USBPRINT\\BrivaneKV-B5678");
    // The device itself is expected to carry the queue's name as its friendly name.
    EXPECT_EQ(printsetup::FakeDeviceFriendlyName(devices_.back()->instanceId()), L"Brivane KV-A");
}

TEST_F(DetectLoopTest, ExistingQueueOnTheDevicesPortIsMadeTheDefault)
{
    // Office has the device's model and port but another name, so it can only be recognised by
    // driver and port.
    ASSERT_TRUE(InstallOffice(L"Brivane KV-A", kPort));
    Plug({kPrinterId});
    run_.Start(DetectScript(L"DEV_PRN"));
    ASSERT_TRUE(run_.WaitForEnd(kStepWait));
    EXPECT_EQ(Events(), L"bp");
    EXPECT_EQ(run_.Var(L"FRENDLYNAME"), L"Office");
    EXPECT_EQ(CurrentDefaultPrinter(), L"Office");
    // No set-up command was recorded: the existing queue was taken over instead of a second one
    // being added.
    EXPECT_TRUE(machine_.Record().printUiArguments.empty());
}

TEST_F(DetectLoopTest, PrinterAndFaxListsBothNeedTheirDevice)
{
    Plug({kPrinterId});
    Plug({kFaxId});
    run_.Start(DetectScript(L"DEV_PRN,DEV_FAX"));
    ASSERT_TRUE(run_.WaitForEnd(kStepWait));
    // One "p" stands for both queues; the procedure is left only after the printer and the fax
    // part have been dealt with.
    EXPECT_EQ(Events(), L"bp");
    EXPECT_EQ(run_.Var(L"FRENDLYNAME"), L"Brivane KV-A");
    EXPECT_EQ(run_.Var(L"FAXFRIENDLYNAME"), L"Brivane KV-A FAX");
    // The fax queue is on the same port, yet the default must remain with the printer queue.
    EXPECT_EQ(CurrentDefaultPrinter(), L"Brivane KV-A");
    EXPECT_EQ(FindPrinterByDriverPort(kPort, L"Brivane KV-A FAX"), L"Brivane KV-A FAX");
}

// A medium with a fax part only: its queue is installed and reported; the default printer, which
// only a printer queue replaces, stays.
TEST_F(DetectLoopTest, FaxOnlyDetectionInstallsTheFaxQueue)
{
    // Another model on another port keeps Office from being taken for the device's queue, while it
    // gives the test a known default printer to compare with.
    ASSERT_TRUE(InstallOffice(L"Brivane KV-B", L"FILE:"));
    ASSERT_TRUE(SetDefaultPrinterW(L"Office"));
    Plug({kFaxId});
    run_.Start(DetectScript(L"DEV_FAX"));
    ASSERT_TRUE(run_.WaitForEnd(kStepWait));
    EXPECT_EQ(Events(), L"bp");
    EXPECT_EQ(run_.Var(L"FAXFRIENDLYNAME"), L"Brivane KV-A FAX");
    EXPECT_EQ(run_.Var(L"FRENDLYNAME"), L"");
    EXPECT_EQ(CurrentDefaultPrinter(), L"Office");
}

TEST_F(DetectLoopTest, HalfAMatchWaitsLongerOnceThenTheTimerEventComes)
{
    Plug({kPrinterId});  // the printer part only: the fax list has nothing found
    LogCapture log;
    run_.Start(DetectScript(L"DEV_PRN,DEV_FAX"), ArmTimer(60, 120));
    ASSERT_TRUE(run_.WaitForEnd(kStepWait));
    // The first run-out comes after a matching device was seen and gives "w" with the longer
    // interval; the second gives "t". There is no "p", because one of the two lists stayed without
    // a device.
    EXPECT_EQ(Events(), L"bwt");
    EXPECT_TRUE(log.Contains(L"Found a device."));
    EXPECT_FALSE(IsPrinterInstalled(L"Brivane KV-A"));
    const auto waits = machine_.Record().waits;
    // Waits are recorded in milliseconds, so the 120 seconds from ArmTimer appear as 120000.
    EXPECT_NE(std::find(waits.begin(), waits.end(), 120000u), waits.end()) << "the extension is DETECTTIMEOUT_LONG";
}

TEST_F(DetectLoopTest, OtherDeviceGivesTheTimerEventWithoutExtension)
{
    Plug({L"USBPRINT\\OtherMaker1234"});
    run_.Start(DetectScript(L"DEV_PRN"), ArmTimer(30, 120));
    ASSERT_TRUE(LoopRunning());
    PostArrival();
    ASSERT_TRUE(run_.WaitForEnd(kStepWait));
    // "d" comes for an arrival whatever the device is. Since its id matches nothing in the INF, it
    // does not count as a found device, and the run-out leads to "t" without a "w" before it.
    EXPECT_EQ(Events(), L"bdt");
    EXPECT_TRUE(machine_.Record().printUiArguments.empty());
}

TEST_F(DetectLoopTest, PendingInstallationsHoldTheInstallation)
{
    // Set before the start, so that no tick can install the plugged device first.
    machine_.SetInstallationsPending(true);
    Plug({kPrinterId});
    // The long interval keeps the timer's event out of the sequence while the installation is
    // held.
    run_.Start(DetectScript(L"DEV_PRN"), ArmTimer(600, 600));
    ASSERT_TRUE(LoopRunning());
    PostArrival();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Events() == L"bd"; }, kStepWait));
    Sleep(500);  // several ticks
    EXPECT_EQ(Events(), L"bd");
    EXPECT_TRUE(machine_.Record().printUiArguments.empty());
    // No second arrival is posted: clearing the state must be enough for the waiting loop to go on
    // and install.
    machine_.SetInstallationsPending(false);
    ASSERT_TRUE(run_.WaitForEnd(kStepWait));
    EXPECT_EQ(Events(), L"bdp");
}

TEST_F(DetectLoopTest, WithoutAnArmedTimerTheLoopWaits)
{
    run_.Start(DetectScript(L"DEV_PRN"));
    ASSERT_TRUE(LoopRunning());
    Sleep(600);  // the unarmed timer fires on the first tick with an event without a name
    EXPECT_EQ(Events(), L"b");
    // A wait of zero only looks whether the end has been posted already.
    EXPECT_FALSE(run_.window().WaitFor(WM_SCRIPT_END, 0));
}

TEST_F(DetectLoopTest, DetectOtherThanMessageLeavesTheProcedure)
{
    // The value must equal MESSAGE exactly: another case, a longer text and an empty value all
    // leave the procedure.
    const wchar_t* const values[] = {L"message", L"MESSAGES", L""};
    for (const wchar_t* value : values) {
        // Each value needs a run of its own, because a run ends with its script. The INF is
        // written again since %DIR% follows the run's directory.
        printertest::ScriptRun run;
        printertest::WriteInf(run.dir(), L"PRINTER.INF", printertest::SimpleInf("\"XK\"=X.GPD,USB\\XK\r\n"));
        LogCapture log;
        run.Start(DetectScript(L"DEV_PRN", value));
        ASSERT_TRUE(run.WaitForEnd(kStepWait)) << testing::PrintToString(std::wstring(value));
        // BEGIN has still run, so the value of DETECT takes effect only after it.
        EXPECT_EQ(run.Var(L"EVENTS"), L"b");
        EXPECT_TRUE(log.Contains(L"Procedure [] is not found.")) << testing::PrintToString(std::wstring(value));
    }
}

TEST_F(DetectLoopTest, StoppingTheEngineEndsTheLoop)
{
    // With ten minutes on the timer, a quick end can only come from Stop.
    run_.Start(DetectScript(L"DEV_PRN"), ArmTimer(600, 600));
    ASSERT_TRUE(LoopRunning());
    const DWORD start = GetTickCount();
    EXPECT_TRUE(run_.engine().Stop());
    EXPECT_LT(GetTickCount() - start, 2500u);
    EXPECT_FALSE(run_.engine().ThreadRunning());
}

TEST_F(DetectLoopTest, PendingInstallationsOnWindowsXpAreAnnounced)
{
    if (!printertest::InCopyOnWindowsXp())
        return;
    machine_.SetInstallationsPending(true);
    const std::wstring messages = run_.dir().file(L"message.ini");
    // The announcement's text is KVM2021 with its macros expanded: WHAT is "a device", which gives
    // the sentence compared below.
    testsupport::WriteUtf16Ini(messages, L"[STRING]\nKVM2021=Windows is installing %WHAT%.\n");
    run_.Start(DetectScript(L"DEV_PRN"), [&](CScriptEngine& engine) {
        engine.Variables().SetString(L"MESSAGE", messages);
        engine.Variables().SetString(L"TASKBARTITLE", L"KV detect test");
        engine.Variables().SetString(L"WHAT", L"a device");
    });
    HWND box = nullptr;
    // The box is found by the message box class and by TASKBARTITLE; the two tests use different
    // titles so that neither picks up the other's box.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return (box = FindWindowW(L"#32770", L"KV detect test")) != nullptr; }, kStepWait));
    wchar_t text[200] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 200);
    EXPECT_STREQ(text, L"Windows is installing a device.");
    EXPECT_EQ(GetWindow(box, GW_OWNER), run_.window().hwnd());
    // The loop's five-second timer among the recorded waits shows that the loop has started.
    auto loopTimerArmed = [&] {
        const auto waits = machine_.Record().waits;
        return std::find(waits.begin(), waits.end(), 5000u) != waits.end();
    };
    EXPECT_FALSE(loopTimerArmed()) << "the loop starts once the box is closed";
    // This stands for a click on OK. It is posted, so the test does not block on the thread that
    // owns the box.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(testsupport::WaitUntil(loopTimerArmed, kStepWait));
}

TEST_F(DetectLoopTest, StoppingTheEngineClosesTheAnnouncement)
{
    if (!printertest::InCopyOnWindowsXp())
        return;
    machine_.SetInstallationsPending(true);
    run_.Start(DetectScript(L"DEV_PRN"), [](CScriptEngine& engine) {
        engine.Variables().SetString(L"TASKBARTITLE", L"KV detect stop test");
    });
    HWND box = nullptr;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return (box = FindWindowW(L"#32770", L"KV detect stop test")) != nullptr; },
                                       kStepWait));
    // Capturing starts only now, so the check below concerns the messages of the stop alone.
    LogCapture log;
    const DWORD start = GetTickCount();
    run_.engine().Stop();
    EXPECT_LT(GetTickCount() - start, 2500u);
    // The thread has to leave the open box and end by itself; a forced end would be logged with
    // this text.
    EXPECT_FALSE(log.Contains(L"Thread is terminated"));
    EXPECT_TRUE(testsupport::WaitUntil([&] { return !IsWindow(box); }, 5000));
}

}  // namespace
