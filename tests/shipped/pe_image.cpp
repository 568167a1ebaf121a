// Walks the headers, the section table and the import directory of the file bytes; every offset is
// checked against the file's size, so a damaged file gives no answer rather than a crash.
#include "pe_image.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "test_support.h"

namespace testsupport {
namespace {

// Turns the raw bytes of a 32-bit PE file into a list of its imports or of its sections' contents.
// LoadSections must succeed first, because address translation, the import directory and section
// names all rest on the headers it stores. Import tables hold addresses relative to the loaded
// image, so each one goes through Offset before Read or Name touches the bytes. A failure at any
// step travels up as an empty optional, which callers must tell apart from an empty list.
class Image {
public:
    explicit Image(std::string bytes) : bytes_(std::move(bytes)) {}

    template <typename T>
    bool Read(size_t offset, T& out) const
    {
        // Subtracting after the first test keeps the check from wrapping, as offset + sizeof(T)
        // could for a huge offset. With 100 bytes, a DWORD at 96 fits, while at 98 only 2 bytes
        // remain and the read is refused.
        if (offset > bytes_.size() || bytes_.size() - offset < sizeof(T))
            return false;
        std::memcpy(&out, bytes_.data() + offset, sizeof(T));
        return true;
    }

    // A NUL-terminated name at a file offset.
    bool Name(size_t offset, std::string& out) const
    {
        if (offset >= bytes_.size())
            return false;
        const size_t end = bytes_.find('\0', offset);
        if (end == std::string::npos)
            return false;
        out = bytes_.substr(offset, end - offset);
        return true;
    }

    bool LoadSections()
    {
        IMAGE_DOS_HEADER dos;
        DWORD signature = 0;
        if (!Read(0, dos) || dos.e_magic != IMAGE_DOS_SIGNATURE || !Read(dos.e_lfanew, signature) ||
            signature != IMAGE_NT_SIGNATURE || !Read(dos.e_lfanew, headers_) ||
            headers_.OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR32_MAGIC)
            return false;
        // The section table starts where the optional header ends, and that header's length is the
        // one recorded in the file, not the size of the structure.
        const size_t first = dos.e_lfanew + offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                             headers_.FileHeader.SizeOfOptionalHeader;
        sections_.resize(headers_.FileHeader.NumberOfSections);
        for (size_t i = 0; i < sections_.size(); ++i)
            if (!Read(first + i * sizeof(IMAGE_SECTION_HEADER), sections_[i]))
                return false;
        return true;
    }

    // The file offset of an address relative to the image; none outside every section.
    std::optional<size_t> Offset(DWORD rva) const
    {
        for (const IMAGE_SECTION_HEADER& s : sections_) {
            // Either size can be the larger: raw data is padded to the file alignment, while the
            // virtual size also counts zero-filled memory that the file does not store. The result
            // can therefore lie past the end of the file, and the reading methods check it again.
            const DWORD size = s.SizeOfRawData > s.Misc.VirtualSize ? s.SizeOfRawData : s.Misc.VirtualSize;
            // For a section at address 0x1000 with raw data at 0x400, address 0x1010 becomes file
            // offset 0x410.
            if (rva >= s.VirtualAddress && rva - s.VirtualAddress < size)
                return static_cast<size_t>(rva - s.VirtualAddress) + s.PointerToRawData;
        }
        return std::nullopt;
    }

    const IMAGE_DATA_DIRECTORY& ImportDirectory() const
    {
        return headers_.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    }

    // A section's name: eight bytes, or "/" and the offset of a longer one in the string table
    // that follows the symbol table.
    std::optional<std::string> SectionName(const IMAGE_SECTION_HEADER& section) const
    {
        // A name of exactly eight characters has no terminating NUL, so the length is bounded.
        const std::string shortName(reinterpret_cast<const char*>(section.Name),
                                    strnlen(reinterpret_cast<const char*>(section.Name), IMAGE_SIZEOF_SHORT_NAME));
        if (shortName.empty() || shortName[0] != '/')
            return shortName;
        // Offsets in long names count from the start of the string table: "/4" means the name 4
        // bytes into it.
        const size_t strings = headers_.FileHeader.PointerToSymbolTable +
                               static_cast<size_t>(headers_.FileHeader.NumberOfSymbols) * IMAGE_SIZEOF_SYMBOL;
        std::string longName;
        if (headers_.FileHeader.PointerToSymbolTable == 0 ||
            !Name(strings + std::strtoul(shortName.c_str() + 1, nullptr, 10), longName))
            return std::nullopt;
        return longName;
    }

    std::optional<std::vector<ImageSection>> Sections() const
    {
        std::vector<ImageSection> out;
        for (const IMAGE_SECTION_HEADER& s : sections_) {
            const auto name = SectionName(s);
            if (!name || s.PointerToRawData > bytes_.size() || bytes_.size() - s.PointerToRawData < s.SizeOfRawData)
                return std::nullopt;
            // Cuts off the file padding after the section's real content: a virtual size of 0x123
            // in 0x200 raw bytes yields 0x123 bytes. A virtual size of zero falls back to the raw
            // size.
            const size_t size = s.Misc.VirtualSize && s.Misc.VirtualSize < s.SizeOfRawData ? s.Misc.VirtualSize
                                                                                           : s.SizeOfRawData;
            out.push_back({*name, bytes_.substr(s.PointerToRawData, size)});
        }
        return out;
    }

private:
    std::string bytes_;
    IMAGE_NT_HEADERS32 headers_{};
    std::vector<IMAGE_SECTION_HEADER> sections_;
};

bool ReadThunks(const Image& image, const std::string& library, DWORD thunksRva,
                std::vector<ImportedFunction>& out)
{
    const auto at = image.Offset(thunksRva);
    if (!at)
        return false;
    // The list carries no count; it ends at a zero entry, or fails when it runs off the end of the
    // file.
    for (size_t offset = *at;; offset += sizeof(DWORD)) {
        DWORD thunk = 0;
        if (!image.Read(offset, thunk))
            return false;
        if (thunk == 0)
            return true;
        // With the top bit set the entry is a number, not the address of a name: 0x80000010 is
        // recorded as "#16".
        if (thunk & IMAGE_ORDINAL_FLAG32) {
            out.push_back({library, "#" + std::to_string(IMAGE_ORDINAL32(thunk))});
            continue;
        }
        const auto byName = image.Offset(thunk);
        std::string name;
        if (!byName || !image.Name(*byName + sizeof(WORD), name))  // after the hint
            return false;
        out.push_back({library, name});
    }
}

}  // namespace

std::optional<std::vector<ImportedFunction>> ReadImportTable(const std::wstring& path)
{
    Image image(ReadBytes(path));
    if (!image.LoadSections())
        return std::nullopt;
    std::vector<ImportedFunction> imports;
    // A program without an import directory is valid and gives an empty list, not a failure.
    if (image.ImportDirectory().VirtualAddress == 0)
        return imports;
    const auto table = image.Offset(image.ImportDirectory().VirtualAddress);
    if (!table)
        return std::nullopt;
    for (size_t offset = *table;; offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
        IMAGE_IMPORT_DESCRIPTOR entry;
        if (!image.Read(offset, entry))
            return std::nullopt;
        // An entry without a library name closes the table.
        if (entry.Name == 0)
            return imports;
        std::string library;
        const auto name = image.Offset(entry.Name);
        if (!name || !image.Name(*name, library))
            return std::nullopt;
        // The loader overwrites FirstThunk with function addresses, and a bound file already
        // stores them there, so the untouched list is preferred. Some linkers leave that one out,
        // and then FirstThunk holds the names.
        const DWORD thunks = entry.OriginalFirstThunk ? entry.OriginalFirstThunk : entry.FirstThunk;
        if (!ReadThunks(image, library, thunks, imports))
            return std::nullopt;
    }
}

std::optional<std::vector<ImageSection>> ReadSections(const std::wstring& path)
{
    Image image(ReadBytes(path));
    if (!image.LoadSections())
        return std::nullopt;
    return image.Sections();
}

}  // namespace testsupport
