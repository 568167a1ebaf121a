// Reading and deciphering a usage record through the exports against the simulated printer.
#include "tess_fixture.h"

#include <algorithm>
#include <map>

namespace {

// Holds what one tessGetPLI call handed out, memory of the library included, so each one goes back
// through release(). The initial -1 is no export result and cannot be mistaken for one.
struct PliResult {
    int rc = -1;
    TessPLIRecord record = {};
    TessPLIHint* hints = nullptr;
    int count = 0;
};

bool contains(const std::wstring& line, const wchar_t* part)
{
    return line.find(part) != std::wstring::npos;
}

}  // namespace

class Pli : public TesslineTest {
protected:
    PliResult read(const wchar_t* password, TessComConf conf)
    {
        PliResult r;
        r.rc = getPli_(&conf, password, L"XML", &r.record, &r.hints, &r.count);
        return r;
    }
    PliResult read(const wchar_t* password = L"") { return read(password, network()); }
    // The record is cleared in place, but the hints are passed by value: r.hints keeps its old
    // address afterwards and must not be read until r is assigned again.
    void release(PliResult& r)
    {
        freeRecord_(&r.record);
        freeHint_(r.hints);
    }
    std::string decipher(PliResult& r, const wchar_t* key, int* rc)
    {
        TessPLIRecord plain = {};
        *rc = unobfuscate_(&r.record, &plain, key, r.hints, static_cast<unsigned>(r.count));
        std::string text;
        if (*rc == 0) {
            // The reported size includes the terminating NUL, so a text of 100000 characters comes
            // back with a size of 100001.
            EXPECT_EQ(plain.size, static_cast<int>(strlen(static_cast<char*>(plain.data)) + 1));
            text = static_cast<char*>(plain.data);
        } else {
            EXPECT_EQ(nullptr, plain.data);
            EXPECT_EQ(0, plain.size);
        }
        freeRecord_(&plain);
        return text;
    }
};

TEST_F(Pli, WithoutPasswordThenUnobfuscate)
{
    PliResult r = read();
    ASSERT_EQ(0, r.rc);
    EXPECT_STREQ(L"XML", r.record.format);
    EXPECT_GT(r.record.size, 0);
    // A plain read is one start, the body and one end. The end command goes out only after the
    // body has arrived.
    EXPECT_EQ((std::vector<std::wstring>{L"pli/StartResource", L"pli/ReceiveData", L"pli/EndResource"}), operations());
    std::vector<std::wstring> lines = commands();
    EXPECT_TRUE(contains(lines[0], L"ormi:bidi=1"));
    EXPECT_TRUE(contains(lines[1], L"ormi:format=xml"));  // lower-cased, with the body request
    EXPECT_FALSE(contains(lines[0], L"vbr:zkdatakey3"));
    // The job id is taken from the start response and has to accompany every later command of that
    // job.
    EXPECT_TRUE(contains(lines[1], L"ormi:jobID=00004711"));
    EXPECT_TRUE(contains(lines[2], L"ormi:jobID=00004711"));
    ASSERT_GE(r.count, 4);
    std::map<std::string, std::string> hints;
    for (int i = 0; i < r.count; ++i)
        hints[r.hints[i].key] = r.hints[i].value;
    EXPECT_EQ("00004711", hints["ormi:jobID"]);
    EXPECT_EQ("0000000400000003", hints["vbr:zkdatakey7"]);
    EXPECT_EQ(64u, hints["vbr:zkdatakey8"].size());
    EXPECT_EQ(36u, hints["ormi:job_description"].size());
    int rc = -1;
    EXPECT_EQ("<pli><model>Brivane PX-100</model><pages>1234</pages><ink>black 40%</ink></pli>",
              decipher(r, L"record=pli-key-1", &rc));
    EXPECT_EQ(0, rc);
    release(r);
}

TEST_F(Pli, LargeRecordInManyBlocks)
{
    set(L"record_size", L"100000");
    set(L"block_size", L"1000");
    PliResult r = read();
    ASSERT_EQ(0, r.rc);
    // 100000 is an exact multiple of 16, so the padding takes a whole extra block and the size
    // becomes 100016.
    EXPECT_EQ(100016, r.record.size);  // the cipher's padding block
    int rc = -1;
    std::string text = decipher(r, L"record=pli-key-1", &rc);
    ASSERT_EQ(0, rc);
    ASSERT_EQ(100000u, text.size());
    // The i / 13 term keeps neighbouring blocks apart, so lost or swapped ones are noticed: index
    // 0 is 'A', while index 1000, the start of the next block, gives (7000 + 76) % 26 = 4, an 'E'.
    for (size_t i = 0; i < text.size(); ++i)
        ASSERT_EQ(static_cast<char>('A' + (i * 7 + i / 13) % 26), text[i]) << i;
    release(r);
}

TEST_F(Pli, WithPasswordTheChallengeIsAnswered)
{
    set(L"password", L"admin=Zk-1234");
    set(L"require_auth", L"1");
    PliResult r = read(L"admin=Zk-1234");
    ASSERT_EQ(0, r.rc);
    // The first start is turned down with a challenge and the second one answers it, hence two
    // starts for one job.
    EXPECT_EQ((std::vector<std::wstring>{L"pli/StartResource", L"pli/StartResource", L"pli/ReceiveData",
                                         L"pli/EndResource"}),
              operations());
    std::vector<std::wstring> lines = commands();
    // The two starts carry different keys: zkdatakey3 opens the exchange, and the answer replaces
    // it with zkdatakey1 and zkdatakey2. Sending both sets at once would fail these checks.
    EXPECT_TRUE(contains(lines[0], L"vbr:zkdatakey3="));
    EXPECT_FALSE(contains(lines[0], L"vbr:zkdatakey2="));
    EXPECT_TRUE(contains(lines[1], L"vbr:zkdatakey1="));
    EXPECT_TRUE(contains(lines[1], L"vbr:zkdatakey2="));
    EXPECT_FALSE(contains(lines[1], L"vbr:zkdatakey3="));
    release(r);
}

TEST_F(Pli, PasswordFormsAndFailures)
{
    struct Case {
        const wchar_t* printer;
        const wchar_t* caller;
        int result;
    } const cases[] = {
        {L"admin=Zk-1234", L"admin=wrong", 17},
        {L"admin=Zk-1234", L"other=Zk-1234", 0},  // only what follows the first '=' counts
        {L"0a1b2c", L"0A-1B-2C", 0},             // without '=' only the hex digits, lowered
        {L"", L"", 18},                          // no password: the printer insists
    };
    for (const Case& c : cases) {
        simReset_();
        set(L"password", c.printer);
        set(L"require_auth", L"1");
        PliResult r = read(c.caller);
        EXPECT_EQ(c.result, r.rc);
        if (c.result != 0) {
            std::vector<std::wstring> ops = operations();
            // A refused start ends the call: no body is requested, and the record and hints stay
            // null. release() below then runs on those nulls.
            EXPECT_EQ(0, std::count(ops.begin(), ops.end(), L"pli/ReceiveData"));
            EXPECT_EQ(nullptr, r.record.data);
            EXPECT_EQ(nullptr, r.hints);
        }
        release(r);
    }
}

TEST_F(Pli, ChecksumsAreVerified)
{
    // 3000 bytes in blocks of 500 make at least six blocks, so tampering with number 2 leaves good
    // blocks on both sides. A declared size of 600 exceeds the 500 a block can hold and counts as
    // a checksum failure. With a "CLEARTEXT=" password, neither a missing checksum nor a tampered
    // block is noticed.
    struct Case {
        const wchar_t* key;
        const wchar_t* value;
        const wchar_t* password;
        int result;
    } const cases[] = {
        {L"checksum", L"perblock", L"", 0},
        {L"tamper_block", L"2", L"", 26},
        {L"datasize_override", L"600", L"", 26},   // more than the block holds
        {L"datasize_override", L"-5", L"", 5},     // malformed: the data-size hook abandons
        {L"checksum", L"none", L"", 26},
        {L"checksum", L"none", L"CLEARTEXT=x", 0},
        {L"tamper_block", L"0", L"CLEARTEXT=x", 0},  // "CLEARTEXT=" skips the verification entirely
    };
    for (const Case& c : cases) {
        simReset_();
        set(L"record_size", L"3000");
        set(L"block_size", L"500");
        set(L"password", c.password);
        set(c.key, c.value);
        PliResult r = read(c.password);
        EXPECT_EQ(c.result, r.rc) << std::string(c.key, c.key + wcslen(c.key));
        release(r);
    }
}

TEST_F(Pli, TimeoutsAreRetriedFromCleanParameters)
{
    set(L"password", L"pw=1");
    set(L"fault.ReceiveData", L"12x1");
    // No option bits, two retries, 10 milliseconds apart. The structure is only pointed to, so it
    // has to live until the call returns, and it is read only when has_retry_settings is non-zero.
    TessRetrySettings retry = {0, 2, 10};
    TessComConf conf = network();
    conf.has_retry_settings = 1;
    conf.retry_settings = &retry;
    PliResult r = read(L"pw=1", conf);
    ASSERT_EQ(0, r.rc);
    // The fault strikes once. Commands 0 to 2 are the attempt that timed out, 3 to 5 the repeat
    // and 6 its end. The abandoned attempt sends no end command.
    EXPECT_EQ((std::vector<std::wstring>{L"pli/StartResource", L"pli/StartResource", L"pli/ReceiveData",
                                         L"pli/StartResource", L"pli/StartResource", L"pli/ReceiveData",
                                         L"pli/EndResource"}),
              operations());
    std::vector<std::wstring> lines = commands();
    // The new attempt authenticates afresh: no earlier answer or job id goes out again.
    EXPECT_FALSE(contains(lines[3], L"vbr:zkdatakey2="));
    EXPECT_FALSE(contains(lines[3], L"ormi:jobID"));
    EXPECT_FALSE(contains(lines[4], L"ormi:jobID"));
    // The repeat opened a job of its own, so the body is requested with the new id and not with
    // 00004711 from the first attempt.
    EXPECT_TRUE(contains(lines[5], L"ormi:jobID=00004712"));
    // The flags word tells the attempts apart: 0 on the first and 1 on the repeat.
    EXPECT_TRUE(contains(lines[3], L"#flags=0x00000001"));
    EXPECT_TRUE(contains(lines[0], L"#flags=0x00000000"));
    EXPECT_NE(std::string::npos, logText().find("[[RETRY]] by timeout"));
    release(r);
}

TEST_F(Pli, RetryLimits)
{
    set(L"fault.ReceiveData", L"12");
    TessComConf conf = network();
    PliResult r = read(L"", conf);
    // Transport result 12 surfaces as 32 once no retry is left.
    EXPECT_EQ(32, r.rc);
    EXPECT_EQ(2u, operations().size());  // retry count 0: one attempt, no end command
    release(r);

    simReset_();
    set(L"fault.StartResource", L"4");
    TessRetrySettings retry = {0, 2, 0};
    conf.has_retry_settings = 1;
    conf.retry_settings = &retry;
    DWORD started = GetTickCount();
    r = read(L"", conf);
    DWORD spent = GetTickCount() - started;
    EXPECT_EQ(4, r.rc);
    EXPECT_EQ(3u, operations().size());
    // Two retries mean three attempts with two waits between them, about 2000 milliseconds in all.
    // The limit is slightly lower to allow for the coarse tick counter.
    EXPECT_GE(spent, 1900u);  // an interval of 0 means 1000 milliseconds
    release(r);
}

// A time-out in the body repeats the whole run, and for a USB printer that includes asking for its
// status again. With one retry allowed, the second attempt has to succeed.
TEST_F(Pli, TimedOutBodyIsRetriedFromThePreCheck)
{
    set(L"fault.ReceiveData", L"4x1");
    TessRetrySettings retry = {0, 1, 10};
    TessComConf conf = usb();
    conf.has_retry_settings = 1;
    conf.retry_settings = &retry;
    PliResult r = read(L"", conf);
    ASSERT_EQ(0, r.rc);
    EXPECT_EQ((std::vector<std::wstring>{L"print/GetStatus", L"pli/StartResource", L"pli/ReceiveData",
                                         L"print/GetStatus", L"pli/StartResource", L"pli/ReceiveData",
                                         L"pli/EndResource"}),
              operations());
    release(r);
}

TEST_F(Pli, ArgumentsAndOutputsStaySafe)
{
    TessComConf conf = network();
    TessPLIRecord record;
    // Deliberate junk in both outputs: the null and 0 expected at the end can only come from the
    // export writing them.
    TessPLIHint* hints = reinterpret_cast<TessPLIHint*>(1);
    int count = 7;
    EXPECT_EQ(6, getPli_(&conf, L"", L"xml", nullptr, &hints, &count));
    EXPECT_EQ(6, getPli_(&conf, L"", L"", &record, &hints, &count));
    EXPECT_EQ(6, getPli_(&conf, nullptr, L"xml", &record, &hints, &count));
    EXPECT_EQ(6, getPli_(nullptr, L"", L"xml", &record, &hints, &count));
    // All four calls above were refused on their arguments alone, before any command went out.
    EXPECT_EQ(0, simCommandCount_());

    set(L"omit_jobid", L"1");  // the start response carries no block checksums
    // Filled with garbage so that freeing the record after the failed call works only if the
    // export cleared it first.
    memset(&record, 0xCC, sizeof record);
    EXPECT_EQ(26, getPli_(&conf, L"", L"xml", &record, &hints, &count));
    EXPECT_EQ(nullptr, record.data);
    EXPECT_EQ(nullptr, hints);
    EXPECT_EQ(0, count);
    freeRecord_(&record);
}

TEST_F(Pli, StartWithoutJobIdEndsTheJobAfterTheStart)
{
    // Without a job id there is nothing to request a body for, so the start response is all there
    // is. The two rows differ only in whether it is verified.
    struct Case {
        const wchar_t* password;
        int result;
    } const cases[] = {
        {L"", 26},             // the start record is verified as the only block and carries no checksum
        {L"CLEARTEXT=x", 0},   // unverified: a record without data, and the start response's hints
    };
    for (const Case& c : cases) {
        simReset_();
        set(L"omit_jobid", L"1");
        set(L"password", c.password);
        PliResult r = read(c.password);
        EXPECT_EQ(c.result, r.rc);
        std::vector<std::wstring> ops = operations();
        ASSERT_FALSE(ops.empty());
        // Looks at the last command and not at the number of starts, which this test leaves open.
        EXPECT_EQ(L"pli/StartResource", ops.back()) << "no body and no end command";
        EXPECT_EQ(0, std::count(ops.begin(), ops.end(), L"pli/ReceiveData"));
        if (c.result == 0) {
            EXPECT_EQ(0, r.record.size);
            EXPECT_EQ(nullptr, r.record.format);
            ASSERT_GT(r.count, 0);
            std::map<std::string, std::string> hints;
            for (int i = 0; i < r.count; ++i)
                hints[r.hints[i].key] = r.hints[i].value;
            // The hints come from the start response, so the id it left out is missing here too,
            // while the job description is present.
            EXPECT_EQ(0u, hints.count("ormi:jobID"));
            EXPECT_EQ(36u, hints["ormi:job_description"].size());
        }
        release(r);
    }
}

TEST_F(Pli, FormatOfTheRecord)
{
    set(L"record_format", L"<none>");
    PliResult r = read();
    EXPECT_EQ(0, r.rc);
    // A format that is absent is accepted and reported as null. One that is present but empty
    // fails the call below with 1.
    EXPECT_EQ(nullptr, r.record.format);
    release(r);
    set(L"record_format", L"");
    r = read();
    EXPECT_EQ(1, r.rc);
    // The one failure here that still hands out data: the record was filled before the format was
    // refused. A caller has to free the record after an error as well.
    EXPECT_NE(nullptr, r.record.data);
    release(r);
    EXPECT_EQ(nullptr, r.record.data);
}

TEST_F(Pli, UnobfuscateChecksItsHints)
{
    PliResult r = read();
    ASSERT_EQ(0, r.rc);
    int rc = -1;
    // A wrong key gives 1, while a damaged or incomplete set of hints gives 8 further down.
    decipher(r, L"record=wrong-key", &rc);
    EXPECT_EQ(1, rc);

    // Works on a copy, so that r.hints stays intact for the calls below and for the release at the
    // end.
    std::vector<TessPLIHint> hints(r.hints, r.hints + r.count);
    // The first character always changes: an 'a' becomes 'b' and anything else becomes 'a'.
    for (TessPLIHint& h : hints) {
        if (strcmp(h.key, "vbr:zkdatakey8") == 0)
            h.value[0] = h.value[0] == 'a' ? 'b' : 'a';
    }
    TessPLIRecord plain = {};
    EXPECT_EQ(8, unobfuscate_(&r.record, &plain, L"record=pli-key-1", hints.data(), static_cast<unsigned>(hints.size())));
    std::vector<TessPLIHint> fewer;
    for (const TessPLIHint& h : std::vector<TessPLIHint>(r.hints, r.hints + r.count)) {
        if (strcmp(h.key, "ormi:jobID") != 0)
            fewer.push_back(h);
    }
    // Leaving out the job id alone is enough to fail, so callers must pass on the full set of
    // hints they received.
    EXPECT_EQ(8, unobfuscate_(&r.record, &plain, L"record=pli-key-1", fewer.data(), static_cast<unsigned>(fewer.size())));
    EXPECT_EQ(6, unobfuscate_(&r.record, &plain, L"record=pli-key-1", r.hints, 0));
    EXPECT_EQ(6, unobfuscate_(&r.record, &plain, nullptr, r.hints, 1));
    // None of the failed calls above put anything into plain, so there is nothing to free.
    EXPECT_EQ(nullptr, plain.data);
    release(r);
}

TEST_F(Pli, ProgressHooksReportWithinTheTimeLimit)
{
    set(L"hooks", L"1");
    PliResult r = read();
    EXPECT_EQ(0, r.rc);  // each progress hook waits its interval, well inside the limit
    release(r);
    // The result alone would be the same without the hooks. The log line is what proves that they
    // ran.
    EXPECT_NE(std::string::npos, logText().find("pliseq callback"));
}
