// Known answers of SHA-256 and AES-128-CBC through CryptoAPI under Wine, agreement with the
// simulated printer's own implementation, and the strict UTF-8 of the texts the device receives.
#include <gtest/gtest.h>

#include "crypto.h"
#include "sim_crypto.h"
#include "text.h"

using namespace tess;

namespace {
// EXPECT_TRUE only records a malformed hex literal. The test carries on with whatever was decoded,
// so the first failure reported here explains the later ones.
std::vector<uint8_t> bytes(const std::string& hexText)
{
    std::vector<uint8_t> out;
    EXPECT_TRUE(fromHex(hexText, out));
    return out;
}
}  // namespace

// Each digest is checked twice, once for the library and once for the simulator, so later
// agreement between the two rests on known answers. The 56-character input matters because padding
// needs 9 more bytes: 65 no longer fit a 64-byte block and a second one is hashed.
TEST(Sha256, KnownAnswers)
{
    struct Case {
        std::string input;
        const char* digest;
    } const cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    };
    for (const Case& c : cases) {
        uint8_t digest[32];
        ASSERT_EQ(0, sha256(c.input.data(), c.input.size(), digest));
        EXPECT_EQ(c.digest, toHex(digest, 32));
        EXPECT_EQ(c.digest, sim::sha256Hex(c.input));
    }
    // No literal digest here: 1000 bytes span 16 blocks, and the two implementations are only held
    // against each other.
    std::string longInput(1000, 'a');
    uint8_t digest[32];
    ASSERT_EQ(0, sha256(longInput.data(), longInput.size(), digest));
    EXPECT_EQ(toHex(digest, 32), sim::sha256Hex(longInput));
}

TEST(Aes128Cbc, KnownAnswerAndPadding)
{
    // NIST SP 800-38A F.2.1, first two blocks.
    uint8_t key[16], iv[16];
    auto k = bytes("2b7e151628aed2a6abf7158809cf4f3c");
    auto v = bytes("000102030405060708090a0b0c0d0e0f");
    std::copy(k.begin(), k.end(), key);
    std::copy(v.begin(), v.end(), iv);
    auto plain = bytes("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    std::vector<uint8_t> out;
    ASSERT_EQ(0, aes128Cbc(true, key, iv, plain.data(), plain.size(), out));
    ASSERT_EQ(48u, out.size());  // a whole padding block follows
    // The published answer covers the first 32 bytes only. The padding block behind them is
    // checked by the comparison with the simulator below.
    EXPECT_EQ("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2", toHex(out.data(), 32));
    EXPECT_EQ(out, sim::aesCbcEncrypt(key, iv, plain));

    std::vector<uint8_t> back;
    ASSERT_EQ(0, aes128Cbc(false, key, iv, out.data(), out.size(), back));
    EXPECT_EQ(plain, back);
}

TEST(Aes128Cbc, CrossImplementationRoundTripsAndBadPadding)
{
    uint8_t key[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    uint8_t iv[16] = {};
    // Sizes around the 16-byte block edge: 0 and 15 seal to 16 bytes, 16 and 17 to 32. Size 0 also
    // passes data() of an empty vector, which may be null.
    for (size_t size : {0u, 1u, 15u, 16u, 17u, 1000u}) {
        std::vector<uint8_t> plain(size);
        for (size_t i = 0; i < size; ++i)
            plain[i] = static_cast<uint8_t>(i * 31 + 7);
        std::vector<uint8_t> sealed, opened;
        ASSERT_EQ(0, aes128Cbc(true, key, iv, plain.data(), plain.size(), sealed));
        ASSERT_TRUE(sim::aesCbcDecrypt(key, iv, sealed, opened));
        EXPECT_EQ(plain, opened);
        std::vector<uint8_t> simSealed = sim::aesCbcEncrypt(key, iv, plain);
        ASSERT_EQ(0, aes128Cbc(false, key, iv, simSealed.data(), simSealed.size(), opened));
        EXPECT_EQ(plain, opened);
    }
    // A wrong key is noticed only through the padding of the last block. Random input would slip
    // through now and then, so key, IV and text are fixed to keep the outcome repeatable.
    uint8_t wrong[16] = {9};
    std::vector<uint8_t> sealed = sim::aesCbcEncrypt(key, iv, std::vector<uint8_t>(40, 0x41)), opened;
    EXPECT_EQ(kCryptoFailure, aes128Cbc(false, wrong, iv, sealed.data(), sealed.size(), opened));
}

// Keys, passwords and hint pairs reach the device as UTF-8: a text that is not valid UTF-16 fails
// the conversion rather than reaching it with a replacement character.
TEST(Utf8Text, StrictConversionRefusesUnpairedSurrogates)
{
    std::string out;
    EXPECT_TRUE(toUtf8(std::wstring(L"k\x00e9y"), out));
    EXPECT_EQ("k\xc3\xa9y", out);
    // out still holds the previous text, so this also shows that an empty input clears it.
    EXPECT_TRUE(toUtf8(std::wstring(), out));
    EXPECT_TRUE(out.empty());
    // The literal is split because b is a hex digit and would otherwise be read as part of the
    // escape.
    EXPECT_FALSE(toUtf8(std::wstring(L"a\xd800" L"b"), out));
    EXPECT_FALSE(toUtf8(std::wstring(L"\xdc00"), out));

    KeyValueList pairs;
    EXPECT_TRUE(toUtf8(PairList{{L"name", L"\x65e5\x672c"}}, pairs));
    ASSERT_EQ(1u, pairs.size());
    EXPECT_EQ("\xe6\x97\xa5\xe6\x9c\xac", pairs[0].second);
    // One bad pair fails the whole list, although the pair before it converts.
    EXPECT_FALSE(toUtf8(PairList{{L"name", L"ok"}, {L"bad", L"\xd801"}}, pairs));
}
