// Skin bitmap files as they come from the medium: checked against their own headers before the
// system's loader sees them.
#pragma once
#include <windows.h>
#include <cstddef>
#include <cstdint>

namespace controls {

// The bytes of a bitmap file's headers that the check reads (file header and the largest info header).
constexpr size_t kBitmapHeadBytes = 14 + 124;

// Whether a file of fileSize bytes that starts with head (its first min(fileSize, kBitmapHeadBytes)
// bytes, headSize of them) holds everything its headers announce: the info header, the colour
// table or masks and the pixel rows. A short file or headers that contradict each other give false.
bool BitmapFileIsComplete(const unsigned char* head, size_t headSize, uint64_t fileSize);

// LoadImageW of a bitmap file with the flags given (LR_LOADFROMFILE is added), or NULL when the
// file cannot be read or is not complete: a damaged file is a missing file.
HBITMAP LoadBitmapFile(const wchar_t* path, UINT flags);

}  // namespace controls
