// Capability queries through the exports against the simulated printer.
#include "tess_fixture.h"

namespace {
// Constructing a std::wstring from a null pointer is undefined, so null becomes a visible marker
// that can be compared and printed.
std::wstring text(const wchar_t* value)
{
    return value ? value : L"(null)";
}
}  // namespace

using Capabilities = TesslineTest;

TEST_F(Capabilities, DefaultPrinterAnswersEverything)
{
    TessComConf conf = network();
    TessPliCapabilities caps;
    // The fill makes any field the export leaves unwritten show up as a garbage pointer instead of
    // passing for a null one.
    memset(&caps, 0xCC, sizeof caps);
    ASSERT_EQ(0, getCapabilities_(&conf, &caps));
    EXPECT_EQ(L"password", text(caps.auth_type));
    EXPECT_EQ(L"aes128", text(caps.encryption_type));
    EXPECT_EQ(L"xml", text(caps.questionnaire_record_type));
    EXPECT_EQ(L"ENQ_TYPE1", text(caps.questionnaire_type));
    EXPECT_EQ(L"typeB", text(caps.agreement_type));
    ASSERT_EQ(2, caps.support_data_format.count);
    EXPECT_STREQ(L"XML", caps.support_data_format.items[0]);
    EXPECT_STREQ(L"BIN", caps.support_data_format.items[1]);
    EXPECT_EQ(0, freeCapabilities_(&caps));
    // The free function also resets the pointers inside the caller's record, so a released record
    // reads as empty.
    EXPECT_EQ(nullptr, caps.agreement_type);
    EXPECT_EQ(nullptr, caps.support_data_format.items);
    // A single command: this connection gets no print/GetStatus before the query, unlike the USB
    // printer further down.
    EXPECT_EQ((std::vector<std::wstring>{L"pli/GetCapability"}), operations());
    EXPECT_NE(std::string::npos, commands()[0].find(L"ormi:job_description="));
    EXPECT_EQ(std::wstring::npos, commands()[0].find(L"ormi:bidi"));
}

TEST_F(Capabilities, MissingEmptyAndBrokenFormatLists)
{
    // Three outcomes are kept apart: a list that is absent is fine and counts 0, one that is
    // present but empty gives 11, and an empty name inside the list, in front or in the middle,
    // gives 1.
    struct Case {
        const wchar_t* formats;
        int result;
        int count;
    } const cases[] = {
        {L"<none>", 0, 0},
        {L"", 11, 0},
        {L"xml,,bin", 1, 0},
        {L",xml", 1, 0},
        {L"a", 0, 1},
    };
    for (const Case& c : cases) {
        set(L"support_data_format", c.formats);
        TessComConf conf = network();
        // Left uninitialised on purpose: the null and zero checks below hold only if the export
        // clears the record on its failure paths too.
        TessPliCapabilities caps;
        EXPECT_EQ(c.result, getCapabilities_(&conf, &caps)) << text(c.formats);
        EXPECT_EQ(c.count, caps.support_data_format.count);
        if (c.result != 0) {
            EXPECT_EQ(nullptr, caps.auth_type);
            EXPECT_EQ(nullptr, caps.support_data_format.items);
        }
        freeCapabilities_(&caps);
    }
}

// Here a missing text is no error and leaves its pointer null, whereas tessQueryAuthType answers
// 10 for the same missing element.
TEST_F(Capabilities, OnlyTheFormatListGivesFiveNullTexts)
{
    for (const wchar_t* key : {L"auth_type", L"encryption_type", L"questionnaire_record_type", L"questionnaire_type",
                               L"agreement_type"})
        set(key, L"<none>");
    TessComConf conf = network();
    TessPliCapabilities caps;
    ASSERT_EQ(0, getCapabilities_(&conf, &caps));
    EXPECT_EQ(nullptr, caps.auth_type);
    EXPECT_EQ(nullptr, caps.encryption_type);
    EXPECT_EQ(nullptr, caps.questionnaire_record_type);
    EXPECT_EQ(nullptr, caps.questionnaire_type);
    EXPECT_EQ(nullptr, caps.agreement_type);
    EXPECT_EQ(2, caps.support_data_format.count);
    freeCapabilities_(&caps);
}

TEST_F(Capabilities, ArgumentsAndNeverFilledRecords)
{
    // A zeroed record that no query ever filled must be accepted by the free function, as must a
    // null pointer.
    TessPliCapabilities caps = {};
    EXPECT_EQ(6, getCapabilities_(nullptr, &caps));
    TessComConf conf = network();
    EXPECT_EQ(6, getCapabilities_(&conf, nullptr));
    EXPECT_EQ(1, simCommandCount_());  // a NULL record is found out after the exchange
    EXPECT_EQ(0, freeCapabilities_(&caps));
    EXPECT_EQ(0, freeCapabilities_(nullptr));
    TessPLIType type = {};
    EXPECT_EQ(0, freePliType_(&type));
    freeRecord_(nullptr);
    freeHint_(nullptr);
}

TEST_F(Capabilities, BufferProtocolOfEncryptAndAuthQueries)
{
    set(L"encryption_type", L"aes12");
    TessComConf conf = network();
    wchar_t buffer[32] = {};
    // "aes12" needs 6 characters with its NUL. A length of 5 gives 9 and writes 6 back, and the
    // second call succeeds with exactly that length.
    unsigned int length = 5;
    EXPECT_EQ(9, queryEncryptType_(&conf, buffer, &length));
    EXPECT_EQ(6u, length);
    EXPECT_EQ(0, queryEncryptType_(&conf, buffer, &length));
    EXPECT_EQ(6u, length);
    EXPECT_STREQ(L"aes12", buffer);
    set(L"encryption_type", L"");
    // One character would be room enough for an empty string, so 11 reports the empty element
    // itself and not a short buffer.
    length = 1;
    EXPECT_EQ(11, queryEncryptType_(&conf, buffer, &length));
    set(L"auth_type", L"<none>");
    length = 32;
    EXPECT_EQ(10, queryAuthType_(&conf, buffer, &length));
    set(L"auth_type", L"password");
    EXPECT_EQ(0, queryAuthType_(&conf, buffer, &length));
    EXPECT_STREQ(L"password", buffer);
    EXPECT_EQ(6, queryAuthType_(&conf, nullptr, &length));
    EXPECT_EQ(6, queryAuthType_(nullptr, buffer, &length));
    // Seven calls but six commands: the null configuration is the only one refused before anything
    // is sent.
    EXPECT_EQ(6, simCommandCount_());  // the NULL buffer is found out after its exchange
}

TEST_F(Capabilities, PliTypeList)
{
    TessComConf conf = network();
    TessPLIType type;
    ASSERT_EQ(0, queryPliType_(&conf, &type));
    ASSERT_EQ(2, type.count);
    EXPECT_STREQ(L"BIN", type.items[1]);
    freePliType_(&type);
    EXPECT_EQ(nullptr, type.items);
    set(L"support_data_format", L"<none>");
    // The same record is used again after its release. A missing list is an error in this export,
    // while the capability query accepts it with a count of 0.
    EXPECT_EQ(10, queryPliType_(&conf, &type));
    EXPECT_EQ(6, queryPliType_(&conf, nullptr));
}

TEST_F(Capabilities, PrinterDetailsAndTransportResults)
{
    // The "ng" rows pair a refusal with its detail: a known word has its own code, an unknown one
    // such as PaperJam falls back to 1, and an empty one gives 15. The "response" rows show that
    // OK is matched without regard to case. The "fault" rows map transport results: 3 stays 3, 9
    // to 12 become 12, 27, 30 and 32, and the unlisted 13 becomes 1.
    struct Case {
        const wchar_t* key;
        const wchar_t* value;
        int result;
    } const cases[] = {
        {L"ng.GetCapability", L"suspended", 20},
        {L"ng.GetCapability", L"PaperJam", 1},
        {L"ng.GetCapability", L"", 15},
        {L"ng.GetCapability", L"DeviceUseOtherJob", 21},
        {L"response.GetCapability", L"maybe", 8},
        {L"response.GetCapability", L"ok", 0},
        {L"fault.GetCapability", L"3", 3},
        {L"fault.GetCapability", L"9", 12},
        {L"fault.GetCapability", L"10", 27},
        {L"fault.GetCapability", L"11", 30},
        {L"fault.GetCapability", L"12", 32},
        {L"fault.GetCapability", L"13", 1},
        {L"fault.GetCapability", L"noresponse", 8},
    };
    for (const Case& c : cases) {
        // Without the reset a setting from the previous row would stay active and decide this
        // row's result.
        simReset_();
        set(c.key, c.value);
        TessComConf conf = network();
        TessPliCapabilities caps;
        EXPECT_EQ(c.result, getCapabilities_(&conf, &caps)) << text(c.key) << "=" << text(c.value);
        freeCapabilities_(&caps);
    }
    simReset_();
    set(L"fault.GetCapability", L"noresponse-expected");
    TessComConf conf = network();
    TessPliCapabilities caps;
    // Unlike plain "noresponse", which gives 8, this variant counts as success and leaves the
    // record empty.
    EXPECT_EQ(0, getCapabilities_(&conf, &caps));
    EXPECT_EQ(nullptr, caps.agreement_type);
    freeCapabilities_(&caps);
}

TEST_F(Capabilities, PreCheckOfAUsbPrinter)
{
    TessComConf conf = usb();
    TessPliCapabilities caps;
    ASSERT_EQ(0, getCapabilities_(&conf, &caps));
    freeCapabilities_(&caps);
    EXPECT_EQ((std::vector<std::wstring>{L"print/GetStatus", L"pli/GetCapability"}), operations());

    // A command count of 1 has two meanings here: with the skip flag the query went out without a
    // pre-check, in the other rows the pre-check went out and stopped the query. A printer without
    // a status gives 1, not the busy code 2.
    struct Case {
        const wchar_t* status;
        uint32_t extraFlags;
        int result;
        size_t commands;
    } const cases[] = {
        {L"Sleep", 0, 0, 2},
        {L"printing", 0, 2, 1},
        {L"printing", TESS_CONN_SKIP_PRECHECK, 0, 1},
        {L"<none>", 0, 1, 1},
    };
    for (const Case& c : cases) {
        simReset_();
        set(L"status", c.status);
        // Assigned and not or-ed in, because conf is shared by all rows and a flag from the row
        // before must not linger.
        conf.type_and_flags = 5 | c.extraFlags;
        EXPECT_EQ(c.result, getCapabilities_(&conf, &caps)) << text(c.status);
        freeCapabilities_(&caps);
        EXPECT_EQ(c.commands, commands().size()) << text(c.status);
    }
    simReset_();
    set(L"fault.GetStatus", L"3");
    conf.type_and_flags = 5;
    // A pre-check that fails in transport ends the call with the transport's own result. With the
    // ignore flag below, the same failure is passed over and the query still runs.
    EXPECT_EQ(3, getCapabilities_(&conf, &caps));
    conf.type_and_flags = 5 | TESS_CONN_IGNORE_PRECHECK_FAILURE;
    EXPECT_EQ(0, getCapabilities_(&conf, &caps));
    freeCapabilities_(&caps);
    // This line stems from the "printing" row, so the log has to outlive the simReset_ calls made
    // since.
    EXPECT_NE(std::string::npos, logText().find("PreCheck blocks farther process: status=printing"));
}

TEST_F(Capabilities, AddressesPassedOrResolved)
{
    struct Case {
        uint32_t type;
        const wchar_t* address;
        int result;
        unsigned seenType;
        const wchar_t* seenAddress;
    } const cases[] = {
        {1, L"not even an address", 0, 1, L"not even an address"},
        {6, L"127.0.0.1", 0, 1, L"127.0.0.1"},
        {6, L"::1", 0, 2, L"::1"},
        {6, L"printer.local", 1, 0, L""},
    };
    for (const Case& c : cases) {
        simReset_();
        TessComConf conf = network();
        conf.type_and_flags = c.type;
        wcscpy(conf.address, c.address);
        TessPliCapabilities caps;
        EXPECT_EQ(c.result, getCapabilities_(&conf, &caps)) << text(c.address);
        freeCapabilities_(&caps);
        if (c.result == 0) {
            wchar_t seen[256] = {};
            EXPECT_EQ(c.seenType, static_cast<unsigned>(simLastAddress_(seen, 256)));
            EXPECT_STREQ(c.seenAddress, seen);
        } else {
            // The address is settled before the first command, so a failure there leaves the
            // printer untouched.
            EXPECT_EQ(0, simCommandCount_());
        }
    }
    EXPECT_NE(std::string::npos, logText().find("splitBonjourName(printer.local) failed."));
}

TEST_F(Capabilities, LogLinesFollowTheEnvironment)
{
    TessComConf conf = network();
    TessPliCapabilities caps;
    ASSERT_EQ(0, getCapabilities_(&conf, &caps));
    freeCapabilities_(&caps);
    std::string log = logText();
    EXPECT_NE(std::string::npos, log.find("[START] pli/GetCapability"));
    EXPECT_NE(std::string::npos, log.find("[RESULT] OK"));
    EXPECT_NE(std::string::npos, log.find("Tessline.dll"));

    // The log of the first query has to go, otherwise its lines would hide whether the second
    // query wrote any.
    DeleteFileW(dir_.file(L"tess.log").c_str());
    // The last field names a program other than the running one, so nothing may be logged. The
    // variable changes between two calls of the same process and has to take effect on the second.
    std::wstring env = L"*," + dir_.file(L"tess.log") + L",someotherprogram";
    SetEnvironmentVariableW(L"BRIVANE_ZK_OSTREL_COMLIB_LOGGING", env.c_str());
    ASSERT_EQ(0, getCapabilities_(&conf, &caps));
    freeCapabilities_(&caps);
    EXPECT_EQ("", logText());
}

TEST_F(Capabilities, SlowPrinterAnswersLate)
{
    set(L"delay_ms", L"300");
    TessComConf conf = network();
    TessPliCapabilities caps;
    DWORD started = GetTickCount();
    ASSERT_EQ(0, getCapabilities_(&conf, &caps));
    // The tick counter moves in coarse steps, so the limit lies a little under the 300
    // milliseconds set above. The unsigned subtraction stays right when the counter wraps.
    EXPECT_GE(GetTickCount() - started, 290u);
    freeCapabilities_(&caps);
}
