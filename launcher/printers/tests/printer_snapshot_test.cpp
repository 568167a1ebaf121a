/*
 * Checks the snapshot, lookup and default-printer functions against queues that really exist in
 * the spooler. The fixture writes an INF with two models, and each of its tests installs what it
 * needs through InstallPrinterQueue before asking the functions under test what they see. A queue
 * carries the name of its model, so the same text serves as model, queue and expected result. The
 * ordering test alone needs no spooler, because it only builds a set.
 */
#include "printer_snapshot.h"

#include <gtest/gtest.h>

#include "fake_device.h"
#include "print_setup.h"
#include "printer_fixture.h"

namespace {

using printertest::CurrentDefaultPrinter;

// Two queues of the test INF's models: "Brivane KV-A" on LPT2: and "Brivane KV-B" on FILE:.
class PrinterSnapshotTest : public testing::Test {
protected:
    void SetUp() override
    {
        inf_ = printertest::WriteInf(folder_, L"KV.INF",
                                     printertest::SimpleInf("\"Brivane KV-A\"=A.GPD,USBPRINT\\KVA\r\n"
                                                            "\"Brivane KV-B\"=B.GPD,USBPRINT\\KVB\r\n"));
    }

    void Install(const wchar_t* model, const wchar_t* port)
    {
        printsetup::PrinterSetupRequest request;
        request.install = true;
        request.inf = inf_;
        request.model = model;
        request.port = port;
        // A failed ASSERT leaves only Install, so the calling test still goes on to its own
        // checks.
        ASSERT_EQ(printsetup::InstallPrinterQueue(request), static_cast<DWORD>(ERROR_SUCCESS)) << model;
    }

    testsupport::TempDir folder_{L"kvsnap"};
    std::wstring inf_;
    // Declared before the keeper, so leftover queues are gone before the current default is noted;
    // at the end the default is put back first and the queues are deleted after it.
    printertest::QueueCleanup cleanup_{{L"Brivane KV-A", L"Brivane KV-B"}};
    printertest::DefaultPrinterKeeper keeper_;
};

TEST_F(PrinterSnapshotTest, DifferenceHoldsTheNewQueuesInCodeUnitOrder)
{
    PrinterSnapshot before = TakePrinterSnapshot();
    EXPECT_EQ(before.count(L"Brivane KV-A"), 0u);
    // Installed in reverse, so the order expected below cannot come from the order of
    // installation.
    Install(L"Brivane KV-B", L"FILE:");
    Install(L"Brivane KV-A", L"LPT2:");
    PrinterSnapshot after = TakePrinterSnapshot();
    // The call cuts its second argument down to the names the first one lacks and returns how many
    // remain, so other printers in the spooler drop out of after.
    EXPECT_EQ(DiffPrinterSnapshot(before, after), 2u);
    EXPECT_EQ(after, (PrinterSnapshot{L"Brivane KV-A", L"Brivane KV-B"}));
    EXPECT_EQ(*after.begin(), L"Brivane KV-A");

    PrinterSnapshot again = TakePrinterSnapshot();
    EXPECT_EQ(DiffPrinterSnapshot(TakePrinterSnapshot(), again), 0u);
    EXPECT_TRUE(again.empty());
}

TEST(PrinterSnapshotOrder, IsByCodeUnitsWithEqualNamesCollapsed)
{
    // By code unit B is 0x42, Z 0x5A, a 0x61, b 0x62 and \x00c4 comes last; the second B adds
    // nothing.
    PrinterSnapshot names{L"b", L"B", L"a", L"\x00c4", L"Z", L"B"};
    EXPECT_EQ(std::vector<std::wstring>(names.begin(), names.end()),
              (std::vector<std::wstring>{L"B", L"Z", L"a", L"b", L"\x00c4"}));
}

TEST_F(PrinterSnapshotTest, IsPrinterInstalledComparesWithoutRegardToCase)
{
    Install(L"Brivane KV-A", L"LPT2:");
    EXPECT_TRUE(IsPrinterInstalled(L"Brivane KV-A"));
    EXPECT_TRUE(IsPrinterInstalled(L"BRIVANE kv-a"));
    EXPECT_FALSE(IsPrinterInstalled(L"Brivane KV"));
    EXPECT_FALSE(IsPrinterInstalled(L""));
    EXPECT_FALSE(IsPrinterInstalled(std::wstring(260, L'x')));
}

TEST_F(PrinterSnapshotTest, SetDefaultPrinterByName)
{
    Install(L"Brivane KV-A", L"LPT2:");
    Install(L"Brivane KV-B", L"FILE:");
    SetDefaultPrinterByName(L"Brivane KV-B");
    EXPECT_EQ(CurrentDefaultPrinter(), L"Brivane KV-B");
    SetDefaultPrinterByName(L"Brivane KV-A");
    EXPECT_EQ(CurrentDefaultPrinter(), L"Brivane KV-A");
    SetDefaultPrinterByName(L"no such printer");  // silent
    EXPECT_EQ(CurrentDefaultPrinter(), L"Brivane KV-A");
}

TEST_F(PrinterSnapshotTest, FindPrinterByDriverAndPort)
{
    // Device ports have no colon ("USB001"); the device's port text is cut at its first colon.
    printsetup::ScopedLocalPort port(L"KVPORT7");
    ASSERT_TRUE(port.ok());
    // Destroyed before port, so the queue is gone while its port still exists; the fixture's own
    // cleanup would run only after the port had been removed.
    printertest::QueueCleanup beforeThePortGoes({L"Brivane KV-A"});
    Install(L"Brivane KV-A", L"KVPORT7");
    Install(L"Brivane KV-B", L"LPT2:");
    struct Case {
        const wchar_t* port;
        const wchar_t* model;
        const wchar_t* printer;
    };
    // Port and model must both fit the same queue, without regard to case and in full: KVPORT7
    // with the other queue's model finds nothing, nor does the shortened KVPORT.
    const Case cases[] = {
        {L"KVPORT7", L"Brivane KV-A", L"Brivane KV-A"},
        {L"kvport7", L"BRIVANE KV-A", L"Brivane KV-A"},
        {L"KVPORT7:anything", L"Brivane KV-A", L"Brivane KV-A"},
        {L"KVPORT7", L"Brivane KV-B", L""},
        {L"KVPORT", L"Brivane KV-A", L""},
        {L"LPT2:", L"Brivane KV-B", L""},  // "LPT2" is not the queue's "LPT2:"
        {L"", L"Brivane KV-A", L""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindPrinterByDriverPort(c.port, c.model), c.printer)
            << testing::PrintToString(std::wstring(c.port)) << " " << testing::PrintToString(std::wstring(c.model));
}

}  // namespace
