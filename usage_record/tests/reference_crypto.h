// An independent MD5 (RFC 1321) and RC4 for checking usage records: written from the published
// algorithms, sharing nothing with the library, which uses CryptoAPI.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace reference {

std::array<uint8_t, 16> Md5(const std::string& data);
std::string Md5HexUpper(const std::string& data);
std::string Rc4(const std::array<uint8_t, 16>& key, const std::string& data);
// Two hex digits per byte, either case; empty and ok=false on bad input.
std::string FromHex(const std::string& hex, bool& ok);

}  // namespace reference
