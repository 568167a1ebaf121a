// Sending questionnaire data through the exports: the simulated printer deciphers the body.
#include "tess_fixture.h"

namespace {
// Copies the recorded bytes into a string so that a failed comparison prints readable text; zero
// bytes survive, because the length comes from the iterators.
std::string bodyOf(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}
}  // namespace

class Questionnaire : public TesslineTest {
protected:
    // The record points straight into body and format without copying them, so both must outlive
    // the call. The casts are needed because the record's fields are pointers to non-const data.
    int send(const wchar_t* password, const std::string& body, const wchar_t* format = L"ENQ_TYPE1")
    {
        TessComConf conf = network();
        TessPLIRecord record = {static_cast<int>(body.size()), const_cast<char*>(body.data()),
                                const_cast<wchar_t*>(format)};
        return sendQuestionnaire_(&conf, password, &record);
    }
};

// The printer names the cipher kind in its start response: 4 enciphers the body, 0 sends it as
// it is; either way with its size and checksum, which the printer checks.
TEST_F(Questionnaire, BodyArrivesAsTheCipherKindAsks)
{
    struct Case {
        const wchar_t* cipher;
        const wchar_t* size;
    } const cases[] = {
        {L"4", L"48"},  // padded to the cipher's block
        {L"0", L"43"},
    };
    const std::string body = "industry=3;purpose=1,4;size=2;consumables=1";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.cipher)));
        // Each case starts from a reset simulator, since operations() is compared as a whole and
        // commands()[1] must be this case's SendData.
        simReset_();
        set(L"cipher", c.cipher);
        ASSERT_EQ(0, send(L"", body));
        EXPECT_EQ(body, bodyOf(lastQuestionnaire()));
        EXPECT_EQ((std::vector<std::wstring>{L"pli/StartResource", L"pli/SendData", L"pli/EndResource"}), operations());
        std::wstring sendLine = commands()[1];
        EXPECT_NE(std::wstring::npos, sendLine.find(L"ormi:format=ENQ_TYPE1"));
        // The announced size is the one after padding: 43 bytes of text become 48 under cipher 4
        // and stay 43 under cipher 0. The #data size must agree with it.
        EXPECT_NE(std::wstring::npos, sendLine.find(std::wstring(L"ormi:datasize=") + c.size));
        EXPECT_NE(std::wstring::npos, sendLine.find(L"vbr:zkdatakey6="));
        EXPECT_NE(std::wstring::npos, sendLine.find(L"ormi:continue=OFF"));
        EXPECT_NE(std::wstring::npos, sendLine.find(std::wstring(L"#data=") + c.size));
        EXPECT_EQ(std::wstring::npos, sendLine.find(L"industry"));
    }
}

TEST_F(Questionnaire, WithPasswordAndLargerBodies)
{
    set(L"password", L"admin=Zk-1234");
    // Covers an empty body, one byte short of 16, exactly 16, and a body of many blocks.
    for (size_t size : {0u, 15u, 16u, 5000u}) {
        std::string body(size, 'q');
        // The pattern repeats every 23 bytes, which shares no factor with 16, so neighbouring
        // 16-byte blocks differ and a swapped or repeated one would show.
        for (size_t i = 0; i < size; ++i)
            body[i] = static_cast<char>('a' + i % 23);
        ASSERT_EQ(0, send(L"admin=Zk-1234", body)) << size;
        EXPECT_EQ(body, bodyOf(lastQuestionnaire())) << size;
    }
    EXPECT_EQ(17, send(L"admin=nope", "x"));
}

TEST_F(Questionnaire, StartWithoutJobIdSendsNoBody)
{
    set(L"omit_jobid", L"1");
    EXPECT_EQ(0, send(L"", "body"));  // without a job id only the start's result counts
    // EndResource is missing as well as SendData, so a result of 0 does not prove that the
    // questionnaire arrived.
    EXPECT_EQ((std::vector<std::wstring>{L"pli/StartResource"}), operations());
    EXPECT_TRUE(lastQuestionnaire().empty());
}

TEST_F(Questionnaire, CipherParametersMustBeExact)
{
    set(L"cipher_params_extra", L"0");  // seventeen characters
    EXPECT_EQ(1, send(L"", "body"));
    simReset_();
    set(L"key_index", L"16");
    // The reset before this removes the overlong parameter, so the index alone causes the failure.
    // All three bad values give the same result, 1.
    EXPECT_EQ(1, send(L"", "body"));
    simReset_();
    set(L"cipher", L"7");
    EXPECT_EQ(1, send(L"", "body"));
}

TEST_F(Questionnaire, Arguments)
{
    TessComConf conf = network();
    // The record is valid at first, so each of the first three calls has a single bad argument;
    // the negative size comes last because it spoils the record.
    TessPLIRecord record = {4, const_cast<char*>("body"), const_cast<wchar_t*>(L"F")};
    EXPECT_EQ(6, sendQuestionnaire_(nullptr, L"", &record));
    EXPECT_EQ(6, sendQuestionnaire_(&conf, nullptr, &record));
    EXPECT_EQ(6, sendQuestionnaire_(&conf, L"", nullptr));
    record.size = -1;
    EXPECT_EQ(6, sendQuestionnaire_(&conf, L"", &record));
    // Arguments are checked before anything is sent, so even the start command must not appear.
    EXPECT_EQ(0, simCommandCount_());
}

TEST_F(Questionnaire, PrinterRejectsTheBody)
{
    set(L"ng.SendData", L"ParameterError");
    EXPECT_EQ(16, send(L"", "body"));
    std::vector<std::wstring> ops = operations();
    // A refused body still has to be followed by the end command, and the result stays 16 from the
    // refusal rather than that of the end.
    EXPECT_EQ(L"pli/EndResource", ops.back());
}
