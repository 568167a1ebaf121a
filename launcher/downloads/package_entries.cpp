// The end record is looked for over the longest possible comment, and every end record found there
// whose directory reads whole is checked: a library may settle on any of them. Archives split
// over several files and zip64 archives are not read, and so refused.
#include "package_entries.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "zip_format.h"

namespace {

using namespace zipformat;

constexpr DWORD kMaxDirectory = 64 << 20;  // far beyond any package of the maker
constexpr uint16_t kUnicodePathField = 0x7075;

class PackageFile {
public:
    explicit PackageFile(HANDLE file) : file_(file)
    {
        LARGE_INTEGER size{};
        size_ = GetFileSizeEx(file, &size) ? static_cast<uint64_t>(size.QuadPart) : 0;
    }
    uint64_t size() const { return size_; }
    bool ReadAt(uint64_t offset, void* buffer, DWORD count) const
    {
        if (offset > size_ || count > size_ - offset)
            return false;
        LARGE_INTEGER position;
        position.QuadPart = static_cast<LONGLONG>(offset);
        DWORD read = 0;
        return SetFilePointerEx(file_, position, nullptr, FILE_BEGIN) &&
               ReadFile(file_, buffer, count, &read, nullptr) && read == count;
    }

private:
    HANDLE file_;
    uint64_t size_ = 0;
};

// The names one header gives an entry: its name bytes and the UTF-8 name of a Unicode Path field.
struct HeaderNames {
    std::string name;
    bool utf8 = false;
    std::string unicodePath;
};

std::string UnicodePath(const BYTE* extra, size_t length)
{
    for (size_t at = 0; at + 4 <= length;) {
        const uint16_t id = U16(extra + at), size = U16(extra + at + 2);
        if (at + 4 + size > length)
            break;
        if (id == kUnicodePathField && size > 5)
            return std::string(reinterpret_cast<const char*>(extra + at + 9), size - 5);
        at += 4 + size;
    }
    return std::string();
}

HeaderNames NamesOf(const BYTE* name, size_t nameLength, const BYTE* extra, size_t extraLength, uint16_t flags)
{
    HeaderNames names;
    names.name.assign(reinterpret_cast<const char*>(name), nameLength);
    names.utf8 = (flags & kFlagUtf8) != 0;
    names.unicodePath = UnicodePath(extra, extraLength);
    return names;
}

std::wstring Decoded(const std::string& bytes, UINT codePage)
{
    const int length = MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
    if (length <= 0)
        return std::wstring();
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), static_cast<int>(bytes.size()), &text[0], length);
    return text;
}

// The name as a library that uses the ANSI file functions writes it: characters without a form in
// the ANSI code page take their nearest one (a full-width solidus becomes a slash).
std::wstring AnsiForm(const std::wstring& name)
{
    const int length = WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0,
                                           nullptr, nullptr);
    if (length <= 0)
        return name;
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, name.data(), static_cast<int>(name.size()), &bytes[0], length, nullptr, nullptr);
    return Decoded(bytes, CP_ACP);
}

// Every way a library may read the name bytes: the DOS code page of the format, the system's OEM
// and ANSI code pages, and UTF-8 when the entry says so.
std::vector<std::wstring> Readings(const std::string& bytes, bool utf8)
{
    if (bytes.find('\0') != std::string::npos)
        return {std::wstring(1, L'\0')};  // a library in C would read a shorter name
    std::vector<std::wstring> readings;
    for (const UINT codePage : {437u, static_cast<UINT>(CP_OEMCP), static_cast<UINT>(CP_ACP)})
        readings.push_back(Decoded(bytes, codePage));
    if (utf8) {
        readings.push_back(Decoded(bytes, CP_UTF8));
        readings.push_back(AnsiForm(readings.back()));
    }
    return readings;
}

bool AreSafe(const HeaderNames& names, const std::wstring& target, PackageCheck& check)
{
    std::vector<std::wstring> readings = Readings(names.name, names.utf8);
    if (!names.unicodePath.empty()) {
        readings.push_back(Decoded(names.unicodePath, CP_UTF8));
        readings.push_back(AnsiForm(readings.back()));
    }
    for (const std::wstring& reading : readings) {
        if (!IsSafeEntryName(reading, target)) {
            check.verdict = PackageVerdict::UnsafeEntry;
            check.entry = reading;
            return false;
        }
    }
    return true;
}

// The names of the local header the directory entry points to; false when there is none.
bool LocalNames(const PackageFile& file, uint32_t offset, HeaderNames& names)
{
    BYTE header[kLocalSize];
    if (!file.ReadAt(offset, header, kLocalSize) || U32(header) != kLocalSignature)
        return false;
    std::vector<BYTE> rest(U16(header + 26) + static_cast<size_t>(U16(header + 28)));
    if (!rest.empty() && !file.ReadAt(uint64_t(offset) + kLocalSize, rest.data(), static_cast<DWORD>(rest.size())))
        return false;
    names = NamesOf(rest.data(), U16(header + 26), rest.data() + U16(header + 26), U16(header + 28), U16(header + 6));
    return true;
}

// Checks the entries of the directory an end record describes; Unreadable when it does not read.
PackageVerdict CheckDirectory(const PackageFile& file, const BYTE* end, const std::wstring& target, PackageCheck& check)
{
    const uint16_t count = U16(end + 10);
    const uint32_t size = U32(end + 12), offset = U32(end + 16);
    if (U16(end + 4) != 0 || U16(end + 6) != 0 || U16(end + 8) != count || count == 0xFFFF || size == 0xFFFFFFFF ||
        offset == 0xFFFFFFFF || size > kMaxDirectory)
        return PackageVerdict::Unreadable;
    std::vector<BYTE> directory(size);
    if (size > 0 && !file.ReadAt(offset, directory.data(), size))
        return PackageVerdict::Unreadable;
    size_t at = 0;
    for (uint16_t n = 0; n < count; ++n) {
        if (at + kCentralSize > directory.size() || U32(&directory[at]) != kCentralSignature)
            return PackageVerdict::Unreadable;
        const BYTE* h = &directory[at];
        const size_t nameLength = U16(h + 28), extraLength = U16(h + 30), commentLength = U16(h + 32);
        if (at + kCentralSize + nameLength + extraLength + commentLength > directory.size())
            return PackageVerdict::Unreadable;
        const HeaderNames central = NamesOf(h + kCentralSize, nameLength, h + kCentralSize + nameLength, extraLength,
                                            U16(h + 8));
        HeaderNames local;
        if (!LocalNames(file, U32(h + 42), local))
            return PackageVerdict::Unreadable;
        if (IsLinkEntry(h)) {  // the entries written after a link would follow it
            check.verdict = PackageVerdict::UnsafeEntry;
            check.entry = Decoded(central.name, central.utf8 ? CP_UTF8 : 437);
            return check.verdict;
        }
        if (!AreSafe(central, target, check) || !AreSafe(local, target, check))
            return check.verdict;
        at += kCentralSize + nameLength + extraLength + commentLength;
    }
    return PackageVerdict::Safe;
}

std::wstring FullPath(const std::wstring& path)
{
    wchar_t full[MAX_PATH * 2];
    const DWORD length = GetFullPathNameW(path.c_str(), _countof(full), full, nullptr);
    return length > 0 && length < _countof(full) ? std::wstring(full, length) : std::wstring();
}

}  // namespace

bool IsSafeEntryName(const std::wstring& name, const std::wstring& target)
{
    std::wstring path = name;
    std::replace(path.begin(), path.end(), L'/', L'\\');
    if (path.empty() || path.find(L'\0') != std::wstring::npos || path[0] == L'\\' ||
        path.find(L':') != std::wstring::npos)
        return false;
    for (size_t start = 0;;) {
        const size_t end = path.find(L'\\', start);
        if (path.compare(start, end == std::wstring::npos ? std::wstring::npos : end - start, L"..") == 0)
            return false;
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    const std::wstring base = FullPath(target);
    const std::wstring full = FullPath(base + L"\\" + path);
    // The folder itself (a "./" entry) is inside too.
    return !base.empty() && _wcsnicmp(full.c_str(), base.c_str(), base.size()) == 0 &&
           (full.size() == base.size() || full[base.size()] == L'\\');
}

PackageCheck CheckPackageEntries(const std::wstring& package, const std::wstring& target, win::UniqueFile& held)
{
    PackageCheck check;
    held.reset(CreateFileW(package.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!held)
        return check;
    const PackageFile file(held.get());
    if (file.size() < kEndSize)
        return check;
    const DWORD tail = static_cast<DWORD>(std::min<uint64_t>(file.size(), kEndSize + kMaxComment));
    std::vector<BYTE> buffer(tail);
    if (!file.ReadAt(file.size() - tail, buffer.data(), tail))
        return check;
    bool readable = false;
    for (DWORD i = tail - kEndSize + 1; i-- > 0;) {
        if (U32(&buffer[i]) != kEndSignature)
            continue;
        const PackageVerdict verdict = CheckDirectory(file, &buffer[i], target, check);
        if (verdict == PackageVerdict::UnsafeEntry)
            return check;
        readable = readable || verdict == PackageVerdict::Safe;
    }
    check.verdict = readable ? PackageVerdict::Safe : PackageVerdict::Unreadable;
    return check;
}

std::wstring PackageCheckText(const PackageCheck& check)
{
    switch (check.verdict) {
    case PackageVerdict::Safe:
        return L"its entries stay in their folder";
    case PackageVerdict::Unreadable:
        return L"its list of entries cannot be read";
    case PackageVerdict::UnsafeEntry:
        break;
    }
    std::wstring shown = check.entry;
    std::replace(shown.begin(), shown.end(), L'\0', L'?');
    return L"the entry \"" + shown + L"\" would leave its folder";
}
