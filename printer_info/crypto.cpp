/*
 * Wraps CryptoAPI hashing and AES behind calls that return 0 or an error code. Each call first
 * gets a provider through acquire, which borrows the one of the thread's current CryptoSession or,
 * without a session, opens its own. Small owner structs release the handles on every return path.
 * They are declared provider first, so a hash or key is destroyed before the provider it belongs
 * to is released.
 */
#include "crypto.h"

#include <windows.h>
#include <wincrypt.h>
#include <cstring>

#include "logging.h"
#include "text.h"

namespace tess {

namespace {

// The innermost living session of this thread. Other threads see their own pointer, so a session
// lends its handle just to calls on the thread that built it.
thread_local CryptoSession* t_session = nullptr;

struct Provider {
    HCRYPTPROV handle = 0;
    // Set when the handle belongs to a session, which releases it itself; releasing it here would
    // break the session's later calls.
    bool borrowed = false;
    ~Provider() { if (handle && !borrowed) CryptReleaseContext(handle, 0); }
};
struct Hash {
    HCRYPTHASH handle = 0;
    ~Hash() { if (handle) CryptDestroyHash(handle); }
};
struct Key {
    HCRYPTKEY handle = 0;
    ~Key() { if (handle) CryptDestroyKey(handle); }
};

int fail(const wchar_t* message)
{
    WriteTessPliLog(message, GetLastError());
    return kCryptoFailure;
}

int acquire(Provider& provider);

}  // namespace

// Stands outside the unnamed namespace because the friend declaration in CryptoSession names
// tess::SessionAccess.
struct SessionAccess {
    static bool lend(Provider& provider)
    {
        CryptoSession* session = t_session;
        if (!session)
            return false;
        // The provider is opened at the first use, so a session that does no cryptography costs
        // nothing. If opening fails, false sends acquire on to its own attempt, which logs the
        // error.
        if (!session->provider_) {
            HCRYPTPROV handle = 0;
            if (!CryptAcquireContextW(&handle, nullptr, MS_ENH_RSA_AES_PROV_W, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
                return false;
            session->provider_ = handle;
        }
        provider.handle = session->provider_;
        provider.borrowed = true;
        return true;
    }
};

// Sessions nest: the outer one is remembered and becomes current again in the destructor. They
// must therefore end in reverse order of their creation, as local objects do.
CryptoSession::CryptoSession() : previous_(t_session)
{
    t_session = this;
}

CryptoSession::~CryptoSession()
{
    if (provider_)
        CryptReleaseContext(provider_, 0);
    t_session = previous_;
}

namespace {

int acquire(Provider& provider)
{
    if (SessionAccess::lend(provider))
        return 0;
    if (!CryptAcquireContextW(&provider.handle, nullptr, MS_ENH_RSA_AES_PROV_W, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
        return fail(L"CryptAcquireContext failed.");
    return 0;
}

#pragma pack(push, 1)
// The layout CryptImportKey expects for a plain key: header, key length, then the key bytes,
// packed without gaps to 8 + 4 + 16 = 28 bytes.
struct PlainKeyBlob {
    BLOBHEADER header;
    DWORD size;
    BYTE key[16];
};
#pragma pack(pop)

int importKey(const Provider& provider, const uint8_t (&keyBytes)[16], const uint8_t (&iv)[16], Key& key)
{
    PlainKeyBlob blob = {};
    blob.header.bType = PLAINTEXTKEYBLOB;
    blob.header.bVersion = CUR_BLOB_VERSION;
    blob.header.aiKeyAlg = CALG_AES_128;
    blob.size = 16;
    memcpy(blob.key, keyBytes, 16);
    BOOL imported = CryptImportKey(provider.handle, reinterpret_cast<const BYTE*>(&blob), sizeof blob, 0, 0, &key.handle);
    // Wiped before the result is examined, so the key copy leaves the stack on failure too.
    wipe(&blob, sizeof blob);
    if (!imported)
        return fail(L"CryptImportKey failed.");
    DWORD padding = PKCS5_PADDING;
    if (!CryptSetKeyParam(key.handle, KP_PADDING, reinterpret_cast<const BYTE*>(&padding), 0))
        return fail(L"CryptSetKeyParam(padding) failed.");
    if (!CryptSetKeyParam(key.handle, KP_IV, iv, 0))
        return fail(L"CryptSetKeyParam(IV) failed.");
    DWORD mode = CRYPT_MODE_CBC;
    if (!CryptSetKeyParam(key.handle, KP_MODE, reinterpret_cast<const BYTE*>(&mode), 0))
        return fail(L"CryptSetKeyParam(mode) failed.");
    return 0;
}

}  // namespace

int sha256(const ByteSpan* parts, size_t count, uint8_t (&digest)[32])
{
    Provider provider;
    if (int rc = acquire(provider))
        return rc;
    Hash hash;
    if (!CryptCreateHash(provider.handle, CALG_SHA_256, 0, 0, &hash.handle))
        return fail(L"CryptCreateHash failed.");
    for (size_t i = 0; i < count; ++i) {
        // An empty part adds nothing to the digest, and skipping it keeps its pointer, which may
        // be null, away from the call.
        if (parts[i].size == 0)
            continue;
        if (!CryptHashData(hash.handle, static_cast<const BYTE*>(parts[i].data), static_cast<DWORD>(parts[i].size), 0))
            return fail(L"CryptHashData failed.");
    }
    DWORD size = sizeof digest;
    if (!CryptGetHashParam(hash.handle, HP_HASHVAL, digest, &size, 0) || size != sizeof digest)
        return fail(L"CryptGetHashParam failed.");
    return 0;
}

int sha256(const void* data, size_t size, uint8_t (&digest)[32])
{
    ByteSpan part{data, size};
    return sha256(&part, 1, digest);
}

int aes128Cbc(bool encrypt, const uint8_t (&keyBytes)[16], const uint8_t (&iv)[16], const uint8_t* in, size_t size,
              std::vector<uint8_t>& out)
{
    out.clear();
    Provider provider;
    if (int rc = acquire(provider))
        return rc;
    Key key;
    if (int rc = importKey(provider, keyBytes, iv, key))
        return rc;
    out.assign(in, in + size);
    // CryptEncrypt works in place and padding adds 1 to 16 bytes: 16 bytes of input become 32, and
    // 20 also become 32.
    out.resize(size + 16);
    DWORD length = static_cast<DWORD>(size);
    if (encrypt) {
        if (!CryptEncrypt(key.handle, 0, TRUE, 0, out.data(), &length, static_cast<DWORD>(out.size()))) {
            wipe(out);
            return fail(L"CryptEncrypt failed.");
        }
    } else if (!CryptDecrypt(key.handle, 0, TRUE, 0, out.data(), &length)) {
        // The buffer may hold partly decrypted data at this point.
        wipe(out);
        return fail(L"CryptDecrypt failed.");
    }
    // Cuts the spare room: 20 bytes encrypted leave 32 of the 36 in the buffer; after decryption
    // the length is that of the text without padding.
    out.resize(length);
    return 0;
}

}  // namespace tess
