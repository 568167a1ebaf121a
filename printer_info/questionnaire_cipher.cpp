#include "questionnaire_cipher.h"

#include "logging.h"
#include "ormisec.h"
#include "security_material.h"

namespace tess {

namespace {

constexpr size_t kKeyBufferBytes = 128;

int mapSchemeFailure(int rc)
{
    if (rc == SEC_MEMORY)
        return 7;
    return (rc == SEC_MISSING || rc == SEC_MALFORMED) ? 8 : 1;
}

bool startResponseCipher(const PairList& pairs, uint32_t& kind, uint32_t& keyIndex)
{
    for (const auto& pair : pairs) {
        if (pair.first != L"vbr:zkdatakey7")
            continue;
        std::string value;
        return toUtf8(pair.second, value) && getEncryptionParam(value, kind, keyIndex);
    }
    return false;
}

}  // namespace

int EncryptQuestionnaireData(const TessPLIRecord* source, std::vector<uint8_t>& enciphered, const wchar_t* format,
                             const wchar_t* baseKey, const PairList& startPairs, std::wstring& checksum)
{
    if (!source || !format || !baseKey || (source->size > 0 && !source->data) || source->size < 0) {
        TESS_ERROR(1, L"invalid parameter. pSrc=%08x, pDest=%08x, pFormat=%08x, pBaseKey=%08x, ppCheckSum=%08x",
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(source)),
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(&enciphered)),
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(format)),
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(baseKey)),
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(&checksum)));
        return 1;
    }
    std::string key;
    if (!toUtf8(baseKey, key) || key.size() >= kKeyBufferBytes) {
        wipe(key);
        TESS_ERROR(1, L"UTF8From16() fail");
        return 1;
    }
    uint32_t kind = 0, keyIndex = 0;
    if (!startResponseCipher(startPairs, kind, keyIndex)) {
        wipe(key);
        TESS_ERROR(1, L"getEncryptionParam() fail");
        return 1;
    }
    // The questionnaire body is always sent enciphered: a printer asking for kind 0 is refused.
    if (kind == CIPHER_NONE) {
        wipe(key);
        TESS_ERROR(8, L"printer asked for an unenciphered questionnaire body; refused.");
        return 8;
    }
    SecurityMaterial material;
    if (loadSecurityMaterial(material) != MATERIAL_OK) {
        wipe(key);
        return 8;
    }
    int rc = ormisecEncrypt(material, key, kind, keyIndex, static_cast<const uint8_t*>(source->data),
                            static_cast<size_t>(source->size), enciphered);
    wipe(key);
    if (rc != SEC_OK) {
        TESS_ERROR(rc, L"ormisecEncrypt() fail");
        return mapSchemeFailure(rc);
    }
    std::string hash;
    rc = ormisecGenerateCheckSumHashString(material, byteSum(enciphered.data(), enciphered.size()), true, hash);
    if (rc != SEC_OK) {
        TESS_ERROR(rc, L"ormisecGenerateCheckSumHashString() fail");
        return mapSchemeFailure(rc);
    }
    checksum.assign(hash.begin(), hash.end());
    return 0;
}

}  // namespace tess
