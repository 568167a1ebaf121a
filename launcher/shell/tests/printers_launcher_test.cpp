// The printer features through the launcher itself: its main window, the engine thread, the
// dialogs on the interface thread and the device-arrival ring, with the medium in a scratch folder.
// The scripts report through registry values (shelltest::ReadTestValue).
#include <windows.h>
#include <dbt.h>
#include <devguid.h>

#include <gtest/gtest.h>

#include "debug_log.h"
#include "fake_device.h"
#include "launcher_driver.h"
#include "launcher_entry.h"
#include "medium_fixture.h"
#include "path_helpers.h"
#include "printer_engine_fixture.h"
#include "printer_fixture.h"
#include "printer_snapshot.h"
#include "printers_resource.h"
#include "screen_capture.h"
#include "test_process.h"
#include "test_support.h"

namespace {

using shelltest::LauncherRun;
using shelltest::ReadTestValue;
using shelltest::WaitForTestValue;
using printertest::CurrentDefaultPrinter;

// Runs the launcher on scripts in a scratch folder, drives its window with posted keys and sent
// device messages, and judges the outcome by registry values, the spooler's queues and the logs.
// The fixture clears the values and writes the skins, screen, message file and driver INFs; each
// test then adds its own Kelvor4.ini, which has to be in place before the launcher starts. The
// scripts record each stage as they pass it, so a test waits for one value before it sends the
// next key or arrival. The fixture's machine table records the printer set-up calls, except in the
// test that starts Kelvor.exe as a separate process.
constexpr DWORD kLauncherWait = 20000;
constexpr wchar_t kDeviceBase[] = L"KVLAUNCHERTEST";
constexpr wchar_t kDevicePort[] = L"USB902";
// All the values the scripts below write. A new script value belongs here too, or a result left by
// an earlier test could satisfy a wait at once.
const wchar_t* const kValues[] = {L"PrnPort", L"PrnAnswer", L"PrnQueue", L"PrnFax", L"PrnEvents", L"PrnExit"};

const wchar_t kScreen[] = LR"([SCREEN]
CAPTION=Printers Test
BACKGROUND=BACK
PAIN=PANE
[BACK]
FILE=%BITMAP%\BG.BMP
FILLTYPE=STRETCH
[PANE]
AREA=0,0,789,199
CONTROL=TXT
[TXT]
CLASS=KELVOR_TEXT
AREA=10,10,400,40
TEXT=Connect your printer
)";

// KVM2101 has the same text as the title WaitForPortDialog searches for, so the two must change
// together.
const wchar_t kMessages[] = LR"([STRING]
FONTNAME=Tahoma
CHARSET=0
KVM2101=Printer port
KVM2102=Choose the port your printer is connected to.
KVM0005=Back
KVM0006=Next
)";

// Common head of the scripts: the message file of the medium, the driver INF of the update and the
// road (x86: the printer set-up interface of the machine table; x64: the medium's programs), then
// the procedures.
std::wstring Script(const std::wstring& procedures, const std::wstring& sections,
                    const wchar_t* architecture = L"x86")
{
    // The procedures and the sections are pasted in as they are, so the procedures must end with a
    // line break: "PORT\n" gives [MAIN], PORT, [SET_MESSAGE]. The assignments under SET_MESSAGE
    // take effect only when a procedure runs LET=SET_MESSAGE, as the port and detection scripts do
    // in their INITIALIZE step.
    return L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\n" + procedures +
           L"[SET_MESSAGE]\n%MESSAGE%=%SRC%\\message.ini\n%INFFILES%=%SRC%\\PRINTER.INF\n%ARCHITECTURE%=" +
           architecture + L"\n" + sections;
}

class PrintersLauncherTest : public testing::Test {
protected:
    void SetUp() override
    {
        for (const wchar_t* name : kValues)
            shelltest::DeleteTestValue(name);
        // Clears devices that an interrupted run may have left behind; the detection would
        // otherwise meet a printer before the test adds one.
        printsetup::RemoveFakeDevices(kDeviceBase);
        shelltest::WriteSkins(dir_.path());
        testsupport::WriteUtf16Ini(dir_.file(L"screen.ini"), kScreen);
        testsupport::WriteUtf16Ini(dir_.file(L"message.ini"), kMessages);
        // The hardware ID after the comma is the one the fake printers carry, and it ties an
        // arriving device to this driver. Changing it here means changing it in the tests as well.
        printertest::WriteInf(dir_, L"PRINTER.INF",
                              printertest::SimpleInf("\"Brivane KV-A\"=A.GPD,USBPRINT\\BrivaneKV-A1234\r\n"));
        printertest::WriteInf(dir_, L"FAXDRV.INF",
                              printertest::SimpleInf("\"Brivane KV-A FAX\"=F.GPD,USBPRINT\\BrivaneKV-AFAX\r\n"));
    }
    void TearDown() override { printsetup::RemoveFakeDevices(kDeviceBase); }

    void WriteScript(const std::wstring& script) { testsupport::WriteUtf16Ini(dir_.file(L"Kelvor4.ini"), script); }

    // Members are destroyed in reverse order, after TearDown. The folder is declared first so that
    // it outlives the queue cleanup and the default printer's keeper.
    testsupport::TempDir dir_{L"kvprl"};
    printertest::QueueCleanup cleanup_{{L"Brivane KV-A", L"Brivane KV-A FAX"}};
    printertest::DefaultPrinterKeeper keeper_;
    printertest::TestPrinterMachine machine_;
};

HWND WaitForPortDialog(HWND main)
{
    HWND dialog = nullptr;
    testsupport::WaitUntil([&] { return (dialog = FindWindowW(L"#32770", L"Printer port")) != nullptr; },
                           kLauncherWait);
    // An EXPECT, since a function that returns a value cannot use ASSERT. On a timeout it fails
    // with null against the main window, and the caller's own ASSERT on the returned null ends the
    // test.
    EXPECT_EQ(dialog ? GetWindow(dialog, GW_OWNER) : nullptr, main);
    return dialog;
}

HWND Focused(HWND window)
{
    // GetFocus reports only the calling thread's focus, so the focus is asked of the thread that
    // owns the window. If the query fails, the zeroed structure yields null.
    GUITHREADINFO info = {sizeof info};
    GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info);
    return info.hwndFocus;
}

// A key as the keyboard gives it to the dialog's focused control; done waits for its effect.
bool PressKey(HWND dialog, WPARAM key, const std::function<bool()>& done)
{
    // The focus is read once, before posting, so both messages go to the same control even when
    // the key press moves the focus.
    HWND target = Focused(dialog);
    // Posted, not sent: Tab, Enter and the like are handled by the dialog's message loop, which a
    // sent message would bypass. The last argument is a repeat count of 1; for the release,
    // 0xC0000001 adds the two top bits that mark a key that was down and is now going up.
    PostMessageW(target, WM_KEYDOWN, key, 1);
    PostMessageW(target, WM_KEYUP, key, 0xC0000001);
    return testsupport::WaitUntil(done, 5000);
}

// REC_PORT runs before the WENT_BACK test, so the answer is recorded on both ways out. With
// %LPARAM% at 1 the procedure ends there; otherwise ADDPRINTER makes one queue for each section in
// DEVICE. The brackets around %PORTSELECT% make an empty choice readable as "[]", distinct from a
// value never written.
const wchar_t kPortThenAdd[] =
    L"[PORT]\nINITIALIZE=SET_MESSAGE_STEP\nSCREEN=%SRC%\\screen.ini\nBEGIN=CHOOSE\n"
    L"[SET_MESSAGE_STEP]\nLET=SET_MESSAGE\n"
    L"[CHOOSE]\nPORTSELECT=\nLET=REC_PORT\nIF=WENT_BACK\nEND=END\nENDIF\nADDPRINTER=ADD\nLET=REC_QUEUES\nEND=END\n"
    L"[WENT_BACK]\nIF=%LPARAM%,1\n"
    L"[REC_PORT]\n@SOFTWARE\\KelvorShellTests;PrnPort@=[%PORTSELECT%]\n@SOFTWARE\\KelvorShellTests;PrnAnswer@=%LPARAM%\n"
    L"[ADD]\nPRINTERNAME=Brivane KV-A\nFAXNAME=Brivane KV-A FAX\nPORTNAME=%PORTSELECT%\nDEVICE=DEV_PRN,DEV_FAX\n"
    L"[DEV_PRN]\nINF=%SRC%\\PRINTER.INF\nDEVICETYPE=PRINTER\n"
    L"[DEV_FAX]\nINF=%SRC%\\FAXDRV.INF\nDEVICETYPE=FAX\n"
    L"[REC_QUEUES]\n@SOFTWARE\\KelvorShellTests;PrnQueue@=%FRENDLYNAME%\n"
    L"@SOFTWARE\\KelvorShellTests;PrnFax@=%FAXFRIENDLYNAME%\n";

TEST_F(PrintersLauncherTest, PortChosenByKeyboardThenQueuesAdded)
{
    WriteScript(Script(L"PORT\n", kPortThenAdd));
    LauncherRun run(dir_.path());
    HWND main = run.WaitForVisibleWindow(kLauncherWait);
    ASSERT_NE(main, nullptr);
    HWND dialog = WaitForPortDialog(main);
    ASSERT_NE(dialog, nullptr);
    HWND list = GetDlgItem(dialog, IDC_PORTSELECT_LIST);
    EXPECT_EQ(SendMessageW(list, LB_GETCURSEL, 0, 0), 0) << "LPT1: first and chosen";
    wchar_t first[64] = {};
    SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_STREQ(first, L"LPT1:  (Local Port)");
    // The dialog over the launcher, as the user sees it (saved beside the test program).
    ASSERT_TRUE(testsupport::WaitUntil([&] { return IsWindowVisible(dialog) != FALSE; }, 5000));
    // RDW_UPDATENOW paints the dialog and its controls before the call returns, so the capture
    // does not catch it half drawn.
    RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    const testsupport::ScreenCapture shot = testsupport::ScreenCapture::WindowArea(main);
    shot.SaveBmp(testsupport::JoinPath(testsupport::ProgramDir(), L"printers_port_dialog.bmp"));
    RECT dialogArea, mainArea;
    GetWindowRect(dialog, &dialogArea);
    GetWindowRect(main, &mainArea);
    // The picture starts at the main window's corner, so screen coordinates are shifted by it. A
    // dialog from 300 to 700 over a window whose left edge is at 100 has its centre at 500 - 100 =
    // 400.
    const POINT centre = {(dialogArea.left + dialogArea.right) / 2 - mainArea.left,
                          (dialogArea.top + dialogArea.bottom) / 2 - mainArea.top};
    EXPECT_NE(shot.At(centre.x, centre.y), shelltest::kBackground) << "the dialog is in front of the launcher";
    EXPECT_TRUE(PressKey(dialog, VK_TAB, [&] { return Focused(dialog) == list; }));
    // One step down from index 0 selects index 1, which the script later reports as "[LPT2:]": the
    // port name alone, without the description shown in the list.
    EXPECT_TRUE(PressKey(dialog, VK_DOWN, [&] { return SendMessageW(list, LB_GETCURSEL, 0, 0) == 1; }));
    // The result is not checked here; the values the script writes after the dialog closes show
    // whether Enter was taken as Next.
    PressKey(dialog, VK_RETURN, [&] { return !IsWindow(dialog); });
    // The fax queue's name is the last value the script writes.
    EXPECT_EQ(WaitForTestValue(L"PrnFax", kLauncherWait), L"Brivane KV-A FAX");
    // These values are written before PrnFax, so once that has arrived they can be read without
    // waiting.
    EXPECT_EQ(ReadTestValue(L"PrnQueue"), L"Brivane KV-A");
    EXPECT_EQ(ReadTestValue(L"PrnPort"), L"[LPT2:]");
    EXPECT_EQ(ReadTestValue(L"PrnAnswer"), L"0");
    EXPECT_TRUE(run.WaitForExit(kLauncherWait));
    // What the spooler lists now: both queues on the chosen port, the printer the default.
    PrinterSnapshot queues = TakePrinterSnapshot();
    EXPECT_EQ(queues.count(L"Brivane KV-A"), 1u);
    EXPECT_EQ(queues.count(L"Brivane KV-A FAX"), 1u);
    EXPECT_EQ(CurrentDefaultPrinter(), L"Brivane KV-A");
    // One set-up call for each device section, DEV_PRN and DEV_FAX.
    EXPECT_EQ(machine_.Record().printUiArguments.size(), 2u);
}

TEST_F(PrintersLauncherTest, BackLeavesThePortUnchosen)
{
    WriteScript(Script(L"PORT\n", kPortThenAdd));
    LauncherRun run(dir_.path());
    HWND main = run.WaitForVisibleWindow(kLauncherWait);
    ASSERT_NE(main, nullptr);
    HWND dialog = WaitForPortDialog(main);
    ASSERT_NE(dialog, nullptr);
    // The condition is never true, so PressKey waits its full five seconds. That gives a wrongly
    // handled Esc time to close the dialog before the next line looks.
    PressKey(dialog, VK_ESCAPE, [] { return false; });  // Esc does nothing
    ASSERT_TRUE(IsWindow(dialog));
    HWND back = GetDlgItem(dialog, IDC_PORTSELECT_BACK);
    // The Tab order runs from Next to the list to Back. Waiting until the focus has left Next
    // matters, because the second PressKey reads the focus again and must find the list.
    EXPECT_TRUE(PressKey(dialog, VK_TAB, [&] { return Focused(dialog) != GetDlgItem(dialog, IDC_PORTSELECT_NEXT); }));
    EXPECT_TRUE(PressKey(dialog, VK_TAB, [&] { return Focused(dialog) == back; }));
    PressKey(dialog, VK_SPACE, [&] { return !IsWindow(dialog); });
    // REC_PORT writes PrnPort before PrnAnswer, so waiting for the answer makes the port value
    // ready to read.
    EXPECT_EQ(WaitForTestValue(L"PrnAnswer", kLauncherWait), L"1");
    EXPECT_EQ(ReadTestValue(L"PrnPort"), L"[]");
    EXPECT_TRUE(run.WaitForExit(kLauncherWait));
    // WENT_BACK ended the procedure before ADDPRINTER, so no set-up call was recorded.
    EXPECT_TRUE(machine_.Record().printUiArguments.empty());
}

// A device-node arrival as the system broadcasts it to the main window.
void SendArrival(HWND main)
{
    // The node number is the same for every arrival and does not point at a fake device. What gets
    // installed depends on the devices present when the message comes, so the fake device must
    // exist before this is called.
    DEV_BROADCAST_DEVNODE node = {sizeof node, DBT_DEVTYP_DEVNODE, 0, 1};
    DWORD_PTR result = 0;
    // Sent rather than posted, because the structure lives on this stack frame. The timeout keeps
    // a hung launcher from hanging the test; the caller's wait for PrnEvents then fails instead.
    SendMessageTimeoutW(main, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&node), SMTO_ABORTIFHUNG,
                        5000, &result);
}

// %EVENTS% gathers one letter per event: b at the start, d for a device, p for an installed
// printer. One foreign device and then the printer give b, bd, bdd, bddp. ON_DEVICE has no END, so
// the procedure keeps waiting after a device that is not the printer; ON_PRINTER ends it.
const wchar_t kDetect[] =
    L"[INSTALL_DETECTPRINTER_PROC]\nINITIALIZE=SET_MESSAGE_STEP\nSCREEN=%SRC%\\screen.ini\nBEGIN=ON_BEGIN\n"
    L"DETECTDEVICE_EVENT=ON_DEVICE\nDETECTPRINTER_EVENT=ON_PRINTER\n"
    L"[SET_MESSAGE_STEP]\nLET=SET_MESSAGE\n"
    L"[ON_BEGIN]\nLET=BEGIN_VARS\n[BEGIN_VARS]\n%PRINTERSECTION%=PRINTER_KV\n%EVENTS%=b\n"
    L"@SOFTWARE\\KelvorShellTests;PrnEvents@=b\n"
    L"[ON_DEVICE]\nLET=DEVICE_VARS\n[DEVICE_VARS]\n%EVENTS%=%EVENTS%d\n@SOFTWARE\\KelvorShellTests;PrnEvents@=%EVENTS%\n"
    L"[ON_PRINTER]\nLET=PRINTER_VARS\nEND=END\n[PRINTER_VARS]\n%EVENTS%=%EVENTS%p\n"
    L"@SOFTWARE\\KelvorShellTests;PrnEvents@=%EVENTS%\n@SOFTWARE\\KelvorShellTests;PrnQueue@=%FRENDLYNAME%\n"
    L"[PRINTER_KV]\nDETECT=MESSAGE\nDEVICE=DEV_PRN\n"
    L"[DEV_PRN]\nINF=%SRC%\\PRINTER.INF\nDEVICETYPE=PRINTER\n";

TEST_F(PrintersLauncherTest, DetectionSeesNoDeviceThenTheArrivingOne)
{
    printsetup::ScopedLocalPort port(kDevicePort);
    ASSERT_TRUE(port.ok());
    // The fixture's own cleanup runs only after the test's locals are gone, when the port no
    // longer exists. This one is declared after the port and so is destroyed first, removing the
    // queue while its port is still there.
    printertest::QueueCleanup beforeThePortGoes({L"Brivane KV-A"});
    machine_.SetWaitDivisor(1);  // five-second ticks: the arrival alone must install
    WriteScript(Script(L"INSTALL_DETECTPRINTER_PROC\n", kDetect));
    LauncherRun run(dir_.path());
    HWND main = run.WaitForVisibleWindow(kLauncherWait);
    ASSERT_NE(main, nullptr);
    // BEGIN_VARS also names the section to detect, so no arrival may be sent before the b shows
    // that it has run.
    ASSERT_EQ(WaitForTestValue(L"PrnEvents", kLauncherWait), L"b");
    // An arrival of something else: the event comes, nothing is installed.
    printsetup::ScopedFakeDevice other(GUID_DEVCLASS_IMAGE, kDeviceBase, {L"USB\\VID_0000&PID_0001"}, L"");
    SendArrival(main);
    ASSERT_TRUE(testsupport::WaitUntil([] { return ReadTestValue(L"PrnEvents") == L"bd"; }, kLauncherWait));
    EXPECT_FALSE(IsPrinterInstalled(L"Brivane KV-A"));
    // The printer: installed on its port and reported.
    printsetup::ScopedFakeDevice printer(GUID_DEVCLASS_PRINTER, kDeviceBase, {L"USBPRINT\\BrivaneKV-A1234"},
                                         kDevicePort);
    ASSERT_TRUE(printer.ok());
    SendArrival(main);
    // The second d belongs to this arrival and the p to the installation that follows it.
    // ON_PRINTER then ends the script, so the launcher exits without being closed.
    EXPECT_TRUE(testsupport::WaitUntil([] { return ReadTestValue(L"PrnEvents") == L"bddp"; }, kLauncherWait))
        << testing::PrintToString(ReadTestValue(L"PrnEvents"));
    EXPECT_EQ(ReadTestValue(L"PrnQueue"), L"Brivane KV-A");
    EXPECT_TRUE(run.WaitForExit(kLauncherWait));
    EXPECT_EQ(FindPrinterByDriverPort(kDevicePort, L"Brivane KV-A"), L"Brivane KV-A");
    EXPECT_EQ(CurrentDefaultPrinter(), L"Brivane KV-A");
}

// The connect screen's animation arms the main window for the next USB device-interface arrival:
// that arrival (its class logged) pauses the animation, sets the detection flags and reaches the
// detection as DETECTDEVICE_EVENT; the next one, unarmed, is only counted.
const wchar_t kAnimatedScreen[] = LR"([SCREEN]
CAPTION=Printers Test
BACKGROUND=BACK
PAIN=PANE
[BACK]
FILE=%BITMAP%\BG.BMP
FILLTYPE=STRETCH
[PANE]
AREA=0,0,789,199
CONTROL=ANIM
[ANIM]
CLASS=KELVOR_ANIMETION
AREA=10,10,69,69
FILE=%SRC%\anim\anim.ini
)";

// The variables start opposite to the expected result: flags 1 and 0, and x in %LPARAM%. Reading
// "01[x]" later therefore proves that both flags were changed and that the event left %LPARAM%
// alone. There is no END in this script, so the test must close the window itself.
const wchar_t kDetectOnAnimatedScreen[] =
    L"[LOG]\nFORMAT=1\nNOT_DELETE=1\n"
    L"[INSTALL_DETECTPRINTER_PROC]\nINITIALIZE=SET_MESSAGE_STEP\nSCREEN=%SRC%\\animated.ini\nBEGIN=ON_BEGIN\n"
    L"DETECTDEVICE_EVENT=ON_DEVICE\n"
    L"[SET_MESSAGE_STEP]\nLET=SET_MESSAGE\n"
    L"[ON_BEGIN]\nLET=BEGIN_VARS\n[BEGIN_VARS]\n%PRINTERSECTION%=PRINTER_KV\n%EVENTS%=b\n"
    L"%DETECTWARNINGFLAG%=1\n%DETECTDEVICEFLAG%=0\n%LPARAM%=x\n@SOFTWARE\\KelvorShellTests;PrnEvents@=b\n"
    L"[ON_DEVICE]\nLET=DEVICE_VARS\n[DEVICE_VARS]\n%EVENTS%=%EVENTS%d\n@SOFTWARE\\KelvorShellTests;PrnEvents@=%EVENTS%\n"
    L"@SOFTWARE\\KelvorShellTests;PrnPort@=%DETECTWARNINGFLAG%%DETECTDEVICEFLAG%[%LPARAM%]\n"
    L"[PRINTER_KV]\nDETECT=MESSAGE\nDEVICE=DEV_PRN\n"
    L"[DEV_PRN]\nINF=%SRC%\\PRINTER.INF\nDEVICETYPE=PRINTER\n";

std::wstring ReadLauncherLog()
{
    return testsupport::ReadUtf16(GetDebugLogPath());
}

TEST_F(PrintersLauncherTest, UsbInterfaceArrivalOnTheArmedScreenReachesTheDetection)
{
    ASSERT_TRUE(CreateDirectoryTree(dir_.file(L"anim")));
    // A single frame is enough for the animation. It is a copy of the background bitmap, so it
    // relies on SetUp having written the skins first.
    ASSERT_TRUE(CopyFileW(dir_.file(L"res\\bitmap\\BG.BMP").c_str(), dir_.file(L"anim\\f1.bmp").c_str(), FALSE));
    testsupport::WriteUtf16Ini(dir_.file(L"anim\\anim.ini"), L"[ANIMATION]\nFILE=FRAMES\nINTERVAL=200\n[FRAMES]\nf1.bmp\n");
    testsupport::WriteUtf16Ini(dir_.file(L"animated.ini"), kAnimatedScreen);
    WriteScript(Script(L"INSTALL_DETECTPRINTER_PROC\n", kDetectOnAnimatedScreen));
    LauncherRun run(dir_.path());
    HWND main = run.WaitForVisibleWindow(kLauncherWait);
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(WaitForTestValue(L"PrnEvents", kLauncherWait), L"b");
    DEV_BROADCAST_DEVICEINTERFACE_W arrival = {};
    arrival.dbcc_size = sizeof arrival;
    arrival.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    // The log is searched for this same identifier further down, written there with each of the
    // last eight bytes set off by a dash.
    arrival.dbcc_classguid = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
    // Two identical arrivals, both of which must be answered with 1. On the second pass the wait
    // for "bd" succeeds at once, since the value is already there, so it cannot show that no
    // further event came; the pause after the loop does that.
    for (int n = 0; n < 2; ++n) {
        DWORD_PTR answer = 0;
        ASSERT_TRUE(SendMessageTimeoutW(main, WM_DEVICECHANGE, DBT_DEVICEARRIVAL, reinterpret_cast<LPARAM>(&arrival),
                                        SMTO_ABORTIFHUNG, 5000, &answer));
        EXPECT_EQ(answer, 1u) << "arrival " << n + 1;
        EXPECT_TRUE(testsupport::WaitUntil([] { return ReadTestValue(L"PrnEvents") == L"bd"; }, kLauncherWait))
            << testing::PrintToString(ReadTestValue(L"PrnEvents"));
    }
    Sleep(500);  // ticks of the loop: the second, unarmed arrival posts nothing
    EXPECT_EQ(ReadTestValue(L"PrnEvents"), L"bd");
    EXPECT_EQ(ReadTestValue(L"PrnPort"), L"01[x]") << "flags set, the event without a value";
    SendMessageW(main, WM_CLOSE, 0, 0);
    EXPECT_TRUE(run.WaitForExit(kLauncherWait));
    const std::wstring log = ReadLauncherLog();
    // The checks below use the text already in memory, so the file can be removed first.
    DeleteFileW(GetDebugLogPath().c_str());
    EXPECT_NE(log.find(L"DBT_DEVTYP_DEVICEINTERFACE = 1"), std::wstring::npos);
    EXPECT_NE(log.find(L"DBT_DEVTYP_DEVICEINTERFACE = 2"), std::wstring::npos);
    EXPECT_NE(log.find(L"GUID:A5DCBF10-6530-11D2-90-1F-00-C0-4F-B9-51-ED"), std::wstring::npos);
    EXPECT_NE(log.find(L"SEND SCR_TO_VIEW_ANIMETION_CTRL = 0"), std::wstring::npos);
}

// Kelvor.exe as the user starts it, nothing replaced: on the x64 road the medium's RUNDLL64.EXE
// installs the queue and its Devrenew.exe updates the driver.
TEST_F(PrintersLauncherTest, X64RoadInTheLauncherProgram)
{
    printsetup::ScopedLocalPort port(kDevicePort);
    ASSERT_TRUE(port.ok());
    printertest::QueueCleanup beforeThePortGoes({L"Brivane KV-A"});
    // The printer is present before the launcher starts and no arrival is sent, so the detection
    // has to find it by itself.
    printsetup::ScopedFakeDevice printer(GUID_DEVCLASS_PRINTER, kDeviceBase, {L"USBPRINT\\BrivaneKV-A1234"},
                                         kDevicePort);
    ASSERT_TRUE(printer.ok());
    // The medium's programs are placed in this folder, and the logs compared at the end are read
    // from it too.
    const std::wstring data = dir_.file(L"RES\\QTS_LIB\\DATA");
    ASSERT_TRUE(CreateDirectoryTree(data));
    for (const wchar_t* program : {L"RUNDLL64.EXE", L"Devrenew.exe"})
        ASSERT_TRUE(CopyFileW(testsupport::JoinPath(testsupport::ProgramDir(), program).c_str(),
                              testsupport::JoinPath(data, program).c_str(), FALSE));
    WriteScript(Script(L"INSTALL_DETECTPRINTER_PROC\n", kDetect, L"x64"));
    testsupport::TestProcess launcher;
    // The folder is quoted so that a path with spaces stays one argument.
    ASSERT_TRUE(launcher.Start(testsupport::JoinPath(testsupport::ProgramDir(), L"Kelvor.exe"), L"\"" + dir_.path() + L"\""));
    EXPECT_TRUE(launcher.WaitForExit(kLauncherWait));
    EXPECT_EQ(ReadTestValue(L"PrnQueue"), L"Brivane KV-A");
    EXPECT_EQ(FindPrinterByDriverPort(kDevicePort, L"Brivane KV-A"), L"Brivane KV-A");
    EXPECT_EQ(CurrentDefaultPrinter(), L"Brivane KV-A");
    EXPECT_TRUE(machine_.Record().printUiArguments.empty()) << "another process: the test's table is not its";
    const std::string inf = printertest::Narrow(dir_.file(L"PRINTER.INF"));
    // The whole log is compared, so a second call or a changed argument fails the test. The line
    // carries the INF, the port and the model of the detected printer, and the result 0.
    EXPECT_EQ(testsupport::ReadBytes(data + L"\\RUNDLL64.log"),
              "/q /if /f \"" + inf + "\" /r \"USB902\" /m \"Brivane KV-A\" /u => 0\r\n");
    EXPECT_EQ(testsupport::ReadBytes(data + L"\\Devrenew.log"), "\"USBPRINT\\BrivaneKV-A1234\" \"" + inf + "\" => 0\r\n");
    // After the update the device itself bears the name of the queue.
    EXPECT_EQ(printsetup::FakeDeviceFriendlyName(printer.instanceId()), L"Brivane KV-A");
}

// Both steps report in %EXITCODE%, so REC_SEARCH has to store the first result before
// CABLELESSSETUP replaces it. The procedure has no screen and ends by itself.
const wchar_t kNetwork[] =
    L"[NET]\nINITIALIZE=RUN\n"
    L"[RUN]\nSEARCHPRINTER=SEARCH\nLET=REC_SEARCH\nCABLELESSSETUP=CABLELESS\nLET=REC_CABLELESS\nEND=END\n"
    L"[SEARCH]\nFILE=%SRC%\\ZKILSX.dll\nOPTION=-model XK\n"
    L"[CABLELESS]\nFILE=%SRC%\\ZKILSX.dll\n"
    L"[REC_SEARCH]\n@SOFTWARE\\KelvorShellTests;PrnPort@=%EXITCODE%\n"
    L"[REC_CABLELESS]\n@SOFTWARE\\KelvorShellTests;PrnExit@=%EXITCODE%\n";

TEST_F(PrintersLauncherTest, NetworkSearchAndCablelessSetUpReportInExitCode)
{
    CopyFileW(testsupport::JoinPath(testsupport::ProgramDir(), L"ZKILSX.dll").c_str(),
              dir_.file(L"ZKILSX.dll").c_str(), FALSE);
    // The results the library is to return, in order. The search gives 4 once; the cableless
    // set-up is called again after 20, 17 and 19 and stops at 6, the value left in %EXITCODE%.
    const char results[] = "search 4\ncableless 20 17 19 6\n";
    // The length leaves out the string's closing zero, so the file holds only the text.
    testsupport::WriteBytes(dir_.file(L"ZKILSX.results"), results, sizeof results - 1);
    WriteScript(Script(L"NET\n", kNetwork));
    LauncherRun run(dir_.path());
    EXPECT_TRUE(run.WaitForExit(kLauncherWait));
    EXPECT_EQ(ReadTestValue(L"PrnPort"), L"4");
    EXPECT_EQ(ReadTestValue(L"PrnExit"), L"6");
    // Four set-up calls in the log confirm the repetition, which PrnExit alone could not show.
    // Only the search line carries the option text, because the CABLELESS section has no OPTION.
    EXPECT_EQ(testsupport::ReadBytes(dir_.file(L"ZKILSX.log")),
              "SearchPrinter -model XK => 4\r\nCablelessSetup => 20\r\nCablelessSetup => 17\r\n"
              "CablelessSetup => 19\r\nCablelessSetup => 6\r\n");
}

}  // namespace
