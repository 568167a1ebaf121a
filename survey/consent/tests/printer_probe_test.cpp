// The default-printer probe against real queues of the prefix's spooler. Only the status word,
// which Wine always reports as 0, comes through the spooler seam.
#include <gtest/gtest.h>

#include <windows.h>
#include <winspool.h>

#include "agree_dialog.h"
#include "agreement_sender.h"
#include "dialog_driver.h"
#include "resource.h"
#include "scratch_consent_key.h"
#include "library_holder.h"
#include "printer_probe.h"
#include "test_printer.h"

using namespace consent;

namespace {

constexpr wchar_t kMakerMonitor[] = L"Brivane XR Language Monitor";

// Does the real read, then adds the offline bit to whatever status came back. A size query without
// a buffer fails and passes through untouched; the level check matters because the cast fits only
// level 2 data.
BOOL WINAPI OfflinePrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    const BOOL ok = GetPrinterW(printer, level, buffer, size, needed);
    if (ok && buffer && level == 2)
        reinterpret_cast<PRINTER_INFO_2W*>(buffer)->Status |= PRINTER_STATUS_OFFLINE;
    return ok;
}

// A spooler that answers only when the test lets it (at most 20 s).
HANDLE g_spoolerAnswers = nullptr;
// The wait result is ignored, so the real read follows whether the event was set or the time ran
// out.
BOOL WINAPI HeldPrinter(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed)
{
    WaitForSingleObject(g_spoolerAnswers, 20000);
    return GetPrinterW(printer, level, buffer, size, needed);
}

// Replaces the spooler's printer read for the scope.
class SpoolerSeamScope {
public:
    explicit SpoolerSeamScope(decltype(SpoolerTable::getPrinter) replacement) { seam_->getPrinter = replacement; }

private:
    SpoolerSeam::Override seam_;
};

}  // namespace

TEST(DefaultPrinterProbe, ReadsNamePortAndLanguageMonitor)
{
    // port, bidi and monitor set up the queue; usb and languageMonitor are the expected probe
    // results.
    struct Row {
        const wchar_t* port;
        bool bidi;
        const wchar_t* monitor;
        bool usb;
        bool languageMonitor;
    };
    // USB001 and USB002: count as USB, while LPT1: and the four-digit USB0012 don't. The monitor
    // counts only with bidirectional support on, so the USB003 row expects false despite the
    // maker's name. "XR Language Monitor 2" is accepted, but "Other XR Language Monitor" is not.
    const Row rows[] = {
        {L"USB001", true, kMakerMonitor, true, true},
        {L"USB002:", true, L"XR Language Monitor 2", true, true},
        {L"LPT1:", true, kMakerMonitor, false, true},
        {L"USB003", false, kMakerMonitor, true, false},
        {L"USB004", true, L"Other XR Language Monitor", true, false},
        {L"USB005", true, nullptr, true, false},
        {L"USB0012", true, kMakerMonitor, false, true},
    };
    for (const Row& row : rows) {
        // Destroyed at the end of each round, which lets the next row reuse the queue name with
        // another port and driver.
        TestPrinter printer(L"Brivane Probe Printer", row.port, row.bidi, row.monitor);
        ASSERT_TRUE(printer.ready()) << row.port;
        DefaultPrinterFacts facts;
        ASSERT_TRUE(ProbeDefaultPrinter(facts)) << row.port;
        EXPECT_EQ(L"Brivane Probe Printer", facts.defaultName);
        EXPECT_EQ(L"Brivane Probe Printer", facts.printerName);
        EXPECT_EQ(row.usb, facts.usb) << row.port;
        EXPECT_EQ(row.languageMonitor, facts.languageMonitor) << row.port;
        EXPECT_EQ(0u, facts.status);
    }
}

TEST(DefaultPrinterProbe, OfflinePrinterIsNotQueried)
{
    TestPrinter printer(L"Brivane Offline Printer", L"USB001", true, kMakerMonitor);
    ASSERT_TRUE(printer.ready());
    // Installed only after the queue exists and destroyed before it, so just the probes in between
    // see the offline bit.
    SpoolerSeamScope offline(OfflinePrinter);
    DefaultPrinterFacts facts;
    ASSERT_TRUE(ProbeDefaultPrinter(facts));
    EXPECT_TRUE(facts.status & kPrinterStatusOffline);

    auto holder = std::make_shared<LibraryHolder>();
    AgreementSender sender(holder);
    ASSERT_TRUE(sender.Start());
    ASSERT_NE(nullptr, sender.event()) << "the event exists as soon as the probe starts";
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(sender.event(), 5000));
    EXPECT_EQ(kAgreementNone, sender.agreementType());
    EXPECT_EQ(L"Brivane Offline Printer", sender.defaultPrinterName());
    // Joining first means the sender's thread has finished, so the null check that follows can't
    // be too early.
    EXPECT_TRUE(sender.Join(5000));
    EXPECT_EQ(nullptr, holder->tessline()) << "no capability query for an offline printer";
}

// The queue is online and on a USB port, so the missing monitor is what must stop the query.
TEST(DefaultPrinterProbe, PrinterWithoutTheMakerMonitorIsNotQueried)
{
    TestPrinter printer(L"Brivane Plain Printer", L"USB001", true, nullptr);
    ASSERT_TRUE(printer.ready());
    auto holder = std::make_shared<LibraryHolder>();
    AgreementSender sender(holder);
    ASSERT_TRUE(sender.Start());
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(sender.event(), 5000));
    EXPECT_EQ(kAgreementNone, sender.agreementType());
    EXPECT_TRUE(sender.Join(5000));
    EXPECT_EQ(nullptr, holder->tessline());
}

// Holds the probe inside the spooler read while the driver clicks OK. The dialog must wait for its
// limit, then close with IDOK, skip the confirmation and still store the answers. Only afterwards
// is the probe released.
TEST(DefaultPrinterProbe, ProbeStillRunningAtOkIsSkippedAndTheAnswersAreStored)
{
    TestPrinter printer(L"Brivane Slow Printer", L"USB001", true, kMakerMonitor);
    ASSERT_TRUE(printer.ready());
    // Created before the replacement is installed, since HeldPrinter waits on it. It is
    // manual-reset, so one SetEvent releases every later read too.
    g_spoolerAnswers = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    SpoolerSeamScope held(HeldPrinter);
    ScratchConsentKey key;
    auto holder = std::make_shared<LibraryHolder>();
    AgreementSender sender(holder);
    ASSERT_TRUE(sender.Start());
    AgreeOptions options;
    // The options hold plain pointers, so the sender and the key are declared before the dialog
    // and outlive it.
    options.sender = &sender;
    options.store = &key.store();
    AgreeDialog dialog(options);
    DWORD okTicks = 0;
    const INT_PTR result = dialogtest::RunModal([&] { return dialog.DoModal(); }, [&](DWORD thread) {
        HWND window = dialogtest::WaitForDialog(thread, IDC_OK_BUTTON);
        // A failed assertion leaves only this lambda; RunModal then closes the dialog after its
        // grace period.
        ASSERT_NE(nullptr, window);
        const DWORD start = GetTickCount();
        dialogtest::Click(window, IDC_OK_BUTTON);
        EXPECT_TRUE(dialogtest::WaitGone(window, 10000));
        okTicks = GetTickCount() - start;
        EXPECT_EQ(nullptr, dialogtest::WaitForDialog(thread, IDC_BEFORE_SEND_TEXT, 10)) << "no confirmation";
    });
    EXPECT_EQ(IDOK, result);
    // GetTickCount advances in coarse steps, so the measured time can fall slightly below the real
    // wait; the 100 ms allow for that.
    EXPECT_GE(okTicks, kProbeWaitMs - 100) << "OK waited for the probe";
    // A zero timeout only polls the event, without waiting for the probe.
    EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(sender.event(), 0)) << "the probe was still running";
    EXPECT_TRUE(key.store().Exists(survey::kConsentService));
    SetEvent(g_spoolerAnswers);
    // The probe thread may still be using the event, so it must end before the handle is closed.
    EXPECT_TRUE(sender.Join(10000));
    CloseHandle(g_spoolerAnswers);
}
