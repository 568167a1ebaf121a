// The printer probe and the consent write end to end: a default printer of the prefix's spooler,
// the real Tessline with the simulated printer of its transport stand-in, and the QalvoDevice
// stand-in recording what is written. The program runs with the maker's libraries beside it, as
// shipped; in-process probes take Tessline from beside the test program and QalvoDevice from the
// system folder.
#include <gtest/gtest.h>

#include <string>

#include "agreement_sender.h"
#include "close_message.h"
#include "consent_app.h"
#include "consent_process.h"
#include "consent_store.h"
#include "device_standin.h"
#include "dialog_driver.h"
#include "https_test_server.h"
#include "library_holder.h"
#include "resource.h"
#include "test_printer.h"
#include "test_support.h"

using namespace consent;
using dialogtest::Checked;
using dialogtest::Click;
using dialogtest::WaitUntil;
using testsupport::InstallIntoSystemFolder;
using testsupport::JoinPath;
using testsupport::ProgramDir;
using testsupport::SystemDir;
using Items = std::vector<std::wstring>;

namespace {

constexpr wchar_t kMakerMonitor[] = L"Brivane XR Language Monitor";
constexpr wchar_t kPrinterName[] = L"Brivane XR-300 Series";
// GetExitCodeProcess hands exit codes out as DWORD, so a program that returns -1 is seen here as
// 0xFFFFFFFF.
constexpr DWORD kExitMinusOne = 0xFFFFFFFF;

// The transport stand-in, loaded from the folder where Tessline looks for it (beside the host
// program), so the test and Tessline share one simulated printer.
class SimulatedPrinter {
public:
    // The module is loaded by full path, so a library of the same name elsewhere on the search
    // path is not picked up. When the load fails the function pointers keep their null defaults
    // and ready() is false. The reset at the end drops settings that an earlier test may have left
    // in a module that stayed loaded.
    SimulatedPrinter() : module_(LoadLibraryW(JoinPath(ProgramDir(), L"QalvoNorrow.dll").c_str()))
    {
        if (!module_)
            return;
        Bind(reset_, "simReset");
        Bind(set_, "simSet");
        Bind(lastAddress_, "simLastAddress");
        if (reset_)
            reset_();
    }
    // Gives back only the reference taken in the constructor. Windows counts references per
    // module, so the library stays mapped while Tessline or another user still holds it.
    ~SimulatedPrinter()
    {
        if (module_)
            FreeLibrary(module_);
    }
    // Must be true before Reset, Set or LastAddress is called, as they go through the pointers
    // without a null check. The fixture asserts it in SetUp, so a test body does not run
    // otherwise.
    bool ready() const { return reset_ && set_ && lastAddress_; }
    void Reset() { reset_(); }
    bool Set(const wchar_t* key, const wchar_t* value) { return set_(key, value) == 1; }
    // Returns the connection type and puts the address into the parameter. The buffer is zeroed
    // first, so the address comes out empty if the library writes nothing; the size is passed in
    // characters, not bytes.
    int LastAddress(std::wstring& address)
    {
        wchar_t buffer[300] = {};
        const int type = lastAddress_(buffer, 300);
        address = buffer;
        return type;
    }

private:
    template <typename Fn>
    void Bind(Fn& fn, const char* name)
    {
        // The step through void* keeps compilers from warning about a cast between unrelated
        // function types. An export that is missing gives null, which ready() then reports.
        fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

    HMODULE module_;
    void(__cdecl* reset_)() = nullptr;
    int(__cdecl* set_)(const wchar_t*, const wchar_t*) = nullptr;
    int(__cdecl* lastAddress_)(wchar_t*, unsigned) = nullptr;
};

// The maker's libraries beside the program and nowhere else: Tessline, QalvoDevice and the
// program's own copy of the transport stand-in, whose simulated printer reads its settings from
// QalvoNorrowSim.ini beside it.
bool ShipLibraries(const ConsentProcess& program, const wchar_t* agreementType)
{
    // The source paths are relative to the test program's folder, the names are those in the
    // program's folder. QalvoDevice is kept in a subfolder on the source side, so the test program
    // does not find it beside itself and has to take it from the system folder.
    const struct {
        const wchar_t* from;
        const wchar_t* name;
    } libraries[] = {
        {L"Tessline.dll", L"Tessline.dll"},
        {L"qalvo_device\\QalvoDevice.dll", L"QalvoDevice.dll"},
        {L"QalvoNorrow.dll", L"QalvoNorrow.dll"},
    };
    for (const auto& library : libraries) {
        if (!CopyFileW(JoinPath(ProgramDir(), library.from).c_str(), JoinPath(program.folder(), library.name).c_str(),
                       FALSE))
            return false;
        const std::wstring inSystem = JoinPath(SystemDir(), library.name);
        // SetUp has put QalvoDevice into the system folder for the in-process tests. It is removed
        // again here so that a run of the program can only succeed with the copy beside it. A file
        // that was not there is fine; another error, such as a copy still in use, fails the
        // preparation.
        if (!DeleteFileW(inSystem.c_str()) && GetLastError() != ERROR_FILE_NOT_FOUND)
            return false;
    }
    // The program is another process with its own copy of the simulated printer, so Set on the
    // fixture's object does not reach it. The type has to travel through this file, which must be
    // written before the program starts.
    return WritePrivateProfileStringW(L"printer", L"agreement_type", agreementType,
                                      JoinPath(program.folder(), L"QalvoNorrowSim.ini").c_str()) != FALSE;
}

// Shared ground for the in-process probes and the program runs. The printer is installed before
// the transport module is loaded, and the two go in reverse order. The assertions stand in SetUp
// because a fatal failure there keeps the test body from running, which a constructor cannot do.
class PrinterEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(InstallIntoSystemFolder(JoinPath(ProgramDir(), L"qalvo_device\\QalvoDevice.dll")));
        ASSERT_TRUE(printer.ready());
        ASSERT_TRUE(simulated.ready());
    }

    // Runs one complete probe in this process: start, wait for the event, join the thread, and
    // only then read the result, so the type is not read while the probe still runs. The checks
    // are EXPECT because ASSERT needs a function that returns void.
    int ProbedType()
    {
        auto holder = std::make_shared<LibraryHolder>();
        AgreementSender sender(holder);
        EXPECT_TRUE(sender.Start());
        EXPECT_EQ(static_cast<DWORD>(WAIT_OBJECT_0), WaitForSingleObject(sender.event(), 10000));
        EXPECT_TRUE(sender.Join(10000));
        EXPECT_NE(nullptr, holder->tessline()) << "Tessline stays loaded in the probe's holder";
        return sender.agreementType();
    }

    // The USB port matters: it is the reason why the tests below expect connection type 5 in the
    // recorded addresses and writes.
    TestPrinter printer{kPrinterName, L"USB001", true, kMakerMonitor};
    SimulatedPrinter simulated;
};

}  // namespace

TEST_F(PrinterEndToEnd, ProbeReadsTheAgreementTypeThroughTessline)
{
    // A null fault means that no failure is injected; otherwise the text is the result that the
    // simulated GetCapability call is told to give.
    struct Row {
        const wchar_t* agreementType;
        const wchar_t* fault;
        int expected;
    };
    // The rows fix three rules: the type name is matched without regard to case (TYPEC counts as
    // typeC), a type other than B or C gives kAgreementNone, and a failed capability call gives
    // kAgreementNone even though the printer is set to typeB.
    const Row rows[] = {
        {L"typeB", nullptr, kAgreementTypeB}, {L"typeC", nullptr, kAgreementTypeC},
        {L"TYPEC", nullptr, kAgreementTypeC}, {L"typeA", nullptr, kAgreementNone},
        {L"<none>", nullptr, kAgreementNone}, {L"typeB", L"12", kAgreementNone},
    };
    for (const Row& row : rows) {
        // Starts each row from a clean simulator, so settings do not run over from one row into
        // the next.
        simulated.Reset();
        ASSERT_TRUE(simulated.Set(L"agreement_type", row.agreementType));
        if (row.fault) {
            ASSERT_TRUE(simulated.Set(L"fault.GetCapability", row.fault));
        }
        EXPECT_EQ(row.expected, ProbedType()) << row.agreementType << (row.fault ? L" with a fault" : L"");
    }
    // No reset lies between the last probe and this check. That probe is the one with the fault,
    // so the address is expected to be on record even when reading the capability fails.
    std::wstring address;
    EXPECT_EQ(5, simulated.LastAddress(address)) << "a USB port gives connection type 5";
    EXPECT_EQ(kPrinterName, address);
}

TEST_F(PrinterEndToEnd, LoadingQalvoDeviceKeepsTesslineInItsSlot)
{
    LibraryHolder holder;
    ASSERT_TRUE(holder.LoadTessline());
    // Kept to compare after the second load: loading QalvoDevice must neither replace nor move the
    // Tessline entry that callers may already be using.
    const TesslineApi* tessline = holder.tessline();
    ASSERT_TRUE(holder.LoadQalvoDevice());
    EXPECT_TRUE(holder.bound());
    EXPECT_EQ(tessline, holder.tessline());
    EXPECT_NE(nullptr, GetModuleHandleW(L"Tessline.dll"));
    // Module names are compared without regard to case, so the different spelling still finds
    // QalvoDevice.dll.
    EXPECT_NE(nullptr, GetModuleHandleW(L"qalvoDevice.dll"));
    holder.Release();
    // Null for both shows that the holder had the last reference. A load without its matching free
    // would leave a module mapped and fail here.
    EXPECT_EQ(nullptr, GetModuleHandleW(L"Tessline.dll"));
    EXPECT_EQ(nullptr, GetModuleHandleW(L"qalvoDevice.dll"));
}

TEST_F(PrinterEndToEnd, ProgramConfirmsTheTypeBPrinterAndWritesTheServiceAnswer)
{
    RealConsentStoreScope store;
    // Points the policy download at a local port meant to refuse connections, so the run does not
    // depend on an outside server.
    DownloadHostSetting refused(L"localhost:" + std::to_wstring(RefusingPort()));
    // Has to exist before the program starts: it sets an environment variable, and a child process
    // gets its copy of the environment when it is created.
    DeviceStandIn device;
    device.Accept(4, L"agree,disagree");
    device.Accept(32, L"0000:9999");
    ConsentProcess program;
    ASSERT_TRUE(ShipLibraries(program, L"typeB"));
    ASSERT_TRUE(program.Start(L""));
    HWND dialog = program.WaitForDialog(IDC_OK_BUTTON);
    ASSERT_NE(nullptr, dialog);
    Click(dialog, IDC_SELECT_ALL);
    // The click takes effect in another process. Waiting for the tick makes sure that OK is
    // pressed with the answers already set.
    ASSERT_TRUE(WaitUntil([&] { return Checked(dialog, IDC_SERVICE_CHECK); }));
    Click(dialog, IDC_OK_BUTTON);
    HWND confirmation = program.WaitForDialog(IDC_BEFORE_SEND_TEXT);
    ASSERT_NE(nullptr, confirmation);
    EXPECT_EQ(L"The consent settings will be written into the printer \"Brivane XR-300 Series\". "
              L"100% of the answers are sent.",
              dialogtest::Text(confirmation, IDC_BEFORE_SEND_TEXT));
    dialogtest::SaveScreenshot(confirmation, L"program_before_send_dialog");
    Click(confirmation, IDC_SUB_OK);
    EXPECT_EQ(kExitMinusOne, program.WaitExit());
    ASSERT_EQ(1, device.Count(L"Writes"));
    // Read as type|printer|retry|link|count: 5 for the USB connection, the printer's name, 3, 1,
    // and two items in the write, which are the service answer and the marker checked next.
    EXPECT_EQ(L"5|Brivane XR-300 Series|3|1|2", device.Write(1));
    EXPECT_EQ((Items{L"4|agree", L"32|3050"}), device.WrittenItems(1));
    EXPECT_EQ(1u, survey::ReadConsentDword(survey::kConsentService));
    EXPECT_EQ(1u, survey::ReadConsentDword(survey::kConsentAnalysis));
}

TEST_F(PrinterEndToEnd, ProgramWritesTheTypeCItemsTheDocumentVersionIncluded)
{
    RealConsentStoreScope store;
    HttpsTestServer server;
    ASSERT_TRUE(server.ready());
    // Version 8 is followed through the whole run: it is served here, accepted by the printer's
    // 1:10 for mask 256, written as 256|8 and stored as kConsentVersion.
    server.Serve(200,
                 "<version>8</version><privacy_policy_ww>https://p.example.com</privacy_policy_ww>"
                 "<privacy_policy_cn>https://p.example.cn</privacy_policy_cn>"
                 "<service_detail_ww>https://s.example.com</service_detail_ww>"
                 "<service_detail_cn>https://s.example.cn</service_detail_cn>"
                 "<analysis_detail_ww>https://a.example.com</analysis_detail_ww>"
                 "<analysis_detail_cn>https://a.example.cn</analysis_detail_cn>");
    DownloadHostSetting host(L"localhost:" + std::to_wstring(server.port()));
    DeviceStandIn device;
    device.Accept(64, L"agree,disagree");
    device.Accept(128, L"agree,disagree");
    device.Accept(256, L"1:10");
    device.Accept(32, L"1:20");
    ConsentProcess program;
    ASSERT_TRUE(ShipLibraries(program, L"typeC"));
    ASSERT_TRUE(program.Start(L""));
    HWND dialog = program.WaitForDialog(IDC_OK_BUTTON);
    ASSERT_NE(nullptr, dialog);
    Click(dialog, IDC_SERVICE_CHECK);
    // Only the service box is ticked, so the write below must carry agree for mask 64 and disagree
    // for mask 128.
    ASSERT_TRUE(WaitUntil([&] { return Checked(dialog, IDC_SERVICE_CHECK); }));
    Click(dialog, IDC_OK_BUTTON);
    HWND confirmation = program.WaitForDialog(IDC_BEFORE_SEND_TEXT);
    ASSERT_NE(nullptr, confirmation);
    Click(confirmation, IDC_SUB_OK);
    EXPECT_EQ(kExitMinusOne, program.WaitExit());
    ASSERT_EQ(1, device.Count(L"Writes"));
    // The marker was accepted last but is written first, as items go out in ascending mask order.
    // It is sent as 3050 although the accepted text is 1:20, so acceptance does not mean that 3050
    // lies inside that range.
    EXPECT_EQ((Items{L"32|3050", L"64|agree", L"128|disagree", L"256|8"}), device.WrittenItems(1));
    EXPECT_EQ(8u, survey::ReadConsentDword(survey::kConsentVersion));
}

TEST_F(PrinterEndToEnd, CloseMessageDuringTheConfirmationSkipsTheWriteButStoresTheAnswers)
{
    RealConsentStoreScope store;
    DownloadHostSetting refused(L"localhost:" + std::to_wstring(RefusingPort()));
    DeviceStandIn device;
    // The printer would take the answer, so the missing write below can only come from the close
    // message and not from a refusal.
    device.Accept(4, L"agree,disagree");
    ConsentProcess program;
    ASSERT_TRUE(ShipLibraries(program, L"typeB"));
    ASSERT_TRUE(program.Start(L""));
    HWND dialog = program.WaitForDialog(IDC_OK_BUTTON);
    ASSERT_NE(nullptr, dialog);
    Click(dialog, IDC_SELECT_ALL);
    ASSERT_TRUE(WaitUntil([&] { return Checked(dialog, IDC_SERVICE_CHECK); }));
    Click(dialog, IDC_OK_BUTTON);
    ASSERT_NE(nullptr, program.WaitForDialog(IDC_BEFORE_SEND_TEXT));
    // OK has already been pressed in the first dialog, which is why the answers are still stored.
    // Compare the program tests, where the same message before that point, or during the warning,
    // stores nothing.
    PostMessageW(HWND_BROADCAST, survey::RegisterCloseMessage(), 0, 0);
    EXPECT_EQ(kExitMinusOne, program.WaitExit());
    EXPECT_EQ(0, device.Count(L"Writes"));
    // The device must not even be asked for its capabilities, so the end comes before the write
    // path is entered.
    EXPECT_EQ(0, device.Count(L"Queries"));
    EXPECT_EQ(1u, survey::ReadConsentDword(survey::kConsentService));
}

// A probe held inside Tessline past the join limit at the end of the program: neither the end
// of InitInstance nor the application object's destruction (after wWinMain returns) unloads
// Tessline under it, and the probe returns into a loaded library.
TEST_F(PrinterEndToEnd, ProbeThatOutlivesItsJoinKeepsTesslineLoaded)
{
    RealConsentStoreScope store;
    DownloadHostSetting refused(L"localhost:" + std::to_wstring(RefusingPort()));
    constexpr DWORD kAnswerDelayMs = 3000;
    ASSERT_TRUE(simulated.Set(L"delay_ms", std::to_wstring(kAnswerDelayMs).c_str()));
    // If Tessline were loaded already, the wait in the driver below would succeed at once and
    // prove nothing about the probe.
    ASSERT_EQ(nullptr, GetModuleHandleW(L"Tessline.dll"));
    DWORD cancelled = 0;
    {
        // The inner block ends the application object's life before the check that follows it, so
        // the state after InitInstance and the state after destruction are tested apart.
        ZORVIKCONSENT app(200);
        const INT_PTR ran = dialogtest::RunModal([&] { return static_cast<INT_PTR>(app.InitInstance()); },
                                                 [&](DWORD thread) {
                                                     HWND dialog = dialogtest::WaitForDialog(thread, IDC_OK_BUTTON);
                                                     ASSERT_NE(nullptr, dialog);
                                                     ASSERT_TRUE(WaitUntil(
                                                         [] { return GetModuleHandleW(L"Tessline.dll") != nullptr; },
                                                         5000))
                                                         << "the probe is inside Tessline";
                                                     // Taken before the click, so the measured time
                                                     // covers the whole way from the cancel to the return
                                                     // of InitInstance.
                                                     cancelled = GetTickCount();
                                                     Click(dialog, IDCANCEL);
                                                 });
        EXPECT_EQ(TRUE, ran);
        // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFF00 to
        // 0x00000100 it gives 0x200, or 512 ms. A result of 3000 or more would mean that the end
        // had waited for the delayed answer.
        EXPECT_LT(GetTickCount() - cancelled, kAnswerDelayMs) << "the end did not wait for the probe";
        EXPECT_NE(nullptr, GetModuleHandleW(L"Tessline.dll")) << "unloaded under the running probe";
    }
    EXPECT_NE(nullptr, GetModuleHandleW(L"Tessline.dll")) << "unloaded with the application object";
    // The probe's answer arrives and it returns through Tessline: that must find the library.
    Sleep(kAnswerDelayMs + 500);
    // Reached 3.5 seconds later, when the 3-second answer has come in; an unloaded library would
    // have crashed the process during the sleep. Tessline is still loaded at this point, so a test
    // that expects it unloaded, as the slot test does, belongs before this one.
    EXPECT_NE(nullptr, GetModuleHandleW(L"Tessline.dll"));
}
