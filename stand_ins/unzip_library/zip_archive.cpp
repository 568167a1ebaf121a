// Zip reading for the unzip stand-in. The central directory is the authority for names and sizes;
// each entry's data is found through its local header and checked against size and CRC.
#include "zip_archive.h"

#include <zlib.h>

#include <algorithm>
#include <cwctype>
#include <memory>

#include "zip_format.h"

namespace zip {
namespace {

using namespace zipformat;

// Unpacks a zip archive into a folder. ExtractAll opens an Archive, whose Open finds the end
// record and loads the whole central directory into entries_; it then makes the folders entry by
// entry and has Extract stream the data in chunks through an EntryWriter. With name checking on,
// every name and path length is judged before the first folder or file is made. Paths are recorded
// in the order they are made, so that a failure can undo them backwards. Open has to succeed
// before Extract is called, because all reads go through the handle and file size it sets.
constexpr uint16_t kMethodStored = 0;
constexpr uint16_t kMethodDeflated = 8;
// MAX_PATH is 260 and counts the terminating null, which leaves 259 characters.
constexpr size_t kMaxPathChars = 259;
constexpr DWORD kChunk = 64 * 1024;


// Returns an empty string when the bytes cannot be converted. With MB_ERR_INVALID_CHARS malformed
// UTF-8 fails instead of being replaced, and SafeRelativePath then refuses the empty name.
std::wstring Decode(const std::string& bytes, bool utf8)
{
    // MultiByteToWideChar treats a length of zero as an error, so empty input is answered here.
    if (bytes.empty())
        return std::wstring();
    const UINT codePage = utf8 ? CP_UTF8 : 437;
    const DWORD flags = utf8 ? MB_ERR_INVALID_CHARS : 0;
    // The first call only measures. The byte count is passed explicitly, so the length includes no
    // terminator and the string gets exactly that many characters.
    const int length = MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, flags, bytes.data(), static_cast<int>(bytes.size()), &text[0], length);
    return text;
}

bool IsReservedDevice(const std::wstring& part)
{
    // Windows takes a device name as the device even with an extension, so only the part before
    // the first dot counts: "nul.txt" gives "NUL" and is refused. Without a dot, find returns npos
    // and the whole part is compared.
    std::wstring base = part.substr(0, part.find(L'.'));
    std::transform(base.begin(), base.end(), base.begin(), [](wchar_t c) { return static_cast<wchar_t>(towupper(c)); });
    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : kDevices)
        if (base == device)
            return true;
    // The size test keeps ordinary names such as "COMMON" out; "com1.log" gives "COM1" and
    // matches.
    return base.size() == 4 && (base.compare(0, 3, L"COM") == 0 || base.compare(0, 3, L"LPT") == 0) &&
           base[3] >= L'0' && base[3] <= L'9';
}

bool IsSafePart(const std::wstring& part)
{
    if (part.empty() || part == L"." || part == L"..")
        return false;
    // The control character test must come first: wcschr would also find a null character, as the
    // terminator of its list. The colon in the list rules out drive letters and stream names.
    for (wchar_t c : part)
        if (c < 0x20 || wcschr(L"<>:\"|?*\\/", c) != nullptr)
            return false;
    // Windows drops trailing dots and blanks, so "a." would end up as "a", a different name from
    // the one checked.
    const wchar_t last = part.back();
    return last != L'.' && last != L' ' && !IsReservedDevice(part);
}

// Owns the handle and closes it on every way out. Copying is disabled because two owners would
// close the same handle twice.
class File {
public:
    explicit File(HANDLE handle) : handle_(handle) {}
    ~File() { if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    HANDLE get() const { return handle_; }
    bool Write(const void* data, DWORD size)
    {
        DWORD written = 0;
        // A write that stores fewer bytes than asked counts as a failure.
        return WriteFile(handle_, data, size, &written, nullptr) && written == size;
    }

private:
    HANDLE handle_;
};

// Makes the relative path one level at a time: "a\b" below root gives root\a, then root\a\b. Only
// folders created here go into made, so folders that existed before are not touched by a later
// removal.
bool MakeFolders(const std::wstring& root, const std::wstring& relative, std::vector<std::wstring>* made)
{
    std::wstring path = root;
    size_t start = 0;
    while (start <= relative.size()) {
        const size_t end = relative.find(L'\\', start);
        path += L"\\" + relative.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (CreateDirectoryW(path.c_str(), nullptr)) {
            if (made)
                made->push_back(path);
        } else if (GetLastError() != ERROR_ALREADY_EXISTS) {
            return false;
        } else if ((GetFileAttributesW(path.c_str()) & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) !=
                   FILE_ATTRIBUTE_DIRECTORY) {
            // A failed attribute query ends here too: INVALID_FILE_ATTRIBUTES has both tested bits
            // set, which differs from the directory bit alone.
            return false;  // a file or a link where a folder belongs
        }
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    return true;
}

// "a\b\c.txt" gives "a\b"; a name without a backslash gives an empty string, meaning the target
// folder itself.
std::wstring ParentOf(const std::wstring& relative)
{
    const size_t slash = relative.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : relative.substr(0, slash);
}

// Does the same slash conversion and directory detection as SafeRelativePath but refuses nothing,
// so "../x" becomes "..\x" and keeps its parent step.
void TakeNameAsWritten(Entry& entry)
{
    entry.relative = entry.name;
    std::replace(entry.relative.begin(), entry.relative.end(), L'/', L'\\');
    entry.directory = !entry.relative.empty() && entry.relative.back() == L'\\';
    if (entry.directory)
        entry.relative.pop_back();
}

bool IsAbsolute(const std::wstring& relative)
{
    return (!relative.empty() && relative[0] == L'\\') || (relative.size() >= 2 && relative[1] == L':');
}

// Every folder on the way to the path, made as a library that trusts its packages makes them.
void MakeFoldersAsWritten(const std::wstring& path)
{
    // The search starts at index 3 to pass over a drive root such as "C:\". Text after the last
    // backslash is not made into a folder. Results are ignored, since a folder that is missing
    // shows up when the file is created.
    for (size_t slash = path.find(L'\\', 3); slash != std::wstring::npos; slash = path.find(L'\\', slash + 1))
        CreateDirectoryW(path.substr(0, slash).c_str(), nullptr);
}

void RemoveWritten(const std::vector<std::wstring>& written)
{
    // Goes backwards so that a folder's contents go before the folder. DeleteFileW fails on a
    // folder, which is then tried with RemoveDirectoryW; that refuses a folder still holding other
    // files.
    for (auto it = written.rbegin(); it != written.rend(); ++it)
        if (!DeleteFileW(it->c_str()))
            RemoveDirectoryW(it->c_str());
}

}  // namespace

// "docs/a.txt" gives "docs\a.txt"; "docs/" gives "docs" with directory set. The relative result is
// written only on success, while directory is set even when the name is refused.
bool SafeRelativePath(const std::wstring& name, std::wstring& relative, bool& directory)
{
    std::wstring text = name;
    std::replace(text.begin(), text.end(), L'/', L'\\');
    directory = !text.empty() && text.back() == L'\\';
    if (directory)
        text.pop_back();
    if (text.empty())
        return false;
    size_t start = 0;
    // Empty parts are tested as well, so "/x", "a//b" and "a//" are all refused; the last one
    // loses a single backslash above and still ends in an empty part.
    while (true) {
        const size_t end = text.find(L'\\', start);
        if (!IsSafePart(text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start)))
            return false;
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    relative = text;
    return true;
}

Archive::~Archive()
{
    if (file_ != INVALID_HANDLE_VALUE)
        CloseHandle(file_);
}

bool Archive::ReadAt(uint64_t offset, void* buffer, DWORD size) const
{
    // Comparing with the remaining bytes avoids an overflowing sum. In a file of 100 bytes, 20
    // bytes at offset 90 are refused because only 10 remain.
    if (offset > fileSize_ || size > fileSize_ - offset)
        return false;
    LARGE_INTEGER position;
    position.QuadPart = static_cast<LONGLONG>(offset);
    DWORD read = 0;
    // Each read seeks first, so callers need not care where an earlier read left the file pointer.
    return SetFilePointerEx(file_, position, nullptr, FILE_BEGIN) && ReadFile(file_, buffer, size, &read, nullptr) &&
           read == size;
}

Result Archive::Open(const wchar_t* path, bool checkNames)
{
    file_ = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file_ == INVALID_HANDLE_VALUE)
        return Result::CannotRead;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file_, &size))
        return Result::CannotRead;
    fileSize_ = static_cast<uint64_t>(size.QuadPart);
    return ReadDirectory(checkNames);
}

// The end record is searched backwards over the longest possible comment.
Result Archive::ReadDirectory(bool checkNames)
{
    if (fileSize_ < kEndSize)
        return Result::NotAnArchive;
    const DWORD tail = static_cast<DWORD>(std::min<uint64_t>(fileSize_, kEndSize + kMaxComment));
    std::vector<unsigned char> buffer(tail);
    if (!ReadAt(fileSize_ - tail, buffer.data(), tail))
        return Result::CannotRead;
    const unsigned char* end = nullptr;
    // Starts at the last position where a whole record fits and runs down to 0; if tail equals
    // kEndSize, only position 0 is tried. The record plus its comment must end exactly at the end
    // of the file, which passes over most chance signatures inside a comment.
    for (DWORD i = tail - kEndSize + 1; i-- > 0;)
        if (U32(&buffer[i]) == kEndSignature && i + kEndSize + U16(&buffer[i + 20]) == tail) {
            end = &buffer[i];
            break;
        }
    if (!end)
        return Result::NotAnArchive;
    const uint16_t count = U16(end + 10);
    const uint32_t directorySize = U32(end + 12);
    const uint32_t directoryOffset = U32(end + 16);
    if (U16(end + 4) != 0 || U16(end + 6) != 0 || U16(end + 8) != count)
        return Result::Unsupported;  // archives split over several files
    if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF)
        return Result::Unsupported;  // zip64
    std::vector<unsigned char> directory(directorySize);
    if (directorySize > 0 && !ReadAt(directoryOffset, directory.data(), directorySize))
        return Result::NotAnArchive;
    size_t at = 0;
    for (uint16_t n = 0; n < count; ++n) {
        // The fixed part must fit before its signature and lengths are read; the variable lengths
        // are then checked before the name is used. An empty directory with a nonzero count stops
        // here.
        if (at + kCentralSize > directory.size() || U32(&directory[at]) != kCentralSignature)
            return Result::NotAnArchive;
        const unsigned char* h = &directory[at];
        const size_t nameLength = U16(h + 28), extraLength = U16(h + 30), commentLength = U16(h + 32);
        if (at + kCentralSize + nameLength + extraLength + commentLength > directory.size())
            return Result::NotAnArchive;
        Entry entry;
        entry.flags = U16(h + 8);
        entry.method = U16(h + 10);
        entry.crc = U32(h + 16);
        entry.compressedSize = U32(h + 20);
        entry.size = U32(h + 24);
        entry.localHeaderOffset = U32(h + 42);
        entry.link = IsLinkEntry(h);
        const std::string rawName(reinterpret_cast<const char*>(h + kCentralSize), nameLength);
        // A null character would cut the path short in Windows calls, so the file made would not
        // have the name that was checked. This holds without name checking too.
        if (rawName.find('\0') != std::string::npos)
            return Result::UnsafeName;
        entry.name = Decode(rawName, (entry.flags & kFlagUtf8) != 0);
        if (!checkNames)
            TakeNameAsWritten(entry);
        else if (entry.link || !SafeRelativePath(entry.name, entry.relative, entry.directory))
            return Result::UnsafeName;
        // These values mark fields whose real content is in a zip64 extra field, which is not read
        // here.
        if (entry.compressedSize == 0xFFFFFFFF || entry.size == 0xFFFFFFFF || entry.localHeaderOffset == 0xFFFFFFFF)
            return Result::Unsupported;
        if ((entry.flags & kFlagEncrypted) != 0 || (entry.method != kMethodStored && entry.method != kMethodDeflated))
            return Result::Unsupported;
        entries_.push_back(std::move(entry));
        at += kCentralSize + nameLength + extraLength + commentLength;
    }
    return Result::Ok;
}

Result Archive::DataOffset(const Entry& entry, uint64_t& offset) const
{
    unsigned char local[kLocalSize];
    if (!ReadAt(entry.localHeaderOffset, local, kLocalSize) || U32(local) != kLocalSignature)
        return Result::DataError;
    // The local header's own name and extra lengths are used, as its extra field may differ in
    // length from the central one. The 64-bit sum cannot wrap around.
    offset = uint64_t(entry.localHeaderOffset) + kLocalSize + U16(local + 26) + U16(local + 28);
    if (offset > fileSize_ || entry.compressedSize > fileSize_ - offset)
        return Result::DataError;
    return Result::Ok;
}

// Copies or inflates the entry's data into the file, counting and checksumming what is written.
class EntryWriter {
public:
    EntryWriter(File& out, uint32_t limit) : out_(out), limit_(limit) {}
    bool Put(const unsigned char* data, DWORD size)
    {
        // produced_ never exceeds limit_, so the subtraction cannot wrap. Surplus data is stopped
        // before it reaches the disk; too little data is noticed only by Matches.
        if (size > limit_ - produced_)
            return false;  // more data than the directory announced
        if (size > 0 && !out_.Write(data, size))
            return false;
        crc_ = crc32(crc_, data, size);
        produced_ += size;
        return true;
    }
    bool Matches(uint32_t size, uint32_t crc) const { return produced_ == size && crc_ == crc; }

private:
    File& out_;
    uint32_t limit_;
    uint32_t produced_ = 0;
    // With a null buffer crc32 returns the starting value of the checksum.
    uLong crc_ = crc32(0, nullptr, 0);
};

Result Archive::Extract(const Entry& entry, const std::wstring& path) const
{
    uint64_t offset = 0;
    // The data is located before the output is opened, so a bad local header neither creates nor
    // empties a file.
    const Result located = DataOffset(entry, offset);
    if (located != Result::Ok)
        return located;
    File out(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (out.get() == INVALID_HANDLE_VALUE)
        return Result::CannotWrite;
    EntryWriter writer(out, entry.size);
    const Result copied = entry.method == kMethodDeflated ? Inflate(entry, offset, writer) : Copy(entry, offset, writer);
    if (copied != Result::Ok)
        return copied;
    return writer.Matches(entry.size, entry.crc) ? Result::Ok : Result::DataError;
}

Result Archive::Copy(const Entry& entry, uint64_t offset, EntryWriter& writer) const
{
    std::vector<unsigned char> input(kChunk);
    for (uint32_t remaining = entry.compressedSize; remaining > 0;) {
        const DWORD take = std::min<DWORD>(remaining, kChunk);
        if (!ReadAt(offset, input.data(), take))
            return Result::DataError;
        if (!writer.Put(input.data(), take))
            return Result::DataError;
        offset += take;
        remaining -= take;
    }
    return Result::Ok;
}

Result Archive::Inflate(const Entry& entry, uint64_t offset, EntryWriter& writer) const
{
    z_stream stream{};
    // Negative window bits select raw deflate data, since zip entries carry no zlib header or
    // trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return Result::DataError;
    // Frees the inflate state on each return below.
    std::unique_ptr<z_stream, int (*)(z_streamp)> guard(&stream, inflateEnd);
    std::vector<unsigned char> input(kChunk), output(kChunk);
    uint32_t remaining = entry.compressedSize;
    for (;;) {
        if (stream.avail_in == 0) {
            if (remaining == 0)
                return Result::DataError;  // the compressed data ended before the stream did
            const DWORD take = std::min<DWORD>(remaining, kChunk);
            if (!ReadAt(offset, input.data(), take))
                return Result::DataError;
            offset += take;
            remaining -= take;
            stream.next_in = input.data();
            stream.avail_in = take;
        }
        stream.next_out = output.data();
        stream.avail_out = kChunk;
        const int status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END)
            return Result::DataError;
        // Put comes before the end test because the call that reports Z_STREAM_END can still
        // deliver output.
        if (!writer.Put(output.data(), kChunk - stream.avail_out))
            return Result::DataError;
        if (status == Z_STREAM_END)
            return Result::Ok;
    }
}

Result ExtractAll(const wchar_t* archivePath, const wchar_t* targetFolder, std::vector<std::wstring>* written,
                  bool checkNames)
{
    if (!archivePath || !targetFolder || !*targetFolder)
        return Result::BadArguments;
    Archive archive;
    const Result opened = archive.Open(archivePath, checkNames);
    if (opened != Result::Ok)
        return opened;
    std::wstring target(targetFolder);
    // Trailing separators go, so that joining adds exactly one: "C:\out\" becomes "C:\out".
    while (!target.empty() && (target.back() == L'\\' || target.back() == L'/'))
        target.pop_back();
    for (const Entry& entry : archive.Entries())
        if (checkNames && target.size() + 1 + entry.relative.size() > kMaxPathChars)
            return Result::UnsafeName;
    std::vector<std::wstring> made;
    // The target folder is not put into made, so it stays when the extraction is undone.
    if (!CreateDirectoryW(target.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return Result::CannotWrite;
    Result result = Result::Ok;
    for (const Entry& entry : archive.Entries()) {
        std::wstring path;
        if (checkNames) {
            // A directory entry needs its own folder made, a file entry only its parent: "a\b.txt"
            // needs "a".
            const std::wstring folder = entry.directory ? entry.relative : ParentOf(entry.relative);
            if (!folder.empty() && !MakeFolders(target, folder, &made)) {
                result = Result::CannotWrite;
                break;
            }
            path = target + L"\\" + entry.relative;
        } else {
            path = IsAbsolute(entry.relative) ? entry.relative : target + L"\\" + entry.relative;
            // The added backslash makes the last part of a directory entry count as a folder too.
            MakeFoldersAsWritten(entry.directory ? path + L"\\" : path);
        }
        if (entry.directory)
            continue;
        // Recorded before extraction, so a file left half written by a failure is removed as well.
        // Extract has closed it by the time RemoveWritten runs.
        made.push_back(path);
        result = archive.Extract(entry, path);
        if (result != Result::Ok)
            break;
    }
    // On failure the caller's list is left as it was; it receives paths only after every entry
    // succeeded.
    if (result != Result::Ok)
        RemoveWritten(made);
    else if (written)
        *written = made;
    return result;
}

}  // namespace zip
