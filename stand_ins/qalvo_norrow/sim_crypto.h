// The simulated printer's own SHA-256 and AES-128-CBC (PKCS#7), written from the published
// algorithms so that the printer side does not share the library's CryptoAPI path.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace sim {

std::vector<uint8_t> sha256(const std::vector<uint8_t>& data);
std::string sha256Hex(const std::string& data);
std::string hex(const std::vector<uint8_t>& bytes);

std::vector<uint8_t> aesCbcEncrypt(const uint8_t (&key)[16], const uint8_t (&iv)[16], const std::vector<uint8_t>& plain);
// False when the padding is wrong or the length is not a whole number of blocks.
bool aesCbcDecrypt(const uint8_t (&key)[16], const uint8_t (&iv)[16], const std::vector<uint8_t>& cipher,
                   std::vector<uint8_t>& plain);

}  // namespace sim
