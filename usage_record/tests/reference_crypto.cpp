/*
 * Computes MD5 and RC4 and decodes hexadecimal text without any system cryptography. Md5 pads the
 * message to whole 64-byte blocks and runs Block over them in order, with the state array carrying
 * the result from one to the next. Rc4 builds its permutation afresh at each call, so calls are
 * independent and the same function both enciphers and deciphers.
 */
#include "reference_crypto.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace reference {
namespace {

const uint32_t kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                             5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                             4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                             6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// c must lie in 1 to 31, since a shift by 32 is undefined; kShift holds values from 4 to 23.
uint32_t Rotate(uint32_t x, uint32_t c) { return (x << c) | (x >> (32 - c)); }

void Block(uint32_t state[4], const uint8_t* block)
{
    uint32_t m[16];
    // Words are read little-endian; the top byte is cast first because shifting it as a signed int
    // could overflow.
    for (int i = 0; i < 16; ++i)
        m[i] = block[i * 4] | (block[i * 4 + 1] << 8) | (block[i * 4 + 2] << 16) | (uint32_t(block[i * 4 + 3]) << 24);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    // The four rounds differ in mixing function and word order: i = 16 takes word (80 + 1) % 16 =
    // 1 and i = 17 word 6.
    for (uint32_t i = 0; i < 64; ++i) {
        uint32_t f, g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // Yields MD5's additive constants from the sine of i + 1 in radians instead of a table.
        uint32_t k = static_cast<uint32_t>(std::floor(std::fabs(std::sin(double(i + 1))) * 4294967296.0));
        uint32_t next = d;
        d = c;
        c = b;
        b = b + Rotate(a + f + k + m[g], kShift[i]);
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

}  // namespace

std::array<uint8_t, 16> Md5(const std::string& data)
{
    uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::string padded = data;
    padded += '\x80';
    // Leaves eight bytes for the bit count: 3 bytes become 4, then 56, then 64, while 56 bytes
    // spill to 120 and end at 128.
    while (padded.size() % 64 != 56)
        padded += '\0';
    uint64_t bits = uint64_t(data.size()) * 8;
    for (int i = 0; i < 8; ++i)
        padded += static_cast<char>((bits >> (8 * i)) & 0xFF);
    for (size_t offset = 0; offset < padded.size(); offset += 64)
        Block(state, reinterpret_cast<const uint8_t*>(padded.data()) + offset);
    std::array<uint8_t, 16> digest{};
    for (int i = 0; i < 16; ++i)
        digest[i] = static_cast<uint8_t>(state[i / 4] >> (8 * (i % 4)));
    return digest;
}

std::string Md5HexUpper(const std::string& data)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : Md5(data)) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

std::string Rc4(const std::array<uint8_t, 16>& key, const std::string& data)
{
    uint8_t s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<uint8_t>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + key[i % 16]) & 0xFF;
        std::swap(s[i], s[j]);
    }
    std::string out(data.size(), '\0');
    for (size_t n = 0, i = 0, j = 0; n < data.size(); ++n) {
        i = (i + 1) & 0xFF;
        j = (j + s[i]) & 0xFF;
        std::swap(s[i], s[j]);
        out[n] = static_cast<char>(static_cast<uint8_t>(data[n]) ^ s[(s[i] + s[j]) & 0xFF]);
    }
    return out;
}

std::string FromHex(const std::string& hex, bool& ok)
{
    auto nibble = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    ok = hex.size() % 2 == 0;
    std::string out;
    for (size_t i = 0; ok && i < hex.size(); i += 2) {
        int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
        ok = hi >= 0 && lo >= 0;
        // A bad digit adds a meaningless byte here, but ok ends the loop and the text is cleared
        // below.
        out += static_cast<char>(hi * 16 + lo);
    }
    if (!ok)
        out.clear();
    return out;
}

}  // namespace reference
