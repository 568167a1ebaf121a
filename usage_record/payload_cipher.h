// Checksum and payload encipherment of usage records (CryptoAPI).
#pragma once
#include <cstddef>
#include <string>

// MD5 of the bytes as 32 upper-case hexadecimal digits; empty on failure.
std::string Md5Hex(const char* data, size_t length);
std::string HexText(const unsigned char* data, size_t length);

struct EncipheredPayload {
    char method = 0;  // 'R' RC4, 'X' the XOR fallback, 0 failed
    std::string hex;
};

// The key is derived from the record's own date text at each call and never stored.
EncipheredPayload EncipherPayload(const std::string& dateText, const char* payload, size_t length);
// The XOR fallback alone, for when RC4 is not available.
EncipheredPayload XorPayload(const std::string& dateText, const char* payload, size_t length);
