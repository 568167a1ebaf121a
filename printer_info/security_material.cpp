/*
 * Loads the tables and texts of the security setting from ormisec.ini in the library folder and
 * refuses them unless they are well formed. The readers check each key's characters, length and
 * number ranges while copying it into a SecurityMaterial. Once the tables are in, a last pass
 * checks that the indexes they hold stay in range. The first bad key ends the load, so the
 * material may be half filled and is usable only after MATERIAL_OK. Its contents are wiped when it
 * is destroyed.
 */
#include "security_material.h"

#include <windows.h>
#include <cstring>
#include <vector>

#include "lib_path.h"
#include "library_module.h"
#include "logging.h"
#include "text.h"

namespace tess {

namespace {

constexpr wchar_t kSection[] = L"ormisec";

// The default is an empty text, so an absent key is left to the callers' length and format checks.
// On false, out may hold the characters before the bad one.
bool readAscii(const std::wstring& ini, const std::wstring& key, std::string& out)
{
    std::wstring wide = readIniString(ini, kSection, key.c_str(), L"", 512);
    out.clear();
    for (wchar_t c : wide) {
        // Limits the text to printable ASCII, which also makes the narrowing to char lossless.
        if (c < 0x20 || c > 0x7E)
            return false;
        out.push_back(static_cast<char>(c));
    }
    return true;
}

bool readText(const std::wstring& ini, const wchar_t* key, size_t length, std::string& out)
{
    if (!readAscii(ini, key, out) || out.size() != length) {
        TESS_ERROR(MATERIAL_MALFORMED, L"security setting %ls: %ls must be %u ASCII characters.", ini.c_str(), key,
                   static_cast<unsigned>(length));
        return false;
    }
    return true;
}

// Row numbers have at least two digits: prefix "Perm" and row 7 give "Perm07".
std::wstring rowKey(const wchar_t* prefix, int row)
{
    wchar_t buf[32];
    swprintf(buf, 32, L"%ls%02d", prefix, row);
    return buf;
}

// Fills a flat array, so out must have room for rows * width bytes: with width 32, row 2 starts at
// offset 64. Rows read before a bad one stay in out.
bool readRows(const std::wstring& ini, const wchar_t* prefix, int rows, size_t width, uint8_t* out)
{
    for (int row = 0; row < rows; ++row) {
        std::string text;
        std::vector<uint8_t> bytes;
        std::wstring key = rowKey(prefix, row);
        if (!readAscii(ini, key, text) || !fromHex(text, bytes) || bytes.size() != width) {
            TESS_ERROR(MATERIAL_MALFORMED, L"security setting %ls: %ls must be %u hex bytes.", ini.c_str(), key.c_str(),
                       static_cast<unsigned>(width));
            return false;
        }
        memcpy(out + row * width, bytes.data(), width);
        wipe(bytes);
    }
    return true;
}

bool readKeyIndexes(const std::wstring& ini, SecurityMaterial& m)
{
    for (int row = 0; row < 16; ++row) {
        std::string text;
        std::wstring key = rowKey(L"KeyIndex", row);
        unsigned salt = 99, iv = 99;
        char rest = 0;
        // The trailing %c catches leftovers: "3,12" converts two fields and passes, "3,12x"
        // converts three and "3" only one. A negative number wraps to a large unsigned value and
        // fails the limit of 16.
        if (!readAscii(ini, key, text) || sscanf(text.c_str(), "%u,%u%c", &salt, &iv, &rest) != 2 || salt >= 16 ||
            iv >= 16) {
            TESS_ERROR(MATERIAL_MALFORMED, L"security setting %ls: %ls must be two row numbers below 16.", ini.c_str(),
                       key.c_str());
            return false;
        }
        m.keyIndex[row][0] = salt;
        m.keyIndex[row][1] = iv;
    }
    return true;
}

// 32 entries, all below 32 and none repeated, must name each position exactly once.
bool isPermutation(const uint8_t (&row)[32])
{
    bool seen[32] = {};
    for (uint8_t index : row) {
        if (index >= 32 || seen[index])
            return false;
        seen[index] = true;
    }
    return true;
}

// Every index that the digest takes from a table must stay inside the table it names.
bool tablesConsistent(const std::wstring& ini, const SecurityMaterial& m)
{
    for (int row = 0; row < 18; ++row) {
        if (!isPermutation(m.permutation[row])) {
            TESS_ERROR(MATERIAL_MALFORMED, L"security setting %ls: Perm%02d is not a permutation of 0-31.", ini.c_str(), row);
            return false;
        }
    }
    for (int row = 0; row < 16; ++row) {
        const uint8_t* r = m.roundTable[row];
        // Byte 0 must be below 32, byte 1 counts the entries that follow, and each entry must be a
        // permutation row below 18. So 4,1,17 passes and 4,1,18 fails. The count is checked before
        // it bounds the loop.
        bool ok = r[0] < 32 && r[1] >= 1 && r[1] <= kMaxRounds;
        for (int j = 0; ok && j < r[1]; ++j)
            ok = r[2 + j] < 18;
        if (!ok) {
            TESS_ERROR(MATERIAL_MALFORMED, L"security setting %ls: Round%02d holds an index out of range.", ini.c_str(), row);
            return false;
        }
    }
    return true;
}

bool isHexText(const std::string& text)
{
    return isLowerHex(text);
}

}  // namespace

// Zeroes the arrays so that a load that stops early leaves no uninitialised bytes in them.
SecurityMaterial::SecurityMaterial()
{
    memset(roundTable, 0, sizeof roundTable);
    memset(permutation, 0, sizeof permutation);
    memset(blockTable, 0, sizeof blockTable);
    memset(keyIndex, 0, sizeof keyIndex);
    memset(salt, 0, sizeof salt);
    memset(iv, 0, sizeof iv);
}

// A new field that holds key material needs its own wipe here, as nothing clears it otherwise.
SecurityMaterial::~SecurityMaterial()
{
    wipe(authRequestValue);
    wipe(userName);
    wipe(answerText);
    wipe(blockSuffix);
    wipe(cumulativeSuffix);
    wipe(hintSuffix);
    wipe(roundTable, sizeof roundTable);
    wipe(permutation, sizeof permutation);
    wipe(blockTable, sizeof blockTable);
    wipe(keyIndex, sizeof keyIndex);
    wipe(salt, sizeof salt);
    wipe(iv, sizeof iv);
}

// An empty result means the library folder is unknown; the loader reports that as
// MATERIAL_MISSING.
std::wstring securityMaterialPath()
{
    std::wstring folder = libraryFolder();
    return folder.empty() ? std::wstring() : folder + L"\\ormisec.ini";
}

MaterialResult loadSecurityMaterial(SecurityMaterial& material)
{
    return loadSecurityMaterialFrom(securityMaterialPath(), material);
}

MaterialResult loadSecurityMaterialFrom(const std::wstring& ini, SecurityMaterial& m)
{
    if (ini.empty() || !fileExists(ini)) {
        TESS_ERROR(MATERIAL_MISSING, L"security setting file not found: [%ls].", ini.c_str());
        return MATERIAL_MISSING;
    }
    // The && chain stops at the first failure, so one error is logged. tablesConsistent must stay
    // last because it reads the tables filled before it.
    bool ok = readText(ini, L"AuthRequestValue", 32, m.authRequestValue) && readText(ini, L"UserName", 5, m.userName) &&
              readText(ini, L"AnswerText", 9, m.answerText) && readText(ini, L"BlockSuffix", 10, m.blockSuffix) &&
              readText(ini, L"CumulativeSuffix", 10, m.cumulativeSuffix) &&
              readText(ini, L"HintSuffix", 10, m.hintSuffix) &&
              readRows(ini, L"Round", 16, 10, &m.roundTable[0][0]) &&
              readRows(ini, L"Perm", 18, 32, &m.permutation[0][0]) &&
              readRows(ini, L"Block", 32, 32, &m.blockTable[0][0]) && readKeyIndexes(ini, m) &&
              readRows(ini, L"Salt", 16, 16, &m.salt[0][0]) && readRows(ini, L"Iv", 16, 16, &m.iv[0][0]) &&
              tablesConsistent(ini, m);
    if (ok && !isHexText(m.authRequestValue)) {
        TESS_ERROR(MATERIAL_MALFORMED, L"security setting %ls: AuthRequestValue must be lower-case hex.", ini.c_str());
        ok = false;
    }
    return ok ? MATERIAL_OK : MATERIAL_MALFORMED;
}

}  // namespace tess
