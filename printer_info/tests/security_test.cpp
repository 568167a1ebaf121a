// The security scheme: key material setting, block checksums, the authentication answer and
// the ciphers, checked against the simulated printer's independent implementation.
#include <gtest/gtest.h>

#include <fstream>

#include "ormisec.h"
#include "security_material.h"
#include "sim_security.h"
#include "test_support.h"

using namespace tess;

namespace {

// Both sides read the same key file, so when a test compares their outputs, any difference comes
// from the computation and not from the keys. The checks in the constructor are EXPECTs: a failed
// load is recorded and the test body still runs.
struct Material {
    SecurityMaterial library;
    sim::PrinterSecurity printer;
    Material()
    {
        EXPECT_EQ(MATERIAL_OK, loadSecurityMaterial(library));
        EXPECT_TRUE(printer.load(securityMaterialPath()));
    }
};

std::string shippedIni()
{
    return testsupport::ReadBytes(securityMaterialPath());
}

// Swaps the value of one key in the ini text and leaves every other byte alone. An ASSERT leaves
// only this helper, so with an unknown key the caller carries on with the unchanged text.
void replaceLine(std::string& ini, const std::string& key, const std::string& value)
{
    // The leading newline ties the match to the start of a line, so a key name inside another key
    // or a value is not hit. It also means that a key on the very first line is not found.
    size_t at = ini.find("\n" + key + "=");
    ASSERT_NE(std::string::npos, at) << key;
    size_t end = ini.find('\n', at + 1);
    // Position at + 1 keeps the newline in front of the key. The replaced range stops before the
    // next newline and so takes the carriage return with it, which is why one is put back. On a
    // last line without a newline, replace simply runs to the end of the text.
    ini.replace(at + 1, end - at - 1, key + "=" + value + "\r");
}

// Each call starts again from the shipped bytes and writes its own copy, so changes do not add up
// from case to case and the shipped file stays as it is.
MaterialResult loadVariant(const std::string& key, const std::string& value)
{
    testsupport::TempDir dir(L"tessmat");
    std::string ini = shippedIni();
    replaceLine(ini, key, value);
    std::wstring path = dir.file(L"ormisec.ini");
    testsupport::WriteBytes(path, ini.data(), ini.size());
    SecurityMaterial m;
    return loadSecurityMaterialFrom(path, m);
}

// The declared size is passed separately from the data, so a test can announce a length that
// differs from the buffer it hands over.
KeyValueList blockParams(size_t declared, const std::string& key, const std::string& value)
{
    return {{"ormi:datasize", std::to_string(declared)}, {key, value}};
}

}  // namespace

TEST(SecurityMaterialSetting, ShippedDefaultLoads)
{
    SecurityMaterial m;
    ASSERT_EQ(MATERIAL_OK, loadSecurityMaterial(m));
    EXPECT_EQ(32u, m.authRequestValue.size());
    EXPECT_EQ(5u, m.userName.size());
    EXPECT_EQ(9u, m.answerText.size());
}

TEST(SecurityMaterialSetting, MissingOrMalformedIsReported)
{
    SecurityMaterial m;
    EXPECT_EQ(MATERIAL_MISSING, loadSecurityMaterialFrom(L"C:\\no\\such\\ormisec.ini", m));
    // Each row spoils one entry of an otherwise shipped file. "ABCD" has four characters where the
    // shipped user name has five, "3" lacks the second number that "16,2" has, and the value for
    // Iv15 starts with two characters that are not hex digits.
    struct Case {
        const char* key;
        const char* value;
    } const cases[] = {
        {"UserName", "ABCD"},
        {"AuthRequestValue", "964202E5C59EEF18F71AC2345B8CDE76"},
        {"Perm03", "0000000000000000000000000000000000000000000000000000000000000000"},
        {"Round04", "20050000000000000000"},
        {"Round04", "00090000000000000000"},
        {"Round04", "00031200000000000000"},
        {"KeyIndex05", "16,2"},
        {"KeyIndex05", "3"},
        {"Salt02", "00ff"},
        {"Iv15", "zz0102030405060708090a0b0c0d0e0f"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MATERIAL_MALFORMED, loadVariant(c.key, c.value)) << c.key << "=" << c.value;
}

TEST(BlockChecksum, HashStringsAgreeWithThePrinter)
{
    Material m;
    // The values cover zero, small sums, the largest 32-bit sum and 0x01020304, whose four bytes
    // all differ, so that a slip in byte order would change the result.
    for (uint32_t sum : {0u, 1u, 255u, 0x01020304u, 0xFFFFFFFFu}) {
        std::string cumulative, perBlock;
        ASSERT_EQ(0, ormisecGenerateCheckSumHashString(m.library, sum, true, cumulative));
        ASSERT_EQ(0, ormisecGenerateCheckSumHashString(m.library, sum, false, perBlock));
        EXPECT_EQ(m.printer.checksum(sum, true), cumulative);
        EXPECT_EQ(m.printer.checksum(sum, false), perBlock);
        // One sum must give different strings in the two forms; otherwise the tests could not tell
        // if the wrong form had been used.
        EXPECT_NE(cumulative, perBlock);
        EXPECT_EQ(64u, cumulative.size());
    }
}

TEST(BlockChecksum, RunningTotalOverBlocks)
{
    Material m;
    // The byte sums are 10 * 3 = 30 for a, 0 for the empty b and 5 * 250 = 1250 for c.
    std::vector<uint8_t> a(10, 3), b, c = {250, 250, 250, 250, 250};
    uint32_t total = 0;
    bool match = false;
    // The total is passed in and out: it starts at 0, and the printer's checksum has to be that of
    // the total after this block, here 30.
    ASSERT_EQ(0, checkBlock(m.library, blockParams(10, "vbr:zkdatakey6", m.printer.checksum(30, true)), a.data(), 10,
                            total, match));
    EXPECT_TRUE(match);
    // An empty block is valid and leaves the total at 30, so the same checksum matches again. The
    // data pointer of an empty vector may be null.
    ASSERT_EQ(0, checkBlock(m.library, blockParams(0, "vbr:zkdatakey6", m.printer.checksum(30, true)), b.data(), 0,
                            total, match));
    EXPECT_TRUE(match);
    // 30 + 1250 = 1280, so this passes only if the total has survived from the earlier calls.
    ASSERT_EQ(0, checkBlock(m.library, blockParams(5, "vbr:zkdatakey6", m.printer.checksum(1280, true)), c.data(), 5,
                            total, match));
    EXPECT_TRUE(match);
    EXPECT_EQ(1280u, total);

    // Per-block form ignores the running total; case of the hex digits does not matter.
    std::string upper = m.printer.checksum(1250, false);
    for (char& ch : upper)
        ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    ASSERT_EQ(0, checkBlock(m.library, blockParams(5, "vbr:zkdatakey5", upper), c.data(), 5, total, match));
    EXPECT_TRUE(match);
    // A sum that is off by one still returns 0. A mismatch is reported through match alone, so a
    // caller has to look at both.
    ASSERT_EQ(0, checkBlock(m.library, blockParams(5, "vbr:zkdatakey5", m.printer.checksum(1251, false)), c.data(), 5,
                            total, match));
    EXPECT_FALSE(match);
}

TEST(BlockChecksum, PrinterLengthsAreBounded)
{
    Material m;
    std::vector<uint8_t> data(8, 1);
    uint32_t total = 0;
    // Starts as true so that the check after the first call shows that a refused block clears it.
    bool match = true;
    // Nine bytes are declared but only eight are there. The checksum is right for the eight (8 * 1
    // = 8), so the size alone causes the refusal.
    EXPECT_EQ(SEC_MALFORMED, checkBlock(m.library, blockParams(9, "vbr:zkdatakey5", m.printer.checksum(8, false)),
                                        data.data(), 8, total, match));
    EXPECT_FALSE(match);
    KeyValueList negative = {{"ormi:datasize", "-1"}, {"vbr:zkdatakey5", "00"}};
    EXPECT_EQ(SEC_MALFORMED, checkBlock(m.library, negative, data.data(), 8, total, match));
    // An absent checksum or an absent size gives SEC_MISSING, which is kept apart from a value
    // that is present but unusable.
    KeyValueList noSum = {{"ormi:datasize", "8"}};
    EXPECT_EQ(SEC_MISSING, checkBlock(m.library, noSum, data.data(), 8, total, match));
    KeyValueList noSize = {{"vbr:zkdatakey5", "00"}};
    EXPECT_EQ(SEC_MISSING, checkBlock(m.library, noSize, data.data(), 8, total, match));
}

TEST(AuthenticationAnswer, AgreesWithThePrinter)
{
    Material m;
    // Four forms of password: with an equals sign, hex pairs with colons, plain words, and empty.
    // The empty one must still produce a full answer.
    const char* passwords[] = {"secret=abc", "0A:1b:FF", "plain words", ""};
    for (const char* password : passwords) {
        std::string challenge = "00ff10a0b1c2d3e4f5";
        std::string description = "0d5c3a1e-2222-4f4f-9999-0123456789ab";
        KeyValueList response = {{"vbr:zkdatakey4", challenge}, {"ormi:job_description", description}};
        std::string answer;
        ASSERT_EQ(0, authenticationAnswer(m.library, response, password, answer));
        EXPECT_EQ(m.printer.answer(password, challenge, description), answer) << password;
        EXPECT_EQ(64u, answer.size());
    }
}

TEST(AuthenticationAnswer, ChallengeFormChecked)
{
    Material m;
    // The challenge must be a non-empty, even-length, lower-case hex string of limited length.
    // "abc" is odd, "ABCD" is upper case, and the 300 characters are valid digits in even number,
    // so only their length is wrong. The last row is the accepted counterpart, which shows that
    // the other rows fail for their own defect.
    struct Case {
        KeyValueList response;
        int result;
    } const cases[] = {
        {{{"vbr:zkdatakey4", "abc"}, {"ormi:job_description", "d"}}, SEC_MALFORMED},
        {{{"vbr:zkdatakey4", "ABCD"}, {"ormi:job_description", "d"}}, SEC_MALFORMED},
        {{{"vbr:zkdatakey4", ""}, {"ormi:job_description", "d"}}, SEC_MALFORMED},
        {{{"vbr:zkdatakey4", std::string(300, 'a')}, {"ormi:job_description", "d"}}, SEC_MALFORMED},
        {{{"vbr:zkdatakey4", "abcd"}}, SEC_MISSING},
        {{{"ormi:job_description", "d"}}, SEC_MISSING},
        {{{"vbr:zkdatakey4", "abcd"}, {"ormi:job_description", "d"}}, SEC_OK},
    };
    for (const Case& c : cases) {
        std::string answer;
        EXPECT_EQ(c.result, authenticationAnswer(m.library, c.response, "pw=1", answer));
    }
}

TEST(CipherKeySchedule, EnciphermentAgreesWithThePrinter)
{
    Material m;
    // 100 bytes are six AES blocks of 16 and 4 bytes more, so the comparison also covers how the
    // last, partial block is filled up.
    std::vector<uint8_t> plain(100);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i);
    // The first, a middle and the last accepted key index; 16 is refused further down.
    for (uint32_t index : {0u, 7u, 15u}) {
        std::vector<uint8_t> sealed;
        ASSERT_EQ(0, ormisecEncrypt(m.library, "key=k1", CIPHER_AES128_CBC, index, plain.data(), plain.size(), sealed));
        EXPECT_EQ(m.printer.encipher("key=k1", CIPHER_AES128_CBC, index, plain), sealed);
    }
    std::vector<uint8_t> out;
    // Without a cipher the bytes come out unchanged and the key text plays no part in the result.
    EXPECT_EQ(0, ormisecEncrypt(m.library, "k", CIPHER_NONE, 0, plain.data(), plain.size(), out));
    EXPECT_EQ(plain, out);
    EXPECT_EQ(SEC_UNSUPPORTED, ormisecEncrypt(m.library, "k", CIPHER_AES128_CBC, 16, plain.data(), plain.size(), out));
    EXPECT_EQ(SEC_UNSUPPORTED, ormisecEncrypt(m.library, "k", 3, 1, plain.data(), plain.size(), out));
}

TEST(RecordDecipherment, HintsChecked)
{
    Material m;
    std::string text = "usage record text";
    std::vector<uint8_t> plain(text.begin(), text.end());
    // Two groups of eight hex digits, the cipher kind 4 and the key index 9. They must agree with
    // the numbers given to encipher on the next line.
    std::string params = "0000000400000009";
    std::vector<uint8_t> sealed = m.printer.encipher("k=abc", 4, 9, plain);
    // The order of the entries matters to this test: below, entry 2 is addressed as the parameters
    // and entry 3 as the check value.
    KeyValueList hints = {{"ormi:jobID", "00004711"},
                          {"ormi:job_description", "desc"},
                          {"vbr:zkdatakey7", params},
                          {"vbr:zkdatakey8", m.printer.hintCheck("desc", "00004711", params)}};
    std::vector<uint8_t> out(sealed.size() + 1);
    size_t reported = 0;
    ASSERT_EQ(0, decipherRecord(m.library, sealed.data(), sealed.size(), "k=abc", hints, out.data(), out.size(),
                                reported));
    // The reported size counts a terminating null: 17 characters of text give 18.
    EXPECT_EQ(text.size() + 1, reported);
    EXPECT_EQ(text, std::string(reinterpret_cast<char*>(out.data())));
    // A buffer of 17 bytes is one too small. The size needed is reported all the same, so a caller
    // can allocate and try again.
    EXPECT_EQ(SEC_BUFFER_SMALL, decipherRecord(m.library, sealed.data(), sealed.size(), "k=abc", hints, out.data(),
                                               text.size(), reported));
    EXPECT_EQ(text.size() + 1, reported);

    KeyValueList wrongCheck = hints;
    // Picks a character that is sure to differ from the present one, whatever the check value
    // starts with.
    wrongCheck[3].second[0] = wrongCheck[3].second[0] == 'a' ? 'b' : 'a';
    EXPECT_EQ(SEC_MALFORMED, decipherRecord(m.library, sealed.data(), sealed.size(), "k=abc", wrongCheck, out.data(),
                                            out.size(), reported));
    // Copies the first three entries only, which leaves out the check value.
    KeyValueList missing(hints.begin(), hints.begin() + 3);
    EXPECT_EQ(SEC_MISSING, decipherRecord(m.library, sealed.data(), sealed.size(), "k=abc", missing, out.data(),
                                          out.size(), reported));
    // Seventeen characters: the decipherment reads only the first two groups.
    KeyValueList longer = hints;
    longer[2].second = params + "x";
    // The check value is computed again over the longer text; with the old one the call would fail
    // on the check and say nothing about the length.
    longer[3].second = m.printer.hintCheck("desc", "00004711", params + "x");
    EXPECT_EQ(0, decipherRecord(m.library, sealed.data(), sealed.size(), "k=abc", longer, out.data(), out.size(),
                                reported));
}
