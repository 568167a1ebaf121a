// ADDPRINTER, the printer-icon search and the driver update on the prefix's spooler and device
// tree; the set-up interface and the driver update go through the test printer machine.
#include "queue_install.h"

#include <windows.h>
#include <devguid.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "engine_protocol.h"
#include "fake_device.h"
#include "path_helpers.h"
#include "print_setup.h"
#include "printer_engine_fixture.h"
#include "printer_fixture.h"
#include "printer_snapshot.h"
#include "setup_api.h"
#include "variables.h"

namespace {

using enginetest::LogCapture;
using printertest::CurrentDefaultPrinter;
using printertest::kStepWait;
using printertest::Narrow;

constexpr wchar_t kPrinterModel[] = L"Brivane KV-A";
constexpr wchar_t kFaxModel[] = L"Brivane KV-A FAX";

// The first model also lists BRIVANE_XRLINK\KVA after its USBPRINT id; the update tests below
// expect calls for the USBPRINT ids only.
std::string PrinterInf()
{
    return printertest::SimpleInf("\"Brivane KV-A\"=A.GPD,USBPRINT\\BrivaneKV-A1234,BRIVANE_XRLINK\\KVA\r\n"
                                  "\"Brivane KV-B\"=B.GPD,USBPRINT\\BrivaneKV-B5678\r\n");
}

std::string FaxInf()
{
    return printertest::SimpleInf("\"Brivane KV-A FAX\"=F.GPD,USBPRINT\\BrivaneKV-AFAX\r\n");
}

// One procedure whose INITIALIZE runs the given section, then the end of the run.
std::wstring Script(const std::wstring& sections)
{
    // The caller's text begins inside [RUN], so its commands must come first and any sections of
    // its own after them.
    return L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nP1\n[P1]\nINITIALIZE=RUN\n[RUN]\n" + sections;
}

class AddPrinterTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Both files go into the run's folder, which the scripts reach as %DIR%; the recorded
        // arguments can therefore be compared with these full paths.
        printerInf_ = printertest::WriteInf(run_.dir(), L"PRINTER.INF", PrinterInf());
        faxInf_ = printertest::WriteInf(run_.dir(), L"FAX.INF", FaxInf());
    }

    // The callback receives the engine so that a test can set the variables its script expands. A
    // timeout fails the test but returns only from this helper.
    void RunScript(const std::wstring& sections, std::function<void(CScriptEngine&)> before = {})
    {
        run_.Start(Script(sections), std::move(before));
        ASSERT_TRUE(run_.WaitForEnd(kStepWait));
    }

    // Members are destroyed from the last to the first: the script run ends before the test
    // machine goes, then the default printer is put back, and the queues are deleted last.
    printertest::QueueCleanup cleanup_{{kPrinterModel, kFaxModel, L"Alpha", L"Zeta", L"Brivane KV-B"}};
    printertest::DefaultPrinterKeeper keeper_;
    printertest::TestPrinterMachine machine_;
    printertest::ScriptRun run_;
    std::wstring printerInf_, faxInf_;
};

// The fax model and the port are variables, so each test chooses them without another script.
// DEVICE names the device sections, which are worked through in this order.
const wchar_t kAddBoth[] =
    L"ADDPRINTER=ADD\nEND=END\n"
    L"[ADD]\nPRINTERNAME=Brivane KV-A\nFAXNAME=%FAXMODEL%\nPORTNAME=%PORTSELECT%\nDEVICE=DEV_PRN,DEV_FAX\n"
    L"[DEV_PRN]\nINF=%DIR%\\PRINTER.INF\nDEVICETYPE=PRINTER\n"
    L"[DEV_FAX]\nINF=%DIR%\\FAX.INF\nDEVICETYPE=FAX\n";

TEST_F(AddPrinterTest, InstallsThePrintAndFaxQueuesAndMakesThePrinterTheDefault)
{
    RunScript(kAddBoth, [](CScriptEngine& engine) {
        engine.Variables().SetString(L"FAXMODEL", kFaxModel);
        engine.Variables().SetString(L"PORTSELECT", L"LPT2:");
    });
    EXPECT_TRUE(IsPrinterInstalled(kPrinterModel));
    EXPECT_TRUE(IsPrinterInstalled(kFaxModel));
    EXPECT_EQ(FindPrinterByDriverPort(L"LPT2", kPrinterModel), L"");  // the port keeps its colon
    EXPECT_EQ(run_.Var(L"FRENDLYNAME"), kPrinterModel);
    EXPECT_EQ(run_.Var(L"FAXFRIENDLYNAME"), kFaxModel);
    // The fax queue is installed last, yet the default is the printer's queue.
    EXPECT_EQ(CurrentDefaultPrinter(), kPrinterModel);
    const auto arguments = machine_.Record().printUiArguments;
    ASSERT_EQ(arguments.size(), 2u);
    // One call for each device section in DEVICE order, with %PORTSELECT% and %FAXMODEL% already
    // expanded and each value in quotes of its own.
    EXPECT_EQ(arguments[0], L"/q /if /f \"" + printerInf_ + L"\" /r \"LPT2:\" /m \"Brivane KV-A\" /u");
    EXPECT_EQ(arguments[1], L"/q /if /f \"" + faxInf_ + L"\" /r \"LPT2:\" /m \"Brivane KV-A FAX\" /u");
    // Each installation is framed by the wait dialog.
    std::vector<UINT> frames;
    // Other window messages are left out, so only the order of the opening and closing messages
    // counts: each wait dialog must close before the next one opens.
    for (const auto& message : run_.window().Messages())
        if (message.message == WM_SCRIPT_WAITDLG || message.message == WM_SCRIPT_CLOSEWAITDLG)
            frames.push_back(message.message);
    EXPECT_EQ(frames, (std::vector<UINT>{WM_SCRIPT_WAITDLG, WM_SCRIPT_CLOSEWAITDLG, WM_SCRIPT_WAITDLG,
                                         WM_SCRIPT_CLOSEWAITDLG}));
}

TEST_F(AddPrinterTest, FaxNameBrivaneWithABlankMeansNoFaxQueue)
{
    RunScript(kAddBoth, [](CScriptEngine& engine) {
        // The blank at the end belongs to the value. DEV_FAX is still listed in DEVICE, but only
        // the printer's call is made and FAXFRIENDLYNAME stays empty.
        engine.Variables().SetString(L"FAXMODEL", L"Brivane ");
        engine.Variables().SetString(L"PORTSELECT", L"FILE:");
    });
    EXPECT_TRUE(IsPrinterInstalled(kPrinterModel));
    EXPECT_EQ(machine_.Record().printUiArguments.size(), 1u);
    EXPECT_EQ(run_.Var(L"FAXFRIENDLYNAME"), L"");
}

TEST_F(AddPrinterTest, SkipsDeviceSectionsWithoutInfOrWithAnotherType)
{
    // NO_INF has no INF, SCANNER has a type that is neither PRINTER nor FAX, and LOWER shows that
    // the type is compared with regard to case. None of them ends the list: DEV_FAX after them is
    // still installed and accounts for the single call. FRENDLYNAME stays empty because no PRINTER
    // section went through.
    RunScript(L"ADDPRINTER=ADD\nEND=END\n"
              L"[ADD]\nPRINTERNAME=Brivane KV-A\nFAXNAME=Brivane KV-A FAX\nPORTNAME=FILE:\n"
              L"DEVICE=NO_INF,SCANNER,LOWER,DEV_FAX\n"
              L"[NO_INF]\nDEVICETYPE=PRINTER\n"
              L"[SCANNER]\nINF=%DIR%\\PRINTER.INF\nDEVICETYPE=SCANNER\n"
              L"[LOWER]\nINF=%DIR%\\PRINTER.INF\nDEVICETYPE=printer\n"
              L"[DEV_FAX]\nINF=%DIR%\\FAX.INF\nDEVICETYPE=FAX\n");
    EXPECT_FALSE(IsPrinterInstalled(kPrinterModel));
    EXPECT_TRUE(IsPrinterInstalled(kFaxModel));
    EXPECT_EQ(machine_.Record().printUiArguments.size(), 1u);
    EXPECT_EQ(run_.Var(L"FRENDLYNAME"), L"");
}

TEST_F(AddPrinterTest, ReportsTheFirstOfTwoNewQueuesByCodeUnits)
{
    // Zeta is listed first, but A (0x41) sorts before Z (0x5A), so Alpha is both reported and made
    // the default.
    machine_.SetExtraQueues({L"Zeta", L"Alpha"});
    RunScript(L"ADDPRINTER=ADD\nEND=END\n[ADD]\nPRINTERNAME=Brivane KV-A\nFAXNAME=Brivane \nPORTNAME=FILE:\n"
              L"DEVICE=DEV_PRN\n[DEV_PRN]\nINF=%DIR%\\PRINTER.INF\nDEVICETYPE=PRINTER\n");
    EXPECT_EQ(run_.Var(L"FRENDLYNAME"), L"Alpha");
    EXPECT_EQ(CurrentDefaultPrinter(), L"Alpha");
}

TEST_F(AddPrinterTest, NothingAddedLeavesVariablesAndDefaultAlone)
{
    struct Case {
        const char* name;
        const wchar_t* model;
        PrintUiCall printUi;
    };
    // The INF offers only KV-A and KV-B, so KV-Z reaches the set-up entry and yields no queue; the
    // other two rows ask for a valid model but have nothing to call.
    const Case cases[] = {
        {"model not in the INF", L"Brivane KV-Z", PrintUiCall::Called},
        {"set-up library missing", L"Brivane KV-A", PrintUiCall::LibraryMissing},
        {"set-up entry missing", L"Brivane KV-A", PrintUiCall::EntryMissing},
    };
    for (const Case& c : cases) {
        // A machine and a run for each case, so that the count of calls and the variables start
        // afresh.
        printertest::TestPrinterMachine machine;
        machine.SetPrintUi(c.printUi);
        printertest::ScriptRun run;
        printertest::WriteInf(run.dir(), L"PRINTER.INF", PrinterInf());
        const std::wstring before = CurrentDefaultPrinter();
        // FRENDLYNAME is set beforehand, which tells a variable left alone from one that was
        // overwritten with an empty text.
        run.Start(Script(std::wstring(L"ADDPRINTER=ADD\nEND=END\n[ADD]\nPRINTERNAME=") + c.model +
                         L"\nPORTNAME=FILE:\nDEVICE=DEV_PRN\n[DEV_PRN]\nINF=%DIR%\\PRINTER.INF\nDEVICETYPE=PRINTER\n"),
                  [](CScriptEngine& engine) { engine.Variables().SetString(L"FRENDLYNAME", L"earlier"); });
        ASSERT_TRUE(run.WaitForEnd(kStepWait)) << c.name;
        EXPECT_EQ(run.Var(L"FRENDLYNAME"), L"earlier") << c.name;
        EXPECT_EQ(CurrentDefaultPrinter(), before) << c.name;
        // The attempt is recorded once even where the library or its entry is missing.
        EXPECT_EQ(machine.Record().printUiArguments.size(), 1u) << c.name;
    }
}

// Without its entry the set-up library installs nothing, but the printers before and after are
// still compared: a queue that another program added meanwhile is reported. Without the library
// nothing is compared.
TEST_F(AddPrinterTest, QueueAddedMeanwhileCountsUnlessTheLibraryIsMissing)
{
    struct Case {
        const char* name;
        PrintUiCall printUi;
        const wchar_t* reported;
    };
    const Case cases[] = {
        {"entry missing", PrintUiCall::EntryMissing, L"Alpha"},
        {"library missing", PrintUiCall::LibraryMissing, L"earlier"},
    };
    for (const Case& c : cases) {
        // Deletes Alpha around each case; without it the queue from the first case would still be
        // there in the second, and finding it would prove nothing.
        printertest::QueueCleanup alpha({L"Alpha"});
        printertest::TestPrinterMachine machine;
        // The second argument names the queue that turns up although the set-up call installs
        // nothing.
        machine.SetPrintUi(c.printUi, {L"Alpha"});
        printertest::ScriptRun run;
        printertest::WriteInf(run.dir(), L"PRINTER.INF", PrinterInf());
        run.Start(Script(L"ADDPRINTER=ADD\nEND=END\n[ADD]\nPRINTERNAME=Brivane KV-A\nPORTNAME=FILE:\nDEVICE=DEV_PRN\n"
                         L"[DEV_PRN]\nINF=%DIR%\\PRINTER.INF\nDEVICETYPE=PRINTER\n"),
                  [](CScriptEngine& engine) { engine.Variables().SetString(L"FRENDLYNAME", L"earlier"); });
        ASSERT_TRUE(run.WaitForEnd(kStepWait)) << c.name;
        // Alpha exists in both cases, so the differing FRENDLYNAME can only come from whether the
        // printers were compared.
        EXPECT_TRUE(IsPrinterInstalled(L"Alpha")) << c.name;
        EXPECT_FALSE(IsPrinterInstalled(kPrinterModel)) << c.name;
        EXPECT_EQ(run.Var(L"FRENDLYNAME"), c.reported) << c.name;
    }
}

TEST_F(AddPrinterTest, RefusesAModelThatCouldLeaveItsQuotes)
{
    LogCapture log;
    RunScript(L"ADDPRINTER=ADD\nEND=END\n[ADD]\nPRINTERNAME=%MODEL%\nPORTNAME=FILE:\nDEVICE=DEV_PRN\n"
              L"[DEV_PRN]\nINF=%DIR%\\PRINTER.INF\nDEVICETYPE=PRINTER\n",
              [](CScriptEngine& engine) {
                  // Put between the quotes of /m, this value would read /m "Brivane KV-A" /b
                  // "Zeta" /u, turning part of the model name into a switch with its own argument.
                  engine.Variables().SetString(L"MODEL", L"Brivane KV-A\" /b \"Zeta");
              });
    EXPECT_TRUE(machine_.Record().printUiArguments.empty());
    EXPECT_FALSE(IsPrinterInstalled(L"Zeta"));
    EXPECT_TRUE(log.Contains(L"InstallPrinterDriver refused"));
    // The refusal comes before the installation is framed, so no wait dialog was opened that would
    // need closing.
    EXPECT_EQ(run_.window().Count(WM_SCRIPT_WAITDLG), 0u);
}

// The x64 road: the medium's RUNDLL64.EXE instead of the set-up interface.
TEST_F(AddPrinterTest, X64RoadRunsTheMediumsProgram)
{
    // The program is looked for in this folder below %SRC%, so the test builds the same tree in
    // the run's folder and copies the test program there.
    const std::wstring data = run_.dir().file(L"RES\\QTS_LIB\\DATA");
    ASSERT_TRUE(CreateDirectoryTree(data));
    CopyFileW(testsupport::JoinPath(testsupport::ProgramDir(), L"RUNDLL64.EXE").c_str(),
              (data + L"\\RUNDLL64.EXE").c_str(), FALSE);
    LogCapture log;
    // The INF is named through %SRC% here; SRC is set to the run's folder, so it still expands to
    // printerInf_.
    RunScript(L"ADDPRINTER=ADD\nEND=END\n[ADD]\nPRINTERNAME=Brivane KV-A\nPORTNAME=LPT3:\nDEVICE=DEV_PRN\n"
              L"[DEV_PRN]\nINF=%SRC%\\PRINTER.INF\nDEVICETYPE=PRINTER\n",
              [this](CScriptEngine& engine) {
                  engine.Variables().SetString(L"ARCHITECTURE", L"x64");
                  engine.Variables().SetString(L"SRC", run_.dir().path());
              });
    // No call through the set-up interface is recorded, yet the queue exists, so it was the copied
    // program that installed it.
    EXPECT_TRUE(machine_.Record().printUiArguments.empty());
    EXPECT_TRUE(IsPrinterInstalled(kPrinterModel));
    EXPECT_EQ(run_.Var(L"FRENDLYNAME"), kPrinterModel);
    // The command line is the quoted program followed by the same arguments that the set-up
    // interface would get.
    EXPECT_TRUE(log.Contains(L"\"" + data + L"\\RUNDLL64.EXE\" /q /if /f \"" + printerInf_ +
                             L"\" /r \"LPT3:\" /m \"Brivane KV-A\" /u"));
}

TEST_F(AddPrinterTest, SearchPrnIconLooksForThePrintersDriverExactly)
{
    printsetup::PrinterSetupRequest request;
    request.install = true;
    request.inf = printerInf_;
    request.model = kPrinterModel;
    request.port = L"FILE:";
    // Installed directly, because the script under test only searches.
    ASSERT_EQ(printsetup::InstallPrinterQueue(request), 0u);
    struct Case {
        const wchar_t* name;
        const wchar_t* found;
    };
    // The driver name must match in full and in case: BRIVANE KV-A is not found here, although
    // IsPrinterInstalled accepts such a spelling.
    const Case cases[] = {{L"Brivane KV-A", L"TRUE"}, {L"BRIVANE KV-A", L"FALSE"}, {L"Brivane KV", L"FALSE"}};
    for (const Case& c : cases) {
        printertest::ScriptRun run;
        // The name to look for comes from the PRINTERNAME variable. Each case has its own run, so
        // a DRVFOUND from the case before cannot be mistaken for its result.
        run.Start(Script(L"SEARCH_PRNICON=ANY\nEND=END\n"),
                  [&](CScriptEngine& engine) { engine.Variables().SetString(L"PRINTERNAME", c.name); });
        ASSERT_TRUE(run.WaitForEnd(kStepWait));
        EXPECT_EQ(run.Var(L"DRVFOUND"), c.found) << testing::PrintToString(std::wstring(c.name));
    }
}

// The driver update for the INFs that INFFILES names, run as the detection loop runs it.
class DriverUpdateTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Removes devices that an interrupted run may have left under this name; otherwise the x64
        // test could find a device it did not create.
        printsetup::RemoveFakeDevices(L"KVUPDATETEST");
        // The set-up API is bound before any update and released in TearDown, so each test has its
        // own pair of calls.
        ASSERT_NE(BindSetupApi(), nullptr);
        printerInf_ = printertest::WriteInf(folder_, L"PRINTER.INF", PrinterInf());
        faxInf_ = printertest::WriteInf(folder_, L"FAX.INF", FaxInf());
        // The x64 road looks for Devrenew.exe below this folder.
        engine_.Variables().SetString(L"SRC", folder_.path());
    }
    void TearDown() override
    {
        ReleaseSetupApi();
        printsetup::RemoveFakeDevices(L"KVUPDATETEST");
    }

    testsupport::TempDir folder_{L"kvupd"};
    std::wstring printerInf_, faxInf_;
    printertest::TestPrinterMachine machine_;
    CScriptEngine engine_;
};

using IdAndInf = std::pair<std::wstring, std::wstring>;

TEST_F(DriverUpdateTest, X86RoadUpdatesEveryIdOfEveryInfInOrder)
{
    engine_.Variables().SetString(L"ARCHITECTURE", L"x86");
    // INFFILES is a list separated by | whose parts may hold wildcards. PRINT*.INF finds
    // PRINTER.INF, NONE*.INF finds nothing and is passed over, and FAX.INF is still reached.
    engine_.Variables().SetString(L"INFFILES", folder_.file(L"PRINT*.INF") + L"|" + folder_.file(L"NONE*.INF") + L"|" +
                                                   folder_.file(L"FAX.INF"));
    UpdatePnpDriver(engine_);
    const auto updates = machine_.Record().driverUpdates;
    // The order is that of the list and, within one INF, that of its model lines.
    const std::vector<IdAndInf> expected = {
        {L"USBPRINT\\BrivaneKV-A1234", printerInf_},
        {L"USBPRINT\\BrivaneKV-B5678", printerInf_},
        {L"USBPRINT\\BrivaneKV-AFAX", faxInf_},
    };
    EXPECT_EQ(updates, expected);
}

TEST_F(DriverUpdateTest, X64RoadRunsDevrenewForEachId)
{
    // Only the KV-B id has a device, so the two ids of the INF end differently.
    printsetup::ScopedFakeDevice device(GUID_DEVCLASS_PRINTER, L"KVUPDATETEST", {L"USBPRINT\\BrivaneKV-B5678"},
                                        L"USB007");
    ASSERT_TRUE(device.ok());
    const std::wstring data = folder_.file(L"RES\\QTS_LIB\\DATA");
    ASSERT_TRUE(CreateDirectoryTree(data));
    CopyFileW(testsupport::JoinPath(testsupport::ProgramDir(), L"Devrenew.exe").c_str(),
              (data + L"\\Devrenew.exe").c_str(), FALSE);
    engine_.Variables().SetString(L"ARCHITECTURE", L"x64");
    engine_.Variables().SetString(L"INFFILES", printerInf_);
    UpdatePnpDriver(engine_);
    EXPECT_TRUE(machine_.Record().driverUpdates.empty());
    // The fake device takes the model's name once its driver is updated, which shows that the
    // second call had an effect.
    EXPECT_EQ(printsetup::FakeDeviceFriendlyName(device.instanceId()), L"Brivane KV-B");
    const std::string calls = testsupport::ReadBytes(data + L"\\Devrenew.log");
    // The copied program logs each call beside itself with its result after the arrow. The first
    // id has no device and gives ERROR_NO_SUCH_DEVINST, and the loop still goes on to the second.
    EXPECT_EQ(calls, "\"USBPRINT\\BrivaneKV-A1234\" \"" + Narrow(printerInf_) + "\" => " + std::to_string(ERROR_NO_SUCH_DEVINST) + "\r\n" +
                         "\"USBPRINT\\BrivaneKV-B5678\" \"" + Narrow(printerInf_) + "\" => 0\r\n");
}

TEST_F(DriverUpdateTest, WhatStopsTheUpdate)
{
    struct Case {
        const char* name;
        const wchar_t* architecture;
        std::wstring infFiles;
        const wchar_t* logLine;  // null: no line expected
        size_t updates;
    };
    // With the INF path, the separator and the filler, the long list has 1023 characters and is
    // refused, while the one that fits has 1022. The filler matches no file, so the two updates
    // are those of PRINTER.INF. The x64 row fails because nothing copied Devrenew.exe into the
    // folder.
    const Case cases[] = {
        {"x64 without Devrenew.exe", L"x64", printerInf_, L"Devrenew.exe doesn't exist.", 0},
        {"no INFFILES", L"x86", L"", nullptr, 0},
        {"other architecture", L"arm64", printerInf_, nullptr, 0},
        // Its log line is longer than a debug-log line may be, so only the missing updates show.
        {"INFFILES too long", L"x86", printerInf_ + L"|" + std::wstring(1022 - printerInf_.size(), L'a'), nullptr, 0},
        {"INFFILES just fits", L"x86", printerInf_ + L"|" + std::wstring(1022 - printerInf_.size() - 1, L'a'), nullptr,
         2},
    };
    for (const Case& c : cases) {
        // The record of this machine counts the updates of the current case only.
        printertest::TestPrinterMachine machine;
        LogCapture log;
        engine_.Variables().SetString(L"ARCHITECTURE", c.architecture);
        engine_.Variables().SetString(L"INFFILES", c.infFiles);
        UpdatePnpDriver(engine_);
        EXPECT_EQ(machine.Record().driverUpdates.size(), c.updates) << c.name;
        if (c.logLine) {
            EXPECT_TRUE(log.Contains(c.logLine)) << c.name;
        }
    }
}

}  // namespace
