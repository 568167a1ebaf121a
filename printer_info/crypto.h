// SHA-256 and AES-128-CBC through CryptoAPI ("Microsoft Enhanced RSA and AES Cryptographic
// Provider", verify-context). Failures are written to tessPli.log and give kCryptoFailure.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tess {

constexpr int kCryptoFailure = 8;

struct ByteSpan {
    const void* data;
    size_t size;
};

// While one is alive on a thread, the digests there share one provider handle: checking
// hundreds of blocks then costs one provider acquisition instead of one per block.
class CryptoSession {
public:
    CryptoSession();
    ~CryptoSession();
    CryptoSession(const CryptoSession&) = delete;
    CryptoSession& operator=(const CryptoSession&) = delete;

private:
    CryptoSession* previous_;
    uintptr_t provider_ = 0;
    friend struct SessionAccess;
};

// SHA-256 over the concatenation of parts.
int sha256(const ByteSpan* parts, size_t count, uint8_t (&digest)[32]);
int sha256(const void* data, size_t size, uint8_t (&digest)[32]);
// AES-128 in CBC mode with PKCS#5 padding, key imported as a plain-text key blob.
int aes128Cbc(bool encrypt, const uint8_t (&key)[16], const uint8_t (&iv)[16], const uint8_t* in, size_t size,
              std::vector<uint8_t>& out);

}  // namespace tess
