// Reading of zip archives as the maker's packages are built: stored and deflated entries, names in
// UTF-8 or the DOS code page. Entry names are checked before anything is written: an archive whose
// entries would leave the target folder is refused whole.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zip {

class EntryWriter;

enum class Result : int {
    Ok = 0,
    BadArguments = 1,
    BadFlags = 2,
    CannotRead = 3,
    NotAnArchive = 4,
    UnsafeName = 5,
    Unsupported = 6,
    DataError = 7,
    CannotWrite = 8,
};

struct Entry {
    std::wstring name;         // as stored, converted to UTF-16, '/' kept
    std::wstring relative;     // checked relative path with backslashes (no trailing one)
    bool directory = false;
    bool link = false;         // a symbolic link or reparse point
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    uint32_t compressedSize = 0;
    uint32_t size = 0;
    uint32_t localHeaderOffset = 0;
};

// The relative Windows path an entry name stands for, or false when the name could lead outside
// the target folder or cannot be a plain file name (absolute, drive or stream colon, "." or ".."
// parts, empty parts, reserved device names, characters Windows refuses, trailing dots or blanks).
bool SafeRelativePath(const std::wstring& name, std::wstring& relative, bool& directory);

class Archive {
public:
    Archive() = default;
    Archive(const Archive&) = delete;
    Archive& operator=(const Archive&) = delete;
    ~Archive();

    // Without the name check the names are taken as written (the form of a library that trusts
    // its packages): relative names below the target, absolute ones where they point.
    Result Open(const wchar_t* path, bool checkNames = true);
    const std::vector<Entry>& Entries() const { return entries_; }
    // Writes one file entry to the path (which must not exist yet or is replaced).
    Result Extract(const Entry& entry, const std::wstring& path) const;

private:
    Result ReadDirectory(bool checkNames);
    bool ReadAt(uint64_t offset, void* buffer, DWORD size) const;
    Result DataOffset(const Entry& entry, uint64_t& offset) const;
    Result Copy(const Entry& entry, uint64_t offset, EntryWriter& writer) const;
    Result Inflate(const Entry& entry, uint64_t offset, EntryWriter& writer) const;

    HANDLE file_ = INVALID_HANDLE_VALUE;
    uint64_t fileSize_ = 0;
    std::vector<Entry> entries_;
};

// Extracts every entry below the target folder, which is created when missing. Nothing is written
// unless every name is safe; on a later failure the files written so far are removed again.
// Without the name check every entry goes where its name points.
Result ExtractAll(const wchar_t* archivePath, const wchar_t* targetFolder, std::vector<std::wstring>* written,
                  bool checkNames = true);

}  // namespace zip
