/*
 * Plays the printer's part in the command security scheme from key material read out of an ini
 * file. load fills the tables and sets loaded_ as its last step; the other methods do not look at
 * that flag, so load has to succeed first. answer, encipher and decipher all reduce the password
 * through keyText, so two spellings with the same key text give the same result. The two cipher
 * methods get key and IV from keyAndIv, while checksum and hintCheck need no password at all.
 */
#include "sim_security.h"

#include <windows.h>
#include <cstdio>
#include <cstring>

#include "sim_crypto.h"

namespace sim {

namespace {

// A missing key yields an empty string, which the size checks in load turn into a failure. Each
// character is cut to seven bits, so the values have to be plain ASCII.
std::string readValue(const std::wstring& ini, const std::wstring& key)
{
    wchar_t buf[600] = {};
    GetPrivateProfileStringW(L"ormisec", key.c_str(), L"", buf, 600, ini.c_str());
    std::string out;
    for (const wchar_t* p = buf; *p; ++p)
        out.push_back(static_cast<char>(*p & 0x7F));
    return out;
}

// Turns "4f0a" into the bytes 0x4F and 0x0A. Empty text succeeds with no bytes, so callers that
// need a length check it themselves.
bool decodeHex(const std::string& text, std::vector<uint8_t>& out)
{
    out.clear();
    if (text.size() % 2)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        if (sscanf(text.substr(i, 2).c_str(), "%2x", &value) != 1)
            return false;
        out.push_back(static_cast<uint8_t>(value));
    }
    return true;
}

// Rows sit under numbered keys, such as Round00 to Round15. A missing key decodes to an empty row
// and fails on the width, so true means that the table is complete.
bool readTable(const std::wstring& ini, const wchar_t* prefix, int rows, size_t width,
               std::vector<std::vector<uint8_t>>& table)
{
    table.clear();
    for (int i = 0; i < rows; ++i) {
        wchar_t key[32];
        swprintf(key, 32, L"%ls%02d", prefix, i);
        std::vector<uint8_t> row;
        if (!decodeHex(readValue(ini, key), row) || row.size() != width)
            return false;
        table.push_back(row);
    }
    return true;
}

}  // namespace

uint32_t byteSum(const std::vector<uint8_t>& data, size_t from, size_t count)
{
    uint32_t sum = 0;
    // Comparing i - from with count avoids the sum from + count, which would wrap for the default
    // count: 2 + SIZE_MAX is 1.
    for (size_t i = from; i < data.size() && i - from < count; ++i)
        sum += data[i];
    return sum;
}

bool PrinterSecurity::load(const std::wstring& ini)
{
    // Cleared first, so that a failed reload does not leave the object marked as loaded.
    loaded_ = false;
    authRequest_ = readValue(ini, L"AuthRequestValue");
    userName_ = readValue(ini, L"UserName");
    answerText_ = readValue(ini, L"AnswerText");
    blockSuffix_ = readValue(ini, L"BlockSuffix");
    cumulativeSuffix_ = readValue(ini, L"CumulativeSuffix");
    hintSuffix_ = readValue(ini, L"HintSuffix");
    if (authRequest_.size() != 32 || userName_.size() != 5 || answerText_.size() != 9)
        return false;
    if (!readTable(ini, L"Round", 16, 10, round_) || !readTable(ini, L"Perm", 18, 32, perm_) ||
        !readTable(ini, L"Block", 32, 32, block_) || !readTable(ini, L"Salt", 16, 16, salt_) ||
        !readTable(ini, L"Iv", 16, 16, iv_))
        return false;
    keyIndex_.clear();
    for (int i = 0; i < 16; ++i) {
        wchar_t key[32];
        swprintf(key, 32, L"KeyIndex%02d", i);
        unsigned a = 0, b = 0;
        // Both numbers index tables of 16 rows, hence the limit of 15; "3,12" means salt row 3 and
        // IV row 12.
        if (sscanf(readValue(ini, key).c_str(), "%u,%u", &a, &b) != 2 || a > 15 || b > 15)
            return false;
        keyIndex_.emplace_back(a, b);
    }
    loaded_ = true;
    return true;
}

// Text after the first '=' is taken unchanged. Without one only the hex digits stay, in lower
// case: "AB-12 xyz" becomes "ab12".
std::string PrinterSecurity::keyText(const std::string& password)
{
    size_t eq = password.find('=');
    if (eq != std::string::npos)
        return password.substr(eq + 1);
    std::string out;
    for (char c : password) {
        if (isxdigit(static_cast<unsigned char>(c)))
            out.push_back(static_cast<char>(tolower(static_cast<unsigned char>(c))));
    }
    return out;
}

std::string PrinterSecurity::checksum(uint32_t sum, bool cumulative) const
{
    std::string buffer;
    // The sum goes in high byte first: 0x01020304 becomes 01 02 03 04.
    for (int shift = 24; shift >= 0; shift -= 8)
        buffer.push_back(static_cast<char>((sum >> shift) & 0xFF));
    buffer += cumulative ? cumulativeSuffix_ : blockSuffix_;
    return sha256Hex(buffer);
}

std::string PrinterSecurity::answer(const std::string& password, const std::string& challenge,
                                    const std::string& jobDescription) const
{
    std::vector<uint8_t> state;
    decodeHex(sha256Hex(keyText(password)), state);
    std::vector<uint8_t> challengeBytes;
    decodeHex(challenge, challengeBytes);
    // Row 4 steers the loop: byte 0 is the position of the selector byte, byte 1 the number of
    // rounds, and the bytes from 2 on name the perm_ row of each round.
    const std::vector<uint8_t>& row = round_[4];
    for (int round = 0; round < row[1]; ++round) {
        const std::vector<uint8_t>& order = perm_[row[2 + round]];
        std::vector<uint8_t> mixed;
        for (uint8_t index : order) {
            if (index < state.size())
                mixed.push_back(state[index]);
        }
        // The request's own data enters once; later rounds carry it on only through the digest in
        // state.
        if (round == 0) {
            mixed.insert(mixed.end(), challengeBytes.begin(), challengeBytes.end());
            for (const std::string* text : {&answerText_, &jobDescription, &userName_})
                mixed.insert(mixed.end(), text->begin(), text->end());
        }
        // The mask keeps the row within the 32 rows of block_: a selector byte of 0x47 picks row
        // 7.
        const std::vector<uint8_t>& extra = block_[mixed.at(row[0]) & 31];
        mixed.insert(mixed.end(), extra.begin(), extra.end());
        state = sha256(mixed);
    }
    return hex(state);
}

std::string PrinterSecurity::hintCheck(const std::string& jobDescription, const std::string& jobId,
                                       const std::string& cipherParams) const
{
    return sha256Hex(jobDescription + jobId + cipherParams + hintSuffix_);
}

// The first digest with a salt row appended is hashed again, and the upper 16 bytes of that become
// the key. The IV is copied from its table and does not depend on the password. A keyIndex above
// 15 makes at() throw.
void PrinterSecurity::keyAndIv(const std::string& password, uint32_t keyIndex, uint8_t (&key)[16],
                               uint8_t (&iv)[16]) const
{
    std::string text = keyText(password);
    std::vector<uint8_t> d1 = sha256(std::vector<uint8_t>(text.begin(), text.end()));
    const auto& rows = keyIndex_.at(keyIndex);
    d1.insert(d1.end(), salt_[rows.first].begin(), salt_[rows.first].end());
    std::vector<uint8_t> d2 = sha256(d1);
    memcpy(key, d2.data() + 16, 16);
    memcpy(iv, iv_[rows.second].data(), 16);
}

std::vector<uint8_t> PrinterSecurity::encipher(const std::string& password, uint32_t kind, uint32_t keyIndex,
                                               const std::vector<uint8_t>& plain) const
{
    // Kind 0 means plain data and leaves keyIndex unused; every other kind takes the same AES-CBC
    // path, here and in decipher.
    if (kind == 0)
        return plain;
    uint8_t key[16], iv[16];
    keyAndIv(password, keyIndex, key, iv);
    return aesCbcEncrypt(key, iv, plain);
}

bool PrinterSecurity::decipher(const std::string& password, uint32_t kind, uint32_t keyIndex,
                               const std::vector<uint8_t>& cipher, std::vector<uint8_t>& plain) const
{
    if (kind == 0) {
        plain = cipher;
        return true;
    }
    uint8_t key[16], iv[16];
    keyAndIv(password, keyIndex, key, iv);
    return aesCbcDecrypt(key, iv, cipher, plain);
}

}  // namespace sim
