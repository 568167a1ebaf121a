/*
 * Drives reads and device id queries through the port table against a scripted printer. Each test
 * scripts the answers, opens the port, reads, then checks the bytes, the reported length, the last
 * error and the requests logged. A read first asks for ZKCommand and turns to PrinterConfiguration
 * when that brings no answer, and the two answers are laid out differently in the buffer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port_fixture.h"

namespace {

class PortReadTest : public PortTableTest {
protected:
    void TearDown() override
    {
        // The port has to be closed before the release check, since an open port may still hold
        // proxies and callbacks.
        if (port)
            table.ClosePortHandle(port);
        ExpectAllReleased();
    }
    void OpenPort()
    {
        port = Open();
        ASSERT_NE(nullptr, port);
        // Drops the requests made while opening, so that tests can compare the log with exactly
        // what a read asked.
        printer.log.clear();
    }
    BOOL Read(DWORD size)
    {
        // The 0x7F fill and the impossible length make output that was never written show up,
        // instead of passing as zeros.
        buffer.assign(size, 0x7F);
        length = 0xFFFFFFFF;
        return table.ReadPortData(port, buffer.data(), size, &length);
    }
    // Stops at the first NUL, so a match also proves that the read terminated its data. Pass 2 to
    // skip the length prefix of configuration data.
    std::string Text(size_t from = 0) const { return std::string(reinterpret_cast<const char*>(&buffer[from])); }
    void AnswerConfiguration(const wchar_t* count, const std::wstring& data)
    {
        printer.answersConfiguration = true;
        printer.numberOfBytes = count;
        printer.readData = data;
    }

    HANDLE port = nullptr;
    std::vector<BYTE> buffer;
    DWORD length = 0;
};

TEST_F(PortReadTest, CommandAnswerIsReadWhenThePrinterHasIt)
{
    printer.commandRes = L"STATUS:IDLE";
    OpenPort();
    ASSERT_TRUE(Read(64));
    EXPECT_EQ("STATUS:IDLE", Text());
    // The length leaves out the closing NUL.
    EXPECT_EQ(11u, length);
    EXPECT_EQ(std::vector<std::wstring>{L"GetPrinterElements pri:ZKCommand"}, printer.log);
}

TEST_F(PortReadTest, PrinterWithBothElementsIsAlwaysReadForItsCommandAnswer)
{
    printer.commandRes = L"OK";
    AnswerConfiguration(L"3", L"abc");
    OpenPort();
    ASSERT_TRUE(Read(64));
    ASSERT_TRUE(Read(64));
    EXPECT_EQ("OK", Text());
    const std::vector<std::wstring> asked = {L"GetPrinterElements pri:ZKCommand", L"GetPrinterElements pri:ZKCommand"};
    EXPECT_EQ(asked, printer.log);
}

TEST_F(PortReadTest, ConfigurationDataCarriesABigEndianLengthPrefix)
{
    // The prefix counts its own two bytes: 300 + 2 = 302 = 0x012E, stored as 0x01 then 0x2E.
    AnswerConfiguration(L"300", std::wstring(300, L'd'));
    OpenPort();
    ASSERT_TRUE(Read(400));
    EXPECT_EQ(0x01, buffer[0]);
    EXPECT_EQ(0x2E, buffer[1]);
    EXPECT_EQ(302u, length);
    EXPECT_EQ(std::string(300, 'd'), Text(2));
    const std::vector<std::wstring> asked = {L"GetPrinterElements pri:ZKCommand",
                                             L"GetPrinterElements pri:PrinterConfiguration"};
    EXPECT_EQ(asked, printer.log);
}

TEST_F(PortReadTest, ReadModeSettledByTheFirstReadIsKept)
{
    AnswerConfiguration(L"2", L"ab");
    OpenPort();
    ASSERT_TRUE(Read(16));
    // The printer could answer ZKCommand from now on, yet the second read goes straight to the
    // configuration, so the mode belongs to the open port and is not probed again.
    printer.commandRes = L"late";
    printer.log.clear();
    ASSERT_TRUE(Read(16));
    EXPECT_EQ(std::vector<std::wstring>{L"GetPrinterElements pri:PrinterConfiguration"}, printer.log);
    EXPECT_EQ("ab", Text(2));
}

struct LengthCase {
    const char* name;
    const wchar_t* reported;
    size_t dataLength;
    DWORD bufferSize;
    DWORD expectedLength;  // prefix value and out length
    size_t copied;         // bytes of data in the buffer before the NUL
};

// Each case gets its own printer, port and release check from the base fixture.
class ConfigurationLengthTest : public PortReadTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(ConfigurationLengthTest, PrinterLengthIsBoundByDataAndBuffer)
{
    const LengthCase& c = GetParam();
    AnswerConfiguration(c.reported, std::wstring(c.dataLength, L'x'));
    OpenPort();
    ASSERT_TRUE(Read(c.bufferSize));
    EXPECT_EQ(c.expectedLength, length);
    EXPECT_EQ(c.expectedLength, static_cast<DWORD>(buffer[0] << 8 | buffer[1]));
    EXPECT_LE(length, c.bufferSize);
    EXPECT_EQ(std::string(c.copied, 'x'), Text(2));
}

// The length is the reported count plus 2, bound by the data sent, by the buffer less its NUL and
// by 0xFFFF. With 20 bytes, 2 of prefix, 17 of data and the NUL fit, giving 19. A count of 70000
// would wrap the 16-bit prefix to 4466, so it stops at 65535 with 65533 data bytes. A low count
// shrinks only the length: reported 4 gives 6, while all 10 bytes are copied.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigurationLengthTest,
    ::testing::Values(LengthCase{"Exact", L"10", 10, 64, 12, 10},
                      LengthCase{"ReportedMoreThanSent", L"5000", 10, 64, 12, 10},
                      LengthCase{"ReportedLessThanSent", L"4", 10, 64, 6, 10},
                      LengthCase{"CutByTheBuffer", L"100", 100, 20, 19, 17},
                      LengthCase{"PrefixWouldWrap", L"70000", 70000, 80000, 0xFFFF, 65533}),
    [](const ::testing::TestParamInfo<LengthCase>& info) { return std::string(info.param.name); });

TEST_F(PortReadTest, MissingReadDataFailsWithInvalidParameter)
{
    printer.answersConfiguration = true;
    printer.numberOfBytes = L"4";
    OpenPort();
    SetLastError(0);
    EXPECT_FALSE(Read(16));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

TEST_F(PortReadTest, NumberOfBytesThatIsNoNumberFails)
{
    // The trailing letter spoils the whole value; it is not read as 12.
    AnswerConfiguration(L"12a", L"abc");
    OpenPort();
    SetLastError(0);
    EXPECT_FALSE(Read(16));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

struct CdataCase {
    const char* name;
    const wchar_t* answer;
    const char* expected;
};

class CommandCdataTest : public PortReadTest, public ::testing::WithParamInterface<CdataCase> {};

TEST_P(CommandCdataTest, OnlyAWholeCdataSectionIsUnwrapped)
{
    printer.commandRes = GetParam().answer;
    OpenPort();
    ASSERT_TRUE(Read(128));
    EXPECT_EQ(GetParam().expected, Text());
}

// The markers take 9 and 3 characters, so an empty section is exactly 12 long and comes back
// unchanged. Text after the closing marker is lost, but a lone marker of either kind leaves the
// answer as it was.
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandCdataTest,
    ::testing::Values(CdataCase{"Wrapped", L"<![CDATA[<reply a=\"1\"/>]]>", "<reply a=\"1\"/>"},
                      CdataCase{"TrailingTextDropped", L"<![CDATA[abcd]]>tail", "abcd"},
                      CdataCase{"EmptySectionIsTooShort", L"<![CDATA[]]>", "<![CDATA[]]>"},
                      CdataCase{"CloseMarkerWithoutOpen", L"plain text]]>", "plain text]]>"},
                      CdataCase{"OpenWithoutCloseMarker", L"<![CDATA[abcdef>", "<![CDATA[abcdef>"},
                      CdataCase{"Plain", L"READY", "READY"}),
    [](const ::testing::TestParamInfo<CdataCase>& info) { return std::string(info.param.name); });

TEST_F(PortReadTest, CommandAnswerIsCutToTheBuffer)
{
    printer.commandRes = L"0123456789";
    OpenPort();
    // Five bytes hold four characters and the NUL.
    ASSERT_TRUE(Read(5));
    EXPECT_EQ("0123", Text());
    EXPECT_EQ(4u, length) << "the length says what the buffer really holds";
}

TEST_F(PortReadTest, PrinterWithoutEitherElementFailsWithInvalidParameter)
{
    OpenPort();
    SetLastError(0);
    EXPECT_FALSE(Read(16));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

TEST_F(PortReadTest, PrinterFaultSetsTheSixteenBitCode)
{
    printer.commandRes = L"x";
    printer.elementFaults[L"ZKCommand"] = HRESULT_FROM_WIN32(ERROR_NOT_READY);
    printer.elementFaults[L"PrinterConfiguration"] = HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
    OpenPort();
    SetLastError(0);
    EXPECT_FALSE(Read(16));
    // Both elements fault, and the code of the one asked last, the configuration, is what the
    // caller sees.
    EXPECT_EQ(static_cast<DWORD>(ERROR_ACCESS_DENIED), GetLastError());
    printer.elementFaults.clear();
    // Now the request call itself fails instead of being answered with a fault. E_FAIL is
    // 0x80004005, of which the low 16 bits, 0x4005, become the last error.
    printer.failures[FakeStep::GetPrinterElements] = E_FAIL;
    EXPECT_FALSE(Read(16));
    EXPECT_EQ(static_cast<DWORD>(HRESULT_CODE(E_FAIL)), GetLastError());
}

TEST_F(PortReadTest, SilentPrinterFailsTheReadWithinTheRequestLimit)
{
    // Shortens the wait so the test ends quickly. Both elements stay silent, so two requests time
    // out and each is aborted.
    Platform().requestTimeoutMs = 100;
    OpenPort();
    printer.silentElements = {L"ZKCommand", L"PrinterConfiguration"};
    SetLastError(0);
    EXPECT_FALSE(Read(16));
    EXPECT_EQ(static_cast<DWORD>(ERROR_TIMEOUT), GetLastError());
    EXPECT_EQ(2, printer.abortedRequests);
}

TEST_F(PortReadTest, ReadRefusesMissingArguments)
{
    printer.commandRes = L"x";
    OpenPort();
    BYTE small[4];
    DWORD out = 0;
    SetLastError(0);
    EXPECT_FALSE(table.ReadPortData(port, nullptr, 4, &out));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    EXPECT_FALSE(table.ReadPortData(port, small, 0, &out));
    EXPECT_FALSE(table.ReadPortData(port, small, 4, nullptr));
    EXPECT_FALSE(table.ReadPortData(nullptr, small, 4, &out));
    // ZKCommand would have been answered, so the empty log shows that bad arguments are refused
    // before anything is sent.
    EXPECT_TRUE(printer.log.empty());
}

TEST_F(PortReadTest, DeviceIdIsReadFromThePrinterDescription)
{
    printer.deviceId = L"MFG:Brivane;MDL:PX-100;CMD:ESCPL2;";
    OpenPort();
    char id[128];
    DWORD idLength = 0;
    ASSERT_TRUE(table.QueryDeviceId(port, id, sizeof(id), &idLength));
    EXPECT_STREQ("MFG:Brivane;MDL:PX-100;CMD:ESCPL2;", id);
    EXPECT_EQ(34u, idLength);
    EXPECT_EQ(std::vector<std::wstring>{L"GetPrinterElements pri:PrinterDescription"}, printer.log);
}

TEST_F(PortReadTest, LongDeviceIdIsCutWhileTheLengthStaysFull)
{
    printer.deviceId = L"MFG:Brivane;MDL:PX-100;";
    OpenPort();
    char id[8];
    DWORD idLength = 0;
    // Unlike a command read, the length here is that of the full id: 7 characters and a NUL are
    // stored, but 23 is reported, so a caller can notice the cut.
    ASSERT_TRUE(table.QueryDeviceId(port, id, sizeof(id), &idLength));
    EXPECT_STREQ("MFG:Bri", id);
    EXPECT_EQ(23u, idLength);
}

TEST_F(PortReadTest, MissingDeviceIdFails)
{
    OpenPort();
    char id[32];
    DWORD idLength = 0;
    SetLastError(0);
    EXPECT_FALSE(table.QueryDeviceId(port, id, sizeof(id), &idLength));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    // With an id present, the failure can come only from the fault, whose own code replaces the
    // one for a missing id.
    printer.deviceId = L"MDL:X;";
    printer.elementFaults[L"PrinterDescription"] = HRESULT_FROM_WIN32(ERROR_NOT_READY);
    EXPECT_FALSE(table.QueryDeviceId(port, id, sizeof(id), &idLength));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NOT_READY), GetLastError());
    EXPECT_FALSE(table.QueryDeviceId(port, nullptr, sizeof(id), &idLength));
    EXPECT_FALSE(table.QueryDeviceId(nullptr, id, sizeof(id), &idLength));
}

}  // namespace
