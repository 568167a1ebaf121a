/*
 * Enciphers a questionnaire body with the cipher kind and key index from the start response, then
 * derives the checksum from the enciphered bytes. Key text, cipher parameters and security
 * material are obtained in that order, and a failure at one step returns before the next. The
 * signature fits BodyCallback, so prepareBody of a request can receive both results through it.
 */
#include "questionnaire_cipher.h"

#include "logging.h"
#include "ormisec.h"
#include "security_material.h"

namespace tess {

namespace {

// Key text may take at most 127 bytes in UTF-8, leaving one for a terminator.
constexpr size_t kKeyBufferBytes = 128;

int mapSchemeFailure(int rc)
{
    if (rc == SEC_MEMORY)
        return TESS_NO_MEMORY;
    return (rc == SEC_MISSING || rc == SEC_MALFORMED) ? TESS_PROTOCOL_FAILURE : TESS_FAILURE;
}

bool startResponseCipher(const PairList& pairs, uint32_t& kind, uint32_t& keyIndex)
{
    // The first pair with this name decides; a later duplicate is not tried even if the first
    // value is malformed.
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
    // A null data pointer is accepted only with size 0, and negative sizes must stop here because
    // the size is later cast to size_t.
    if (!source || !format || !baseKey || (source->size > 0 && !source->data) || source->size < 0) {
        TESS_ERROR(TESS_FAILURE, L"invalid parameter. pSrc=%08x, pDest=%08x, pFormat=%08x, pBaseKey=%08x, ppCheckSum=%08x",
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(source)),
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(&enciphered)),
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(format)),
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(baseKey)),
                   static_cast<unsigned>(reinterpret_cast<uintptr_t>(&checksum)));
        return TESS_FAILURE;
    }
    std::string key;
    if (!toUtf8(baseKey, key) || key.size() >= kKeyBufferBytes) {
        wipe(key);
        TESS_ERROR(TESS_FAILURE, L"UTF8From16() fail");
        return TESS_FAILURE;
    }
    uint32_t kind = 0, keyIndex = 0;
    if (!startResponseCipher(startPairs, kind, keyIndex)) {
        wipe(key);
        TESS_ERROR(TESS_FAILURE, L"getEncryptionParam() fail");
        return TESS_FAILURE;
    }
    // Cipher kind 0 is the printer's choice of a body sent as it is, with its size and checksum.
    SecurityMaterial material;
    if (loadSecurityMaterial(material) != MATERIAL_OK) {
        wipe(key);
        return TESS_PROTOCOL_FAILURE;
    }
    int rc = ormisecEncrypt(material, key, kind, keyIndex, static_cast<const uint8_t*>(source->data),
                            static_cast<size_t>(source->size), enciphered);
    // Wiped before the result is looked at, so success and failure both leave without the key
    // text.
    wipe(key);
    if (rc != SEC_OK) {
        TESS_ERROR(rc, L"ormisecEncrypt() fail");
        return mapSchemeFailure(rc);
    }
    std::string hash;
    // The flag picks the cumulative form, which prepareBody sends as vbr:zkdatakey6.
    rc = ormisecGenerateCheckSumHashString(material, byteSum(enciphered.data(), enciphered.size()), true, hash);
    if (rc != SEC_OK) {
        TESS_ERROR(rc, L"ormisecGenerateCheckSumHashString() fail");
        return mapSchemeFailure(rc);
    }
    checksum.assign(hash.begin(), hash.end());
    return TESS_OK;
}

}  // namespace tess
