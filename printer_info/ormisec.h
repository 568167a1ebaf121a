// The maker's command security scheme: key texts, block checksums, the iterated digest of the
// challenge-response authentication, the cipher key schedule and AES-128 encipherment.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "security_material.h"
#include "text.h"

namespace tess {

enum SecResult {
    SEC_OK = 0,
    SEC_MEMORY = 1,
    SEC_BUFFER_SMALL = 2,
    SEC_MISSING = 3,
    SEC_UNSUPPORTED = 5,
    SEC_BAD_ARGUMENT = 6,
    SEC_MALFORMED = 7,
    SEC_CRYPTO = 8,
    SEC_COPY = 9,
};

enum CipherKind : uint32_t { CIPHER_NONE = 0, CIPHER_AES128_CBC = 4 };

// Printer-supplied lengths are bounded before use.
constexpr size_t kMaxChallengeChars = 256;
constexpr size_t kMaxDigestInputBytes = 64;

// After the first '=' of the text; without '=', its hex digits lowered.
std::string keyText(const std::string& utf8);
uint32_t byteSum(const uint8_t* data, size_t size);
int ormisecGenerateCheckSumHashString(const SecurityMaterial& m, uint32_t sum, bool cumulative, std::string& hex);

// Checks one received block against vbr:zkdatakey6 (cumulative) or vbr:zkdatakey5 (per block).
// A declared size beyond the received data, or a malformed size, is a mismatch.
int checkBlock(const SecurityMaterial& m, const KeyValueList& params, const uint8_t* data, size_t size,
               uint32_t& runningTotal, bool& match);

int iteratedDigest(const SecurityMaterial& m, int row, const std::string& hexH, const std::string& hexC,
                   const std::string (&texts)[3], std::string& out);
// The 64-hex answer to a challenge response holding vbr:zkdatakey4 and ormi:job_description.
int authenticationAnswer(const SecurityMaterial& m, const KeyValueList& challengeResponse, const std::string& password,
                         std::string& answer);

int keySchedule(const SecurityMaterial& m, const std::string& keyText, uint32_t keyIndex, uint8_t (&key)[16],
                uint8_t (&iv)[16]);
int ormisecEncrypt(const SecurityMaterial& m, const std::string& baseKey, uint32_t kind, uint32_t keyIndex,
                   const uint8_t* data, size_t size, std::vector<uint8_t>& out);
int ormisecDecrypt(const SecurityMaterial& m, const std::string& baseKey, uint32_t kind, uint32_t keyIndex,
                   const uint8_t* data, size_t size, std::vector<uint8_t>& out);

// vbr:zkdatakey7 of a start response: exactly 16 hex characters, cipher kind and key index.
bool getEncryptionParam(const std::string& value, uint32_t& kind, uint32_t& keyIndex);

// Deciphers a usage record with its hints; reports the size including the trailing NUL.
int decipherRecord(const SecurityMaterial& m, const uint8_t* data, size_t size, const std::string& keyTextArgument,
                   const KeyValueList& hints, uint8_t* out, size_t outSize, size_t& reported);

}  // namespace tess
