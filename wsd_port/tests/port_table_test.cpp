/*
 * Calls the port functions that InitVELPORT puts in a table against a fake printer, then checks
 * what the printer was asked, in which order, and what is left over. Two plain tests cover the
 * table itself. The fixture tests set failures or silence on printer, open a port, call table
 * entries with the returned handle and compare the log and the recorded values. Settings that
 * affect opening have to be in place before Open, because it runs the whole sequence up to sending
 * the document. A port that was opened is closed before ExpectAllReleased is called.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "port_fixture.h"

namespace {

// Compared for equality with the whole log, so an extra, missing or swapped request fails the
// test. ServiceByType is absent because it is asked for when ServiceById fails.
const std::vector<std::wstring> OpenSequence = {
    L"RegisterSchema",
    L"CreateDeviceProxy",
    L"ServiceById",
    L"Subscribe JobStatusEvent",
    L"GetPrinterElements wprt:DefaultPrintTicket",
    L"CreatePrintJob",
    L"CreateAttachment",
    L"SendDocument",
};

TEST(InitVelport, RefusesNullAndTablesBelowFortyBytes)
{
    // One byte below the limit of 40, so an off-by-one in the size check shows here.
    BYTE table[39];
    memset(table, 0xCC, sizeof(table));
    EXPECT_FALSE(InitVELPORT(table, sizeof(table)));
    for (BYTE b : table)
        ASSERT_EQ(0xCC, b) << "nothing may be written into a too small table";
    // The size is acceptable here, which leaves the null pointer as the reason for the refusal.
    EXPECT_FALSE(InitVELPORT(nullptr, 40));
}

TEST(InitVelport, ZeroesTheWholeTableAndFillsTheFirstFortyBytes)
{
    // Eight bytes longer than the forty that get filled. The 0xCC pattern makes any byte that was
    // not zeroed stand out in the loop at the end.
    BYTE raw[48];
    memset(raw, 0xCC, sizeof(raw));
    ASSERT_TRUE(InitVELPORT(raw, sizeof(raw)));
    PortFunctionTable table;
    // Copied out because a BYTE array need not be aligned for the structure.
    memcpy(&table, raw, sizeof(table));
    EXPECT_EQ(0x100u, table.version);
    EXPECT_NE(nullptr, table.OpenByPrinterName);
    EXPECT_NE(nullptr, table.ClosePortHandle);
    EXPECT_NE(nullptr, table.QueryDeviceId);
    EXPECT_NE(nullptr, table.CancelPortJob);
    EXPECT_NE(nullptr, table.WritePortData);
    EXPECT_NE(nullptr, table.ReadPortData);
    EXPECT_NE(nullptr, table.OpenByPortName);
    EXPECT_EQ(0u, table.reserved[0]);
    EXPECT_EQ(0u, table.reserved[1]);
    for (size_t i = 40; i < sizeof(raw); ++i)
        EXPECT_EQ(0, raw[i]) << "byte " << i;
}

TEST_F(PortTableTest, OpenStartsTheJobInOrderAndCloseEndsIt)
{
    HANDLE port = Open();
    ASSERT_NE(nullptr, port);
    EXPECT_EQ(L"WSD-7c1e5a90-0001", printer.portAsked);
    EXPECT_EQ(printer.deviceAddress, printer.deviceAddressGiven);
    EXPECT_EQ(0u, printer.localAddressGiven.find(L"urn:uuid:"));
    // "urn:uuid:" has 9 characters and a UUID in text form has 36, which gives 45.
    EXPECT_EQ(45u, printer.localAddressGiven.size());
    EXPECT_TRUE(printer.contextGiven);
    EXPECT_EQ(OpenSequence, printer.log);
    EXPECT_EQ(L"PrintTicket", printer.ticketRoot) << "the job is created with the printer's default ticket";
    EXPECT_EQ(42, printer.sendJobId);
    EXPECT_EQ(1, printer.sendDocumentId);
    EXPECT_EQ(L"None", printer.sendCompression);
    EXPECT_EQ(L"unknown", printer.sendFormat);
    EXPECT_EQ(L"Test_File", printer.sendName);
    EXPECT_TRUE(printer.sendLast);
    EXPECT_TRUE(printer.sendHadAttachment);

    // Drops the opening requests, so that the comparison below sees what the close alone asked
    // for.
    printer.log.clear();
    EXPECT_TRUE(table.ClosePortHandle(port));
    // The document is closed before the send is ended, and the subscription goes last.
    const std::vector<std::wstring> closing = {L"CloseDocument", L"EndSendDocument", L"Unsubscribe JobStatusEvent"};
    EXPECT_EQ(closing, printer.log);
    ExpectAllReleased();
}

TEST_F(PortTableTest, TwoLocalAddressesAreNeverTheSame)
{
    HANDLE first = Open();
    // A copy is needed because the second Open overwrites the recorded address.
    std::wstring firstAddress = printer.localAddressGiven;
    HANDLE second = Open();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_NE(firstAddress, printer.localAddressGiven);
    table.ClosePortHandle(first);
    table.ClosePortHandle(second);
    ExpectAllReleased();
}

TEST_F(PortTableTest, ServiceIsAskedByTypeWhenTheVendorIdIsUnknown)
{
    // With the lookup by id failing, the open must carry on with the lookup by type and still
    // succeed.
    printer.failures[FakeStep::ServiceById] = E_FAIL;
    HANDLE port = Open();
    ASSERT_NE(nullptr, port);
    EXPECT_TRUE(Logged(L"ServiceByType pri:PrinterServiceType"));
    table.ClosePortHandle(port);
    ExpectAllReleased();
}

// One way for an open to fail. The steps form a list because the service lookup has a fallback:
// both lookups must fail before the open does. The list must not be empty, since the test reads
// steps[0].
struct FailureCase {
    const char* name;
    std::vector<FakeStep> steps;
    const wchar_t* lastRequest;  // the last thing the printer saw
};

class OpenFailureTest : public PortTableTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(OpenFailureTest, FailsAndReleasesEverythingMadeSoFar)
{
    for (FakeStep step : GetParam().steps)
        printer.failures[step] = HRESULT_FROM_WIN32(ERROR_NOT_READY);
    EXPECT_EQ(nullptr, Open());
    // Stops the test here, because with an empty log asked would be empty too, and back() on an
    // empty vector is undefined.
    ASSERT_FALSE(printer.log.empty());
    // Nothing past the failing step is asked for, apart from undoing the subscription.
    std::vector<std::wstring> asked;
    for (const std::wstring& line : printer.log)
        if (line != L"Unsubscribe JobStatusEvent")
            asked.push_back(line);
    EXPECT_EQ(GetParam().lastRequest, asked.back());
    // A failed Subscribe is logged as well, so the log alone does not prove a subscription. For
    // "Ticket" the line is logged and steps[0] is another step, so an unsubscribe is expected. For
    // "Subscribe" the line is logged but the step itself failed, and for "RegisterSchema" it was
    // not reached; neither may unsubscribe.
    bool subscribed = Logged(L"Subscribe JobStatusEvent") && GetParam().steps[0] != FakeStep::Subscribe;
    EXPECT_EQ(subscribed, Logged(L"Unsubscribe JobStatusEvent"));
    ExpectAllReleased();
}

// The lambda makes the name field the suffix of the test name, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    EachStep, OpenFailureTest,
    ::testing::Values(FailureCase{"RegisterSchema", {FakeStep::RegisterSchema}, L"RegisterSchema"},
                      FailureCase{"DeviceProxy", {FakeStep::CreateDeviceProxy}, L"CreateDeviceProxy"},
                      FailureCase{"Service",
                                  {FakeStep::ServiceById, FakeStep::ServiceByType},
                                  L"ServiceByType pri:PrinterServiceType"},
                      FailureCase{"Subscribe", {FakeStep::Subscribe}, L"Subscribe JobStatusEvent"},
                      FailureCase{"Ticket", {FakeStep::GetPrinterElements}, L"GetPrinterElements wprt:DefaultPrintTicket"},
                      FailureCase{"CreateJob", {FakeStep::CreatePrintJob}, L"CreatePrintJob"},
                      FailureCase{"Attachment", {FakeStep::CreateAttachment}, L"CreateAttachment"},
                      FailureCase{"SendDocument", {FakeStep::BeginSendDocument}, L"SendDocument"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST_F(PortTableTest, PortAddressFailureAsksThePrinterNothing)
{
    // Kept out of the FailureCase table because this step fails before the printer is contacted,
    // and that test requires a log that is not empty.
    printer.failures[FakeStep::PortAddress] = HRESULT_FROM_WIN32(ERROR_INVALID_PRINTER_NAME);
    EXPECT_EQ(nullptr, Open());
    EXPECT_TRUE(printer.log.empty());
    ExpectAllReleased();
}

TEST_F(PortTableTest, PrinterWithoutDefaultTicketGetsNoJob)
{
    // No step is given a failure code here; the missing ticket by itself must stop the open before
    // a job is created.
    printer.answersTicket = false;
    EXPECT_EQ(nullptr, Open());
    EXPECT_FALSE(Logged(L"CreatePrintJob"));
    ExpectAllReleased();
}

TEST_F(PortTableTest, SilentPrinterFailsTheOpenWithinTheRequestLimit)
{
    // Shortens the wait for the test. The 3000 ms bound below leaves room for a slow machine while
    // still catching a wait that ignores the limit.
    Platform().requestTimeoutMs = 100;
    printer.silentElements.insert(L"DefaultPrintTicket");
    DWORD started = GetTickCount();
    EXPECT_EQ(nullptr, Open());
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32.
    EXPECT_LT(GetTickCount() - started, 3000u);
    EXPECT_EQ(1, printer.abortedRequests);
    ExpectAllReleased();
}

TEST_F(PortTableTest, NullNamesOpenNothing)
{
    EXPECT_EQ(nullptr, table.OpenByPortName(nullptr));
    EXPECT_EQ(nullptr, table.OpenByPrinterName(nullptr));
    EXPECT_TRUE(printer.log.empty());
}

TEST_F(PortTableTest, LongPortNamesAreCutTo259Characters)
{
    // OpenByPortName takes narrow characters, while the printer is asked with wide ones. A name of
    // 300 is shortened and not refused, so the open still succeeds.
    std::string name(300, 'P');
    HANDLE port = table.OpenByPortName(name.c_str());
    ASSERT_NE(nullptr, port);
    EXPECT_EQ(std::wstring(259, L'P'), printer.portAsked);
    table.ClosePortHandle(port);
    ExpectAllReleased();
}

TEST_F(PortTableTest, UnknownPrinterOpensNothing)
{
    EXPECT_EQ(nullptr, table.OpenByPrinterName(L"No Such Printer 7c1e5a90"));
    // An empty portAsked shows that the open stopped at the printer name, before any port was
    // looked up.
    EXPECT_TRUE(printer.portAsked.empty());
}

TEST_F(PortTableTest, CloseOfNullIsRefused)
{
    EXPECT_FALSE(table.ClosePortHandle(nullptr));
}

TEST_F(PortTableTest, CloseGivesUpOnASendThatNeverCompletesAndAbortsIt)
{
    Platform().sendCompletionWaitMs = 100;
    printer.sendNeverCompletes = true;
    HANDLE port = Open();
    ASSERT_NE(nullptr, port);
    DWORD started = GetTickCount();
    // Close reports success even though the send was given up. EndSendDocument must be missing
    // from the log, as there is no completed send to end, yet the unsubscribe still has to happen.
    EXPECT_TRUE(table.ClosePortHandle(port));
    EXPECT_LT(GetTickCount() - started, 3000u);
    EXPECT_FALSE(Logged(L"EndSendDocument"));
    EXPECT_TRUE(Logged(L"Abort SendDocument"));
    EXPECT_TRUE(Logged(L"Unsubscribe JobStatusEvent"));
    ExpectAllReleased();
}

TEST_F(PortTableTest, LateSendCompletionTouchesNoHandleOfTheClosedPort)
{
    // The close gives up after 50 ms and aborts, and the completion is then delivered by hand once
    // the port is gone.
    Platform().sendCompletionWaitMs = 50;
    printer.sendNeverCompletes = true;
    printer.completesAfterAbort = true;
    HANDLE port = Open();
    ASSERT_NE(nullptr, port);
    EXPECT_TRUE(table.ClosePortHandle(port));
    // Handles freed by the close are handed out again to the next callers.
    std::vector<HANDLE> events;
    for (int i = 0; i < 8; ++i)
        events.push_back(CreateEventW(nullptr, TRUE, FALSE, nullptr));
    printer.CompleteLateSend();
    for (HANDLE event : events) {
        // A zero timeout polls the state; WAIT_TIMEOUT means nobody signalled the event.
        EXPECT_EQ(static_cast<DWORD>(WAIT_TIMEOUT), WaitForSingleObject(event, 0));
        CloseHandle(event);
    }
    ExpectAllReleased();
}

TEST_F(PortTableTest, WriteStreamsBytesIntoTheDocument)
{
    HANDLE port = Open();
    ASSERT_NE(nullptr, port);
    DWORD written = 0;
    EXPECT_TRUE(table.WritePortData(port, "ESC", 3, &written));
    EXPECT_EQ(3u, written);
    // The hex escape ends before '@', so this is two bytes. The document then holds five: the
    // letters E, S, C, then 0x1b and '@'.
    EXPECT_TRUE(table.WritePortData(port, "\x1b@", 2, &written));
    EXPECT_EQ(std::string("ESC\x1b@"), printer.document);
    table.ClosePortHandle(port);
    EXPECT_TRUE(printer.documentClosed);
    ExpectAllReleased();
}

TEST_F(PortTableTest, WriteRefusesMissingArguments)
{
    HANDLE port = Open();
    ASSERT_NE(nullptr, port);
    DWORD written = 0;
    // The four calls leave out one argument at a time: port, data, length, counter. None may reach
    // the document stream.
    EXPECT_FALSE(table.WritePortData(nullptr, "a", 1, &written));
    EXPECT_FALSE(table.WritePortData(port, nullptr, 1, &written));
    EXPECT_FALSE(table.WritePortData(port, "a", 0, &written));
    EXPECT_FALSE(table.WritePortData(port, "a", 1, nullptr));
    EXPECT_FALSE(Logged(L"Write"));
    table.ClosePortHandle(port);
    ExpectAllReleased();
}

TEST_F(PortTableTest, WriteReportsThePendingAnswerAsLastError)
{
    HANDLE port = Open();
    ASSERT_NE(nullptr, port);
    DWORD written = 0;
    // This value is not a failing HRESULT, as its top bit is clear, yet the write must return
    // FALSE and pass the value on through GetLastError. E_FAIL below also returns FALSE but leaves
    // the last error at 0.
    printer.writeResult = 0x30201;
    SetLastError(0);
    EXPECT_FALSE(table.WritePortData(port, "abc", 3, &written));
    EXPECT_EQ(0x30201u, GetLastError());
    printer.writeResult = E_FAIL;
    SetLastError(0);
    EXPECT_FALSE(table.WritePortData(port, "abc", 3, &written));
    EXPECT_EQ(0u, GetLastError());
    table.ClosePortHandle(port);
    ExpectAllReleased();
}

TEST_F(PortTableTest, CancelSendsTheJobId)
{
    // Set before Open, which creates the job; the cancel must send this id.
    printer.jobId = 1234;
    HANDLE port = Open();
    ASSERT_NE(nullptr, port);
    EXPECT_TRUE(table.CancelPortJob(port));
    EXPECT_EQ(1234, printer.cancelledJobId);
    printer.cancelFault = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    EXPECT_FALSE(table.CancelPortJob(port));
    EXPECT_FALSE(table.CancelPortJob(nullptr));
    table.ClosePortHandle(port);
    ExpectAllReleased();
}

TEST_F(PortTableTest, SilentPrinterFailsTheCancelWithinTheRequestLimit)
{
    Platform().requestTimeoutMs = 100;
    HANDLE port = Open();
    ASSERT_NE(nullptr, port);
    // Turned on after Open, so the cancel is the request left without an answer.
    printer.cancelSilent = true;
    DWORD started = GetTickCount();
    EXPECT_FALSE(table.CancelPortJob(port));
    EXPECT_LT(GetTickCount() - started, 3000u);
    EXPECT_TRUE(Logged(L"Abort CancelJob"));
    table.ClosePortHandle(port);
    ExpectAllReleased();
}

TEST_F(PortTableTest, JobStatusEventsReachTheSilentSink)
{
    HANDLE port = Open();
    ASSERT_NE(nullptr, port);
    EXPECT_EQ(S_OK, printer.FireJobStatus());
    table.ClosePortHandle(port);
    // The same event that was accepted before the close now finds no sink.
    EXPECT_EQ(E_UNEXPECTED, printer.FireJobStatus()) << "the sink is unsubscribed at close";
    ExpectAllReleased();
}

}  // namespace
