// Byte-order detection of UTF-16 text files.
#pragma once
#include <windows.h>
#include <cstddef>

// 1 big-endian, 2 little-endian (by the byte-order mark, else by the first CR), 0 not UTF-16.
int DetectTextEncoding(const BYTE* bytes, size_t length);
