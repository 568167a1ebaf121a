/*
 * Tells the byte order of UTF-16 text from its first two bytes, or failing that from the first
 * carriage return.
 */
#include "text_encoding.h"

int DetectTextEncoding(const BYTE* bytes, size_t length)
{
    if (length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return 1;
    if (length >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return 2;
    // Steps by whole two-byte units and skips an odd last byte; unmarked text without a carriage
    // return gives 0.
    for (size_t i = 0; i + 1 < length; i += 2) {
        if (bytes[i] == 0x00 && bytes[i + 1] == 0x0D)
            return 1;
        if (bytes[i] == 0x0D && bytes[i + 1] == 0x00)
            return 2;
    }
    return 0;
}
