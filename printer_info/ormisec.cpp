/*
 * Computes block checksums, authentication answers and cipher keys, and encrypts or decrypts data.
 * Tables, salts and fixed texts come in with SecurityMaterial, and no state is kept here between
 * calls; the running checksum total belongs to the caller. Both cipher directions go through
 * runCipher, which derives the key with keyText and keySchedule. decipherRecord first checks a
 * hash over the hints, then decrypts. Results are SEC_ codes, with outputs filled in on success.
 */
#include "ormisec.h"

#include <cstring>

#include "crypto.h"

namespace tess {

namespace {

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A group of exactly 8 hex characters.
bool parseHexWord(const std::string& text, size_t at, uint32_t& value)
{
    if (text.size() < at + 8)
        return false;
    value = 0;
    for (size_t i = at; i < at + 8; ++i) {
        char c = text[i];
        if (!isHexDigit(c))
            return false;
        // Digits sort below letters in ASCII, and c | 0x20 folds upper case to lower, so both 'B'
        // and 'b' give 11.
        uint32_t digit = (c <= '9') ? uint32_t(c - '0') : uint32_t((c | 0x20) - 'a' + 10);
        value = value * 16 + digit;
    }
    return true;
}

bool parseSize(const std::string& text, size_t& value)
{
    // Ten digits at most keep the 64-bit sum from overflowing before the range check: "4294967295"
    // passes and "4294967296" is refused.
    if (text.empty() || text.size() > 10)
        return false;
    unsigned long long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + unsigned(c - '0');
    }
    if (v > 0xFFFFFFFFull)
        return false;
    value = static_cast<size_t>(v);
    return true;
}

int sha256Hex(const ByteSpan* parts, size_t count, std::string& hex)
{
    uint8_t digest[32];
    if (int rc = sha256(parts, count, digest))
        return rc == kCryptoFailure ? SEC_CRYPTO : rc;
    hex = toHex(digest, sizeof digest);
    return SEC_OK;
}

// Bytes of the buffer in the order that the permutation row names, taking only indexes below n.
std::vector<uint8_t> permute(const uint8_t (&row)[32], const std::vector<uint8_t>& buffer)
{
    std::vector<uint8_t> out;
    out.reserve(buffer.size());
    // Indexes beyond a short buffer are skipped: with 4 bytes, row entries 3, 9, 0 yield byte 3
    // and then byte 0. Bytes from position 32 on follow unchanged.
    for (uint8_t index : row) {
        if (index < buffer.size())
            out.push_back(buffer[index]);
    }
    for (size_t i = 32; i < buffer.size(); ++i)
        out.push_back(buffer[i]);
    return out;
}

int runCipher(const SecurityMaterial& m, bool encrypt, const std::string& baseKey, uint32_t kind, uint32_t keyIndex,
              const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    // The index is checked before the kind, so even CIPHER_NONE, which merely copies the data,
    // refuses an index of 16 or more.
    if (keyIndex >= 16)
        return SEC_UNSUPPORTED;
    if (kind == CIPHER_NONE) {
        out.assign(data, data + size);
        return SEC_OK;
    }
    if (kind != CIPHER_AES128_CBC)
        return SEC_UNSUPPORTED;
    CryptoSession session;
    std::string text = keyText(baseKey);
    uint8_t key[16], iv[16];
    int rc = keySchedule(m, text, keyIndex, key, iv);
    wipe(text);
    // aes128Cbc returns nonzero on failure, hence the order of the two codes. The key is wiped
    // below on either outcome.
    if (rc == SEC_OK)
        rc = aes128Cbc(encrypt, key, iv, data, size, out) ? SEC_CRYPTO : SEC_OK;
    wipe(key, sizeof key);
    return rc;
}

}  // namespace

// Text after the first '=' is taken as it stands: "id=Abc" gives "Abc". Without '=', only hex
// digits are kept, in lower case, so "12-AB" gives "12ab".
std::string keyText(const std::string& utf8)
{
    size_t equals = utf8.find('=');
    if (equals != std::string::npos)
        return utf8.substr(equals + 1);
    std::string out;
    for (char c : utf8) {
        if (isHexDigit(c))
            out.push_back((c >= 'A' && c <= 'F') ? char(c | 0x20) : c);
    }
    return out;
}

uint32_t byteSum(const uint8_t* data, size_t size)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < size; ++i)
        sum += data[i];
    return sum;
}

int ormisecGenerateCheckSumHashString(const SecurityMaterial& m, uint32_t sum, bool cumulative, std::string& hex)
{
    // The sum is hashed as four bytes, highest first, so the result does not depend on the
    // machine's byte order: 258 becomes 0, 0, 1, 2.
    uint8_t prefix[4] = {uint8_t(sum >> 24), uint8_t(sum >> 16), uint8_t(sum >> 8), uint8_t(sum)};
    const std::string& suffix = cumulative ? m.cumulativeSuffix : m.blockSuffix;
    ByteSpan parts[] = {{prefix, 4}, {suffix.data(), suffix.size()}};
    return sha256Hex(parts, 2, hex);
}

// A mismatch is no error: the result is SEC_OK with match false, so callers must look at both.
// When both keys are present the cumulative one decides.
int checkBlock(const SecurityMaterial& m, const KeyValueList& params, const uint8_t* data, size_t size,
               uint32_t& runningTotal, bool& match)
{
    match = false;
    const std::string* declared = findKey(params, "ormi:datasize");
    const std::string* cumulative = findKey(params, "vbr:zkdatakey6");
    const std::string* perBlock = findKey(params, "vbr:zkdatakey5");
    if (!declared || (!cumulative && !perBlock))
        return SEC_MISSING;
    size_t count = 0;
    // The declared size may be smaller than the buffer, and then only that many bytes are summed.
    // Null data is accepted only with a declared size of 0.
    if (!parseSize(*declared, count) || count > size || (count > 0 && !data))
        return SEC_MALFORMED;
    uint32_t sum = byteSum(data, count);
    std::string expected;
    int rc = cumulative ? ormisecGenerateCheckSumHashString(m, runningTotal + sum, true, expected)
                        : ormisecGenerateCheckSumHashString(m, sum, false, expected);
    // The total grows even when this block has only its own hash or hashing failed, so a later
    // cumulative check covers it. After blocks summing to 300 and 200, the second cumulative hash
    // is over 500. Blocks refused above add nothing.
    runningTotal += sum;
    if (rc != SEC_OK)
        return rc;
    match = equalsNoCase(expected, cumulative ? *cumulative : *perBlock);
    return SEC_OK;
}

// Each round permutes the buffer, appends a block chosen by one of its own bytes and hashes the
// result into the next buffer. Table row r holds the selector position, the round count and then
// one permutation number per round.
int iteratedDigest(const SecurityMaterial& m, int row, const std::string& hexH, const std::string& hexC,
                   const std::string (&texts)[3], std::string& out)
{
    if (row < 0 || row >= 16)
        return SEC_BAD_ARGUMENT;
    std::vector<uint8_t> buffer, challenge;
    if (!fromHex(hexH, buffer) || buffer.size() > kMaxDigestInputBytes)
        return SEC_MALFORMED;
    if (hexC.size() > kMaxChallengeChars || !fromHex(hexC, challenge))
        return SEC_MALFORMED;
    const uint8_t* r = m.roundTable[row];
    size_t selector = r[0];
    // A count of 0 still runs one round. The upper limit bounds j, which indexes r[2 + j] below.
    int rounds = r[1] < 1 ? 1 : r[1];
    if (rounds > kMaxRounds)
        return SEC_MALFORMED;
    for (int j = 0; j < rounds; ++j) {
        if (r[2 + j] >= 18)
            return SEC_MALFORMED;
        std::vector<uint8_t> next = permute(m.permutation[r[2 + j]], buffer);
        // The challenge and the three texts enter in the first round only; later rounds start from
        // the 32-byte digest before them.
        if (j == 0) {
            next.insert(next.end(), challenge.begin(), challenge.end());
            for (const std::string& text : texts)
                next.insert(next.end(), text.begin(), text.end());
        }
        // The position must fall inside the bytes joined so far, and a short input can be too
        // small for it.
        if (selector >= next.size())
            return SEC_MALFORMED;
        // Keeping the low five bits selects one of 32 blocks: 0x47 picks block 7.
        const uint8_t* block = m.blockTable[next[selector] & 31];
        next.insert(next.end(), block, block + 32);
        uint8_t digest[32];
        int rc = sha256(next.data(), next.size(), digest);
        // Wiped before rc is examined, so the failure path leaves no working data behind either.
        wipe(next);
        wipe(buffer);
        if (rc)
            return SEC_CRYPTO;
        buffer.assign(digest, digest + 32);
        wipe(digest, sizeof digest);
    }
    out = toHex(buffer.data(), buffer.size());
    wipe(buffer);
    return SEC_OK;
}

int authenticationAnswer(const SecurityMaterial& m, const KeyValueList& response, const std::string& password,
                         std::string& answer)
{
    const std::string* challenge = findKey(response, "vbr:zkdatakey4");
    const std::string* jobDescription = findKey(response, "ormi:job_description");
    if (!challenge || !jobDescription)
        return SEC_MISSING;
    // The challenge is hex text with two digits per byte, so an odd length cannot be decoded;
    // upper-case digits are refused too.
    if (challenge->empty() || challenge->size() % 2 != 0 || challenge->size() > kMaxChallengeChars ||
        !isLowerHex(*challenge))
        return SEC_MALFORMED;
    CryptoSession session;
    std::string text = keyText(password);
    uint8_t digest[32];
    int rc = sha256(text.data(), text.size(), digest);
    wipe(text);
    if (rc)
        return SEC_CRYPTO;
    // The password enters the rounds as the hex form of its SHA-256 hash, not as text.
    std::string p = toHex(digest, sizeof digest);
    wipe(digest, sizeof digest);
    // iteratedDigest joins these texts without separators, so their order is part of the answer.
    const std::string texts[3] = {m.answerText, *jobDescription, m.userName};
    rc = iteratedDigest(m, 4, p, *challenge, texts, answer);
    wipe(p);
    return rc;
}

// The key is the last 16 bytes of SHA-256 over the text's own SHA-256 followed by 16 salt bytes.
// The IV is copied from its table and depends on keyIndex alone, not on the text.
int keySchedule(const SecurityMaterial& m, const std::string& text, uint32_t keyIndex, uint8_t (&key)[16],
                uint8_t (&iv)[16])
{
    if (keyIndex >= 16)
        return SEC_UNSUPPORTED;
    uint32_t saltRow = m.keyIndex[keyIndex][0];
    uint32_t ivRow = m.keyIndex[keyIndex][1];
    // The row numbers come from the material itself, so they are checked before they index the
    // salt and IV tables.
    if (saltRow >= 16 || ivRow >= 16)
        return SEC_MALFORMED;
    uint8_t d1[32], d2[32];
    if (sha256(text.data(), text.size(), d1))
        return SEC_CRYPTO;
    ByteSpan parts[] = {{d1, sizeof d1}, {m.salt[saltRow], 16}};
    int rc = sha256(parts, 2, d2);
    wipe(d1, sizeof d1);
    if (rc)
        return SEC_CRYPTO;
    memcpy(key, d2 + 16, 16);
    memcpy(iv, m.iv[ivRow], 16);
    wipe(d2, sizeof d2);
    return SEC_OK;
}

int ormisecEncrypt(const SecurityMaterial& m, const std::string& baseKey, uint32_t kind, uint32_t keyIndex,
                   const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    return runCipher(m, true, baseKey, kind, keyIndex, data, size, out);
}

int ormisecDecrypt(const SecurityMaterial& m, const std::string& baseKey, uint32_t kind, uint32_t keyIndex,
                   const uint8_t* data, size_t size, std::vector<uint8_t>& out)
{
    return runCipher(m, false, baseKey, kind, keyIndex, data, size, out);
}

bool getEncryptionParam(const std::string& value, uint32_t& kind, uint32_t& keyIndex)
{
    uint32_t first = 0, second = 0;
    // Exactly 16 hex digits are required, and both outputs stay untouched on failure.
    // "0000000100000003" gives kind 1 and index 3; the upper 16 bits of each word are dropped.
    if (value.size() != 16 || !parseHexWord(value, 0, first) || !parseHexWord(value, 8, second))
        return false;
    kind = first & 0xFFFF;
    keyIndex = second & 0xFFFF;
    return true;
}

int decipherRecord(const SecurityMaterial& m, const uint8_t* data, size_t size, const std::string& keyTextArgument,
                   const KeyValueList& hints, uint8_t* out, size_t outSize, size_t& reported)
{
    const std::string* params = findKey(hints, "vbr:zkdatakey7");
    const std::string* check = findKey(hints, "vbr:zkdatakey8");
    const std::string* jobId = findKey(hints, "ormi:jobID");
    const std::string* jobDescription = findKey(hints, "ormi:job_description");
    if (!params || !check || !jobId || !jobDescription)
        return SEC_MISSING;
    uint32_t kind = 0, keyIndex = 0;
    // Both words are used in full here, unlike in getEncryptionParam, and text after the sixteenth
    // digit is not parsed but still enters the hash below.
    if (!parseHexWord(*params, 0, kind) || !parseHexWord(*params, 8, keyIndex))
        return SEC_MALFORMED;
    ByteSpan parts[] = {{jobDescription->data(), jobDescription->size()},
                        {jobId->data(), jobId->size()},
                        {params->data(), params->size()},
                        {m.hintSuffix.data(), m.hintSuffix.size()}};
    std::string expected;
    if (int rc = sha256Hex(parts, 4, expected))
        return rc;
    // Hints that do not match their hash end the call before anything is decrypted, with the same
    // code as badly formed ones.
    if (!equalsNoCase(expected, *check))
        return SEC_MALFORMED;
    std::vector<uint8_t> plain;
    if (int rc = ormisecDecrypt(m, keyTextArgument, kind, keyIndex, data, size, plain))
        return rc;
    // Set before the size test so that a caller with too little room learns how much to provide:
    // 100 plain bytes need 101, as a zero byte is added. On SEC_BUFFER_SMALL out is left
    // untouched.
    reported = plain.size() + 1;
    if (outSize < reported) {
        wipe(plain);
        return SEC_BUFFER_SMALL;
    }
    if (!plain.empty())
        memcpy(out, plain.data(), plain.size());
    out[plain.size()] = 0;
    wipe(plain);
    return SEC_OK;
}

}  // namespace tess
