// Read-me files come from the medium in whatever encoding their authors saved: the viewer must
// never read past the data, whatever its length, and never show UTF-16 big-endian byte-swapped.
#include "readme_text.h"
#include <windows.h>

namespace shell {
namespace {

// The size is tested first, so data shorter than the mark simply does not match.
bool StartsWith(const std::string& bytes, const char* mark, size_t length)
{
    return bytes.size() >= length && bytes.compare(0, length, mark, length) == 0;
}

// A line end in UTF-16 shows the byte order; the pairs are taken at even offsets only.
int Utf16LineEndOrder(const std::string& bytes)
{
    // For the bytes 41 00 0D 00 the pair at 0 decides nothing and the pair at 2 gives 2,
    // little-endian. Read at offset 1, the pair 00 0D would wrongly suggest big-endian. The bound
    // leaves an odd last byte unread.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        if (bytes[i] == '\0' && bytes[i + 1] == '\r')
            return 1;
        if (bytes[i] == '\r' && bytes[i + 1] == '\0')
            return 2;
    }
    return 0;
}

bool IsMultiByteUtf8(const std::string& bytes)
{
    bool multiByte = false;
    for (unsigned char c : bytes)
        if (c >= 0x80) {
            multiByte = true;
            break;
        }
    // Plain ASCII reads the same in UTF-8 and the ANSI code page, so it is left to the latter.
    if (!multiByte)
        return false;
    // The flag makes the call fail with 0 on a malformed sequence; without a buffer it only
    // counts.
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()),
                               nullptr, 0) > 0;
}

std::wstring FromCodePage(UINT codePage, const char* data, size_t size)
{
    // MultiByteToWideChar treats a length of zero as an error, so a file holding only a mark ends
    // here.
    if (size == 0)
        return std::wstring();
    int count = MultiByteToWideChar(codePage, 0, data, static_cast<int>(size), nullptr, 0);
    if (count <= 0)
        return std::wstring();
    // The count includes no terminator, because the source length is given explicitly.
    std::wstring text(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(codePage, 0, data, static_cast<int>(size), &text[0], count);
    return text;
}

std::wstring FromUtf16(const char* data, size_t size, bool bigEndian)
{
    std::wstring text;
    text.reserve(size / 2);
    for (size_t i = 0; i + 1 < size; i += 2) {
        // The unsigned casts prevent sign extension. Big-endian 20 AC gives 0x20AC; little-endian
        // needs AC 20 for the same character.
        unsigned char first = static_cast<unsigned char>(data[i]);
        unsigned char second = static_cast<unsigned char>(data[i + 1]);
        text.push_back(static_cast<wchar_t>(bigEndian ? (first << 8) | second : (second << 8) | first));
    }
    return text;
}

std::wstring CutAtNul(std::wstring text)
{
    size_t nul = text.find(L'\0');
    if (nul != std::wstring::npos)
        text.resize(nul);
    return text;
}

}  // namespace

ReadmeEncoding DetectReadmeEncoding(const std::string& bytes)
{
    if (StartsWith(bytes, "\xFE\xFF", 2))
        return ReadmeEncoding::Utf16BE;
    if (StartsWith(bytes, "\xFF\xFE", 2))
        return ReadmeEncoding::Utf16LE;
    if (StartsWith(bytes, "\xEF\xBB\xBF", 3))
        return ReadmeEncoding::Utf8;
    // Line ends are tried before UTF-8, since they can settle UTF-16 text that has no mark.
    switch (Utf16LineEndOrder(bytes)) {
    case 1:
        return ReadmeEncoding::Utf16BE;
    case 2:
        return ReadmeEncoding::Utf16LE;
    default:
        return IsMultiByteUtf8(bytes) ? ReadmeEncoding::Utf8 : ReadmeEncoding::Ansi;
    }
}

std::wstring DecodeReadmeText(const std::string& bytes)
{
    if (bytes.size() < 2)
        return std::wstring();
    const ReadmeEncoding encoding = DetectReadmeEncoding(bytes);
    const char* data = bytes.data();
    size_t size = bytes.size();
    switch (encoding) {
    case ReadmeEncoding::Utf16BE:
    case ReadmeEncoding::Utf16LE: {
        // The encoding may have been found from line ends alone; then nothing is skipped and the
        // first character is kept.
        const bool marked = StartsWith(bytes, "\xFE\xFF", 2) || StartsWith(bytes, "\xFF\xFE", 2);
        const size_t skip = marked ? 2 : 0;
        return CutAtNul(FromUtf16(data + skip, size - skip, encoding == ReadmeEncoding::Utf16BE));
    }
    case ReadmeEncoding::Utf8: {
        const size_t skip = StartsWith(bytes, "\xEF\xBB\xBF", 3) ? 3 : 0;
        return CutAtNul(FromCodePage(CP_UTF8, data + skip, size - skip));
    }
    default:
        return CutAtNul(FromCodePage(CP_ACP, data, size));
    }
}

}  // namespace shell
