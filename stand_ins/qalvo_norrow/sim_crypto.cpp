/*
 * Computes SHA-256 digests and encrypts or decrypts AES-128-CBC in plain C++, without a crypto
 * library. sha256 pads the message and feeds it to compress in 64-byte blocks; the two CBC
 * functions expand the key once and then run encryptBlock or decryptBlock over 16-byte blocks in
 * place. The AES lookup tables are computed at first use and shared by later calls, and no other
 * state outlives a call.
 */
#include "sim_crypto.h"

#include <cstring>

namespace sim {

namespace {

const uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

// n must lie between 1 and 31, because shifting a 32-bit value by 32 is undefined.
uint32_t rotr(uint32_t x, int n)
{
    return (x >> n) | (x << (32 - n));
}

// Folds one 64-byte block into h. The caller passes the same h for consecutive blocks, so their
// order matters.
void compress(uint32_t (&h)[8], const uint8_t* block)
{
    uint32_t w[64];
    // SHA-256 reads its words big-endian whatever the host's byte order: the bytes 61 62 63 80
    // give 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 |
               block[4 * i + 3];
    for (int i = 16; i < 64; ++i) {
        uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int i = 0; i < 64; ++i) {
        uint32_t t1 = k + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRoundConstants[i] + w[i];
        uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        // The working variables move down one place, so these assignments must run from k back to
        // a; the other way round would overwrite values still to be moved.
        k = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding the starting state back in, modulo 2^32, is what keeps the 64 rounds from simply
    // being run backwards.
    h[0] += a; h[1] += b; h[2] += c; h[3] += d; h[4] += e; h[5] += f; h[6] += g; h[7] += k;
}

// AES tables derived from GF(2^8) arithmetic at first use.
uint8_t xtime(uint8_t x)
{
    // Doubling in GF(2^8): when the top bit falls out, 0x1B reduces the result, so 0x40 becomes
    // 0x80 and 0x80 becomes 0x1B.
    return uint8_t((x << 1) ^ ((x & 0x80) ? 0x1B : 0));
}

uint8_t mulSlow(uint8_t a, uint8_t b)
{
    // Shift-and-add, with XOR as the addition: a doubles for each bit of b and is added where that
    // bit is set. For b = 3 the result is a ^ xtime(a).
    uint8_t r = 0;
    while (b) {
        if (b & 1)
            r ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return r;
}

struct AesTables {
    uint8_t sbox[256];
    uint8_t inverse[256];
    uint8_t product[15][256];  // product[k][x] = k * x in GF(2^8), for the MixColumns factors
    AesTables()
    {
        for (int k = 0; k < 15; ++k)
            for (int x = 0; x < 256; ++x)
                product[k][x] = mulSlow(uint8_t(x), uint8_t(k));
        // p is multiplied by 3 while q is divided by 3, so q stays the inverse of p as p visits
        // all 255 non-zero values. The first pass gives p = 0x03, q = 0xF6 and sbox[0x03] = 0x7B.
        uint8_t p = 1, q = 1;
        do {
            p = uint8_t(p ^ (p << 1) ^ ((p & 0x80) ? 0x1B : 0));
            q ^= uint8_t(q << 1);
            q ^= uint8_t(q << 2);
            q ^= uint8_t(q << 4);
            if (q & 0x80)
                q ^= 0x09;
            uint8_t x = uint8_t(q ^ rol(q, 1) ^ rol(q, 2) ^ rol(q, 3) ^ rol(q, 4));
            sbox[p] = x ^ 0x63;
        } while (p != 1);
        // Zero has no inverse and the loop never reaches it, so its entry is set by hand, before
        // the next loop reads all 256 entries.
        sbox[0] = 0x63;
        for (int i = 0; i < 256; ++i)
            inverse[sbox[i]] = uint8_t(i);
    }
    static uint8_t rol(uint8_t x, int n) { return uint8_t((x << n) | (x >> (8 - n))); }
};

const AesTables& tables()
{
    // Built on the first call; concurrent first callers wait until that one construction is done.
    static const AesTables t;
    return t;
}

uint8_t mul(uint8_t a, uint8_t b)
{
    // b selects the table row and must be below 15; the largest factor used here is 14.
    return tables().product[b][a];
}

void expandKey(const uint8_t (&key)[16], uint8_t (&round)[176])
{
    const AesTables& t = tables();
    memcpy(round, key, 16);
    uint8_t rcon = 1;
    for (int i = 16; i < 176; i += 4) {
        uint8_t w[4] = {round[i - 4], round[i - 3], round[i - 2], round[i - 1]};
        // The first word of each round key is rotated, substituted and mixed with rcon. first
        // saves w[0], which is overwritten before w[3] needs it. rcon runs 1, 2, 4 up to 0x80,
        // then 0x1B and 0x36.
        if (i % 16 == 0) {
            uint8_t first = w[0];
            w[0] = uint8_t(t.sbox[w[1]] ^ rcon);
            w[1] = t.sbox[w[2]];
            w[2] = t.sbox[w[3]];
            w[3] = t.sbox[first];
            rcon = xtime(rcon);
        }
        for (int j = 0; j < 4; ++j)
            round[i + j] = uint8_t(round[i - 16 + j] ^ w[j]);
    }
}

void encryptBlock(const uint8_t (&rk)[176], uint8_t* s)
{
    const AesTables& t = tables();
    for (int i = 0; i < 16; ++i)
        s[i] ^= rk[i];
    for (int r = 1; r <= 10; ++r) {
        uint8_t n[16];
        // Substitutes bytes and shifts rows in one pass. The state is stored column by column, so
        // with c = 3 and row = 2 the byte s[6] lands in n[14].
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row)
                n[4 * c + row] = t.sbox[s[4 * ((c + row) % 4) + row]];
        // The tenth round leaves out the column mixing, as AES defines.
        if (r != 10) {
            for (int c = 0; c < 4; ++c) {
                uint8_t* col = n + 4 * c;
                uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
                col[0] = uint8_t(mul(a0, 2) ^ mul(a1, 3) ^ a2 ^ a3);
                col[1] = uint8_t(a0 ^ mul(a1, 2) ^ mul(a2, 3) ^ a3);
                col[2] = uint8_t(a0 ^ a1 ^ mul(a2, 2) ^ mul(a3, 3));
                col[3] = uint8_t(mul(a0, 3) ^ a1 ^ a2 ^ mul(a3, 2));
            }
        }
        for (int i = 0; i < 16; ++i)
            s[i] = uint8_t(n[i] ^ rk[16 * r + i]);
    }
}

// Undoes encryptBlock from the last round key to the first. Each round key is removed before the
// columns are unmixed, so both directions can use the same expanded key.
void decryptBlock(const uint8_t (&rk)[176], uint8_t* s)
{
    const AesTables& t = tables();
    for (int i = 0; i < 16; ++i)
        s[i] ^= rk[160 + i];
    for (int r = 9; r >= 0; --r) {
        uint8_t n[16];
        for (int c = 0; c < 4; ++c)
            for (int row = 0; row < 4; ++row)
                n[4 * ((c + row) % 4) + row] = t.inverse[s[4 * c + row]];
        for (int i = 0; i < 16; ++i)
            n[i] ^= rk[16 * r + i];
        if (r != 0) {
            for (int c = 0; c < 4; ++c) {
                uint8_t* col = n + 4 * c;
                uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
                col[0] = uint8_t(mul(a0, 14) ^ mul(a1, 11) ^ mul(a2, 13) ^ mul(a3, 9));
                col[1] = uint8_t(mul(a0, 9) ^ mul(a1, 14) ^ mul(a2, 11) ^ mul(a3, 13));
                col[2] = uint8_t(mul(a0, 13) ^ mul(a1, 9) ^ mul(a2, 14) ^ mul(a3, 11));
                col[3] = uint8_t(mul(a0, 11) ^ mul(a1, 13) ^ mul(a2, 9) ^ mul(a3, 14));
            }
        }
        memcpy(s, n, 16);
    }
}

}  // namespace

std::vector<uint8_t> sha256(const std::vector<uint8_t>& data)
{
    uint32_t h[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::vector<uint8_t> msg = data;
    uint64_t bits = uint64_t(data.size()) * 8;
    // The 0x80 marker and the 8-byte length must both fit: 55 bytes still fill one block exactly,
    // while 56 bytes spill into a second.
    msg.push_back(0x80);
    while (msg.size() % 64 != 56)
        msg.push_back(0);
    for (int i = 7; i >= 0; --i)
        msg.push_back(uint8_t(bits >> (8 * i)));
    for (size_t off = 0; off < msg.size(); off += 64)
        compress(h, msg.data() + off);
    std::vector<uint8_t> out(32);
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            out[4 * i + j] = uint8_t(h[i] >> (24 - 8 * j));
    return out;
}

std::string hex(const std::vector<uint8_t>& bytes)
{
    static const char d[] = "0123456789abcdef";
    std::string s;
    for (uint8_t b : bytes) {
        s.push_back(d[b >> 4]);
        s.push_back(d[b & 15]);
    }
    return s;
}

std::string sha256Hex(const std::string& data)
{
    return hex(sha256(std::vector<uint8_t>(data.begin(), data.end())));
}

std::vector<uint8_t> aesCbcEncrypt(const uint8_t (&key)[16], const uint8_t (&iv)[16], const std::vector<uint8_t>& plain)
{
    uint8_t rk[176];
    expandKey(key, rk);
    std::vector<uint8_t> data = plain;
    // Lies between 1 and 16, never 0: 20 bytes get twelve bytes of value 12, and 32 bytes get a
    // whole extra block, so the last byte is a pad length in every case.
    uint8_t pad = uint8_t(16 - data.size() % 16);
    data.insert(data.end(), pad, pad);
    uint8_t chain[16];
    memcpy(chain, iv, 16);
    for (size_t off = 0; off < data.size(); off += 16) {
        for (int i = 0; i < 16; ++i)
            data[off + i] ^= chain[i];
        encryptBlock(rk, &data[off]);
        memcpy(chain, &data[off], 16);
    }
    return data;
}

bool aesCbcDecrypt(const uint8_t (&key)[16], const uint8_t (&iv)[16], const std::vector<uint8_t>& cipher,
                   std::vector<uint8_t>& plain)
{
    if (cipher.empty() || cipher.size() % 16 != 0)
        return false;
    uint8_t rk[176];
    expandKey(key, rk);
    plain = cipher;
    uint8_t chain[16];
    memcpy(chain, iv, 16);
    for (size_t off = 0; off < plain.size(); off += 16) {
        // Decryption works in place, so the cipher block is saved first; it is the chain value for
        // the next block.
        uint8_t saved[16];
        memcpy(saved, &plain[off], 16);
        decryptBlock(rk, &plain[off]);
        for (int i = 0; i < 16; ++i)
            plain[off + i] ^= chain[i];
        memcpy(chain, saved, 16);
    }
    uint8_t pad = plain.back();
    // The range check comes first so that the subtraction below cannot go under zero, as plain
    // holds at least 16 bytes here. After a failure from here on, plain still holds the decrypted
    // bytes with their padding.
    if (pad == 0 || pad > 16)
        return false;
    for (size_t i = plain.size() - pad; i < plain.size(); ++i) {
        if (plain[i] != pad)
            return false;
    }
    plain.resize(plain.size() - pad);
    return true;
}

}  // namespace sim
