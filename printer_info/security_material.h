// The fixed key material of the command security scheme. It is not compiled in: it is read
// from the setting file "ormisec.ini" beside Tessline.dll, whose shipped copy holds the values
// the printers use. A missing or malformed file is reported, never replaced by built-in values.
#pragma once
#include <cstdint>
#include <string>

namespace tess {

struct SecurityMaterial {
    std::string authRequestValue;   // 32 lower-case hex characters
    std::string userName;           // 5 upper-case ASCII letters
    std::string answerText;         // 9 ASCII characters
    std::string blockSuffix;        // 10 ASCII characters each
    std::string cumulativeSuffix;
    std::string hintSuffix;
    uint8_t roundTable[16][10];     // selector position, round count, permutation row per round
    uint8_t permutation[18][32];
    uint8_t blockTable[32][32];
    uint32_t keyIndex[16][2];       // salt row, IV row
    uint8_t salt[16][16];
    uint8_t iv[16][16];

    SecurityMaterial();
    ~SecurityMaterial();
    SecurityMaterial(const SecurityMaterial&) = delete;
    SecurityMaterial& operator=(const SecurityMaterial&) = delete;
};

enum MaterialResult { MATERIAL_OK = 0, MATERIAL_MISSING = 1, MATERIAL_MALFORMED = 2 };

constexpr int kMaxRounds = 8;

// Reads and checks the setting file; every failure is logged with the item concerned.
MaterialResult loadSecurityMaterial(SecurityMaterial& material);
MaterialResult loadSecurityMaterialFrom(const std::wstring& iniPath, SecurityMaterial& material);
std::wstring securityMaterialPath();

}  // namespace tess
