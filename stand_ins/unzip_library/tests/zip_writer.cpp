/*
 * Packs planned entries into the bytes of a zip archive, without checking that the plans make
 * sense. The adding methods fill in an EntryPlan and pass it to Add, which returns the writer so
 * that calls can be chained. Nothing is compressed until Bytes runs over the entries; it is const
 * and builds the archive afresh each time, and Write puts its result on disk.
 */
#include "zip_writer.h"

#include <zlib.h>

namespace ziptest {
namespace {

// Zip fields are little-endian, so the low byte goes first; bits above the 16th are dropped.
void Put16(std::string& out, uint32_t value)
{
    out.push_back(static_cast<char>(value & 0xFF));
    out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

// Low half first, so 0x04034b50 comes out as 50 4B 03 04, the "PK" signature.
void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

std::string Deflate(const std::string& data)
{
    z_stream stream{};
    // Negative window bits give raw deflate data without the zlib header and trailer, as zip
    // entries require.
    deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound allows for the worst case, so the single call with Z_FINISH can take all the
    // input; the string is cut to the real length afterwards.
    std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 16, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    stream.avail_in = static_cast<uInt>(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(&out[0]);
    stream.avail_out = static_cast<uInt>(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    return out;
}

// The Info-ZIP Unicode Path field: version 1, the CRC of the header's own name, the UTF-8 name.
std::string UnicodePathField(const std::string& headerName, const std::string& path)
{
    std::string field;
    if (path.empty())
        return field;
    Put16(field, 0x7075);
    // The 5 counts the version byte and the four CRC bytes ahead of the path.
    Put16(field, static_cast<uint32_t>(5 + path.size()));
    field.push_back(1);
    Put32(field, crc32(0, reinterpret_cast<const Bytef*>(headerName.data()), static_cast<uInt>(headerName.size())));
    return field + path;
}

}  // namespace

ZipWriter& ZipWriter::File(const std::string& name, const std::string& data, bool deflate)
{
    EntryPlan entry;
    entry.name = name;
    entry.data = data;
    entry.deflate = deflate;
    return Add(entry);
}

// The name is stored as given, so the caller supplies the trailing slash, as in "app/".
ZipWriter& ZipWriter::Directory(const std::string& name)
{
    EntryPlan entry;
    entry.name = name;
    entry.deflate = false;
    entry.externalAttributes = FILE_ATTRIBUTE_DIRECTORY;
    return Add(entry);
}

ZipWriter& ZipWriter::UnixLink(const std::string& name, const std::string& target)
{
    EntryPlan entry;
    entry.name = name;
    entry.data = target;
    entry.deflate = false;
    entry.host = 3;
    // The Unix mode sits in the high word: octal 0120000 marks a symbolic link and 0777 is its
    // permissions. The link's target is the entry's data.
    entry.externalAttributes = 0120777u << 16;
    return Add(entry);
}

ZipWriter& ZipWriter::Add(const EntryPlan& entry)
{
    entries_.push_back(entry);
    return *this;
}

std::string ZipWriter::Bytes() const
{
    std::string out, directory;
    for (const EntryPlan& e : entries_) {
        const std::string packed = e.deflate ? Deflate(e.data) : e.data;
        uint32_t crc = crc32(0, reinterpret_cast<const Bytef*>(e.data.data()), static_cast<uInt>(e.data.size()));
        // XOR with a value other than zero always changes the CRC, so it cannot match by chance.
        if (e.wrongCrc)
            crc ^= 0x5A5A5A5A;
        // Only the announced size is altered; the packed size stays true, so a reader still finds
        // the next header. Signed 64-bit arithmetic lets the error be negative: 5000 - 1 gives
        // 4999.
        const uint32_t size = static_cast<uint32_t>(static_cast<int64_t>(e.data.size()) + e.sizeError);
        const uint16_t flags = e.utf8 ? 0x0800 : 0;
        const uint16_t method = e.deflate ? 8 : 0;
        // Taken before the local header is appended, because the directory record must point at
        // its first byte.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        const std::string localName = e.localName.empty() ? e.name : e.localName;
        // Built once per header, since the field holds the CRC of that header's own name and the
        // two names may differ.
        const std::string localExtra = UnicodePathField(localName, e.unicodePath);
        const std::string extra = UnicodePathField(e.name, e.unicodePath);
        Put32(out, 0x04034b50);
        Put16(out, 20);
        Put16(out, flags);
        Put16(out, method);
        Put32(out, 0);  // time and date
        Put32(out, crc);
        Put32(out, static_cast<uint32_t>(packed.size()));
        Put32(out, size);
        Put16(out, static_cast<uint32_t>(localName.size()));
        Put16(out, static_cast<uint32_t>(localExtra.size()));
        out += localName + localExtra;
        out += packed;

        // Directory records are gathered apart, as they have to follow the data of all entries.
        Put32(directory, 0x02014b50);
        // The high byte names the host system and the low byte the zip version 2.0: host 3 gives
        // 0x0314.
        Put16(directory, (static_cast<uint32_t>(e.host) << 8) | 20);
        Put16(directory, 20);
        Put16(directory, flags);
        Put16(directory, method);
        Put32(directory, 0);
        Put32(directory, crc);
        Put32(directory, static_cast<uint32_t>(packed.size()));
        Put32(directory, size);
        Put16(directory, static_cast<uint32_t>(e.name.size()));
        Put16(directory, static_cast<uint32_t>(extra.size()));
        Put16(directory, 0);  // comment
        Put16(directory, 0);  // disk
        Put16(directory, 0);  // internal attributes
        Put32(directory, e.externalAttributes);
        Put32(directory, offset);
        directory += e.name + extra;
    }
    const uint32_t directoryOffset = static_cast<uint32_t>(out.size());
    out += directory;
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    // The entry count is written twice: for this disk and for the whole archive.
    Put16(out, static_cast<uint32_t>(entries_.size()));
    Put16(out, static_cast<uint32_t>(entries_.size()));
    Put32(out, static_cast<uint32_t>(directory.size()));
    Put32(out, directoryOffset);
    Put16(out, 0);
    return out;
}

bool ZipWriter::Write(const std::wstring& path) const
{
    const std::string bytes = Bytes();
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    // A short write counts as a failure too.
    return ok && written == bytes.size();
}

}  // namespace ziptest
