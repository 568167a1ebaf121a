// The system's bitmap loader trusts a file's headers: a skin cut short on the medium (inside its
// info header, its colour table or its pixel rows) has it read past the end of the file. The
// headers are checked against the file's length first, and a file that does not hold what they
// announce is not loaded at all.
#include "bitmap_file.h"
#include "win_handles.h"

namespace controls {
namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr uint32_t kCoreHeaderBytes = 12;
constexpr uint16_t kBitmapSignature = 0x4D42;  // "BM"

uint16_t U16(const unsigned char* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t U32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

struct InfoHeader {
    uint32_t size = 0;
    int64_t width = 0, height = 0;
    uint16_t planes = 0, bits = 0;
    uint32_t compression = BI_RGB, sizeImage = 0, colorsUsed = 0;
};

bool IsKnownHeaderSize(uint32_t size)
{
    return size == kCoreHeaderBytes || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// head holds at least the file header and the whole info header.
InfoHeader ReadInfoHeader(const unsigned char* head, uint32_t size)
{
    const unsigned char* info = head + kFileHeaderBytes;
    InfoHeader h;
    h.size = size;
    if (size == kCoreHeaderBytes) {
        h.width = U16(info + 4);
        h.height = U16(info + 6);
        h.planes = U16(info + 8);
        h.bits = U16(info + 10);
        return h;
    }
    h.width = static_cast<int32_t>(U32(info + 4));
    h.height = static_cast<int32_t>(U32(info + 8));
    h.planes = U16(info + 12);
    h.bits = U16(info + 14);
    h.compression = U32(info + 16);
    h.sizeImage = U32(info + 20);
    h.colorsUsed = U32(info + 32);
    return h;
}

bool IsKnownDepth(uint16_t bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Bytes of the colour masks that follow a plain info header, or -1 when the compression does not
// fit the depth or the loader cannot take it.
int64_t MaskBytes(const InfoHeader& h)
{
    const bool masked = h.bits == 16 || h.bits == 32;
    switch (h.compression) {
    case BI_RGB:
        return 0;
    case BI_RLE8:
        return h.bits == 8 && h.height > 0 && h.sizeImage > 0 ? 0 : -1;
    case BI_RLE4:
        return h.bits == 4 && h.height > 0 && h.sizeImage > 0 ? 0 : -1;
    case BI_BITFIELDS:
        return masked ? (h.size == 40 ? 12 : 0) : -1;
    case 6:  // BI_ALPHABITFIELDS
        return masked ? (h.size == 40 ? 16 : 0) : -1;
    default:
        return -1;
    }
}

// The colour table: all colours of the depth unless fewer are named; at most 256 entries.
int64_t ColourTableBytes(const InfoHeader& h)
{
    const int64_t entry = h.size == kCoreHeaderBytes ? 3 : 4;
    const int64_t limit = h.bits <= 8 ? (int64_t{1} << h.bits) : 256;
    const int64_t colours = h.colorsUsed != 0 ? h.colorsUsed : (h.bits <= 8 ? limit : 0);
    return colours > limit ? -1 : colours * entry;
}

// The pixel rows (each padded to four bytes), or the compressed size; -1 when they cannot fit in
// fileSize bytes at all.
int64_t PixelBytes(const InfoHeader& h, uint64_t fileSize)
{
    if (h.compression == BI_RLE8 || h.compression == BI_RLE4)
        return h.sizeImage;
    const uint64_t stride = (static_cast<uint64_t>(h.width) * h.bits + 31) / 32 * 4;
    const uint64_t rows = static_cast<uint64_t>(h.height < 0 ? -h.height : h.height);
    if (stride > fileSize || rows > fileSize / stride)
        return -1;
    return static_cast<int64_t>(stride * rows);
}

}  // namespace

bool BitmapFileIsComplete(const unsigned char* head, size_t headSize, uint64_t fileSize)
{
    if (!head || fileSize < kFileHeaderBytes + 4 || headSize < kFileHeaderBytes + 4 ||
        U16(head) != kBitmapSignature)
        return false;
    const uint32_t size = U32(head + kFileHeaderBytes);
    if (!IsKnownHeaderSize(size) || fileSize < kFileHeaderBytes + size || headSize < kFileHeaderBytes + size)
        return false;
    const InfoHeader h = ReadInfoHeader(head, size);
    if (h.width <= 0 || h.height == 0 || h.planes != 1 || !IsKnownDepth(h.bits))
        return false;
    const int64_t masks = MaskBytes(h);
    const int64_t table = ColourTableBytes(h);
    const int64_t pixels = PixelBytes(h, fileSize);
    if (masks < 0 || table < 0 || pixels < 0)
        return false;
    const uint64_t headerEnd = kFileHeaderBytes + size + static_cast<uint64_t>(masks + table);
    const uint32_t offBits = U32(head + 10);
    if (offBits != 0 && offBits < kFileHeaderBytes + size)
        return false;
    const uint64_t pixelStart = offBits != 0 ? offBits : headerEnd;
    return fileSize >= headerEnd && fileSize >= pixelStart + static_cast<uint64_t>(pixels);
}

HBITMAP LoadBitmapFile(const wchar_t* path, UINT flags)
{
    win::UniqueFile file(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size{};
    if (!file || !GetFileSizeEx(file.get(), &size))
        return nullptr;
    unsigned char head[kBitmapHeadBytes] = {};
    DWORD read = 0;
    if (!ReadFile(file.get(), head, sizeof(head), &read, nullptr))
        return nullptr;
    file.reset();
    if (!BitmapFileIsComplete(head, read, static_cast<uint64_t>(size.QuadPart))) {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    return static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), path, IMAGE_BITMAP, 0, 0, flags | LR_LOADFROMFILE));
}

}  // namespace controls
