/*
 * Turns bytes into upper-case hexadecimal text, either as an MD5 checksum or as an enciphered
 * payload, through CryptoAPI. EncipherPayload hashes the date text, derives an RC4 key from that
 * hash and encrypts; when a provider, key or encryption step fails, it hands the untouched payload
 * to XorPayload, which uses the MD5 digest of the same text as a repeating pad. The returned
 * method letter tells a reader which of the two ran. Three small wrappers own the CryptoAPI
 * handles and release them on each return path.
 */
#include "payload_cipher.h"

#include <windows.h>
#include <wincrypt.h>
#include <algorithm>
#include <vector>

namespace {

// Hex text must stay below the 32768-byte record buffers.
constexpr size_t kHexLimit = 32768;

class CryptProvider {
public:
    ~CryptProvider()
    {
        if (handle_)
            CryptReleaseContext(handle_, 0);
    }
    // Tries a context without stored keys first and creates a key container only when the error is
    // NTE_BAD_KEYSET. The handle is zeroed after a failure so that the destructor has nothing to
    // release.
    bool AcquireEnhanced()
    {
        if (CryptAcquireContextW(&handle_, nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
            return true;
        handle_ = 0;
        if (GetLastError() != static_cast<DWORD>(NTE_BAD_KEYSET))
            return false;
        if (CryptAcquireContextW(&handle_, nullptr, MS_ENHANCED_PROV_W, PROV_RSA_FULL, CRYPT_NEWKEYSET))
            return true;
        handle_ = 0;
        return false;
    }
    bool AcquireDefault()
    {
        if (CryptAcquireContextW(&handle_, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
            return true;
        handle_ = 0;
        return false;
    }
    HCRYPTPROV get() const { return handle_; }

private:
    HCRYPTPROV handle_ = 0;
};

class CryptHash {
public:
    ~CryptHash()
    {
        if (handle_)
            CryptDestroyHash(handle_);
    }
    bool CreateMd5(HCRYPTPROV provider, const void* data, size_t length)
    {
        if (!CryptCreateHash(provider, CALG_MD5, 0, 0, &handle_)) {
            handle_ = 0;
            return false;
        }
        // A failure here leaves the hash handle set, and the destructor destroys it.
        return CryptHashData(handle_, static_cast<const BYTE*>(data), static_cast<DWORD>(length), 0) != FALSE;
    }
    bool Digest(unsigned char (&out)[16]) const
    {
        DWORD size = sizeof out;
        return CryptGetHashParam(handle_, HP_HASHVAL, out, &size, 0) && size == sizeof out;
    }
    HCRYPTHASH get() const { return handle_; }

private:
    HCRYPTHASH handle_ = 0;
};

class CryptKey {
public:
    ~CryptKey()
    {
        if (handle_)
            CryptDestroyKey(handle_);
    }
    bool DeriveRc4(HCRYPTPROV provider, HCRYPTHASH hash)
    {
        // The upper 16 bits of the flags carry the key length in bits, so this asks for a 128-bit
        // key.
        if (CryptDeriveKey(provider, CALG_RC4, hash, 128u << 16, &handle_))
            return true;
        handle_ = 0;
        return false;
    }
    HCRYPTKEY get() const { return handle_; }

private:
    HCRYPTKEY handle_ = 0;
};

bool Md5Digest(HCRYPTPROV provider, const void* data, size_t length, unsigned char (&digest)[16])
{
    CryptHash hash;
    return hash.CreateMd5(provider, data, length) && hash.Digest(digest);
}

}  // namespace

std::string HexText(const unsigned char* data, size_t length)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0x0F];
    }
    return out;
}

std::string Md5Hex(const char* data, size_t length)
{
    CryptProvider provider;
    unsigned char digest[16];
    if (!provider.AcquireDefault() || !Md5Digest(provider.get(), data, length, digest))
        return {};
    return HexText(digest, sizeof digest);
}

EncipheredPayload EncipherPayload(const std::string& dateText, const char* payload, size_t length)
{
    // Each byte becomes two digits: 16383 bytes give 32766 and pass, 16384 give 32768 and are
    // refused.
    if (length * 2 >= kHexLimit)
        return {};
    // Declaration order matters: destruction runs in reverse, so the key and hash go before the
    // provider they belong to.
    CryptProvider provider;
    CryptHash hash;
    CryptKey key;
    if (!provider.AcquireEnhanced() || !hash.CreateMd5(provider.get(), dateText.data(), dateText.size()) ||
        !key.DeriveRc4(provider.get(), hash.get()))
        return XorPayload(dateText, payload, length);
    // One spare byte keeps the buffer valid for an empty payload.
    std::vector<unsigned char> data(length + 1);
    std::copy(payload, payload + length, data.begin());
    DWORD size = static_cast<DWORD>(length);
    if (!CryptEncrypt(key.get(), 0, TRUE, 0, data.data(), &size, static_cast<DWORD>(length)) ||
        size * 2 >= kHexLimit)
        return XorPayload(dateText, payload, length);
    return {'R', HexText(data.data(), size)};
}

EncipheredPayload XorPayload(const std::string& dateText, const char* payload, size_t length)
{
    if (length * 2 >= kHexLimit)
        return {};
    CryptProvider provider;
    unsigned char digest[16];
    if (!provider.AcquireDefault() || !Md5Digest(provider.get(), dateText.data(), dateText.size(), digest))
        return {};
    std::vector<unsigned char> data(payload, payload + length);
    // The 16-byte digest repeats, so byte 16 meets digest[0] again; applying the same pad twice
    // restores the payload.
    for (size_t i = 0; i < data.size(); ++i)
        data[i] ^= digest[i % 16];
    return {'X', HexText(data.data(), data.size())};
}
