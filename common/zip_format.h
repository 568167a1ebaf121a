// The zip format as the launcher's look at a package and the unzip stand-in both read it: the
// record signatures and sizes, the flag bits, the link entries, the little-endian fields.
#pragma once
#include <cstdint>

namespace zipformat {

constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kEndSize = 22;
constexpr uint32_t kCentralSize = 46;
constexpr uint32_t kLocalSize = 30;
constexpr uint32_t kMaxComment = 0xFFFF;
constexpr uint16_t kFlagEncrypted = 0x0001;
constexpr uint16_t kFlagUtf8 = 0x0800;

inline uint16_t U16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t U32(const unsigned char* p)
{
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// A central directory record that stands for a symbolic link (Unix) or a reparse point (Windows).
inline bool IsLinkEntry(const unsigned char* central)
{
    constexpr uint8_t kHostUnix = 3;
    constexpr uint32_t kUnixTypeMask = 0170000;
    constexpr uint32_t kUnixLink = 0120000;
    constexpr uint32_t kReparsePoint = 0x400;
    const uint8_t host = static_cast<uint8_t>(U16(central + 4) >> 8);
    const uint32_t external = U32(central + 38);
    return (host == kHostUnix && ((external >> 16) & kUnixTypeMask) == kUnixLink) || (external & kReparsePoint) != 0;
}

}  // namespace zipformat
