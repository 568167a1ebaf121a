// The protected record of a saved rerun file. The rerun file itself may lie in a folder that an
// ordinary user can write, and the values that point a later start at it live under
// HKEY_CURRENT_USER; what an elevated launcher restores from it is therefore decided by this
// record, kept where only administrators can write: the file's path and a digest of every
// variable and of the starting procedure exactly as the launcher saved them.
#pragma once
#include <windows.h>
#include <array>
#include <string>
#include <utility>
#include <vector>

namespace resume {

// Where the records lie below their root key in the product: one key per rerun file (RecordKey),
// so that the pending resume of one medium survives the runs of another.
constexpr wchar_t kRecordKeyPath[] = L"SOFTWARE\\BRIVANE\\KELVOR4\\ResumeRecord";

// The root of this launcher's records. An elevated launcher keeps them, and trusts them only,
// where administrators alone can write (HKEY_LOCAL_MACHINE); a launcher without administrator
// rights cannot write there and keeps them in the user's own place (HKEY_CURRENT_USER), which is
// as far as it trusts anything after a restart anyway.
HKEY RecordRoot();

using Digest = std::array<BYTE, 32>;
using Entries = std::vector<std::pair<std::wstring, std::wstring>>;

// SHA-256 of the name, a NUL and the value, as UTF-16LE; the name is compared upper-cased.
Digest EntryDigest(const std::wstring& name, const std::wstring& value);

struct SavedRerun {
    std::wstring file;
    std::vector<Digest> variables;
    Digest begin{};

    // True for a variable saved with exactly this name and value.
    bool Holds(const std::wstring& name, const std::wstring& value) const;
    bool BeginsWith(const std::wstring& procedure) const;
};

// The key of the record of one rerun file below the records' key: the SHA-256 of the path
// (upper-cased) in hexadecimal, since a path is no key name.
std::wstring RecordKey(const std::wstring& recordsKey, const std::wstring& file);

// Replaces the record (root and key path given, so tests can redirect it).
bool SaveRecord(HKEY root, const std::wstring& keyPath, const std::wstring& file, const Entries& saved,
                const std::wstring& begin);
// Reads the record; false when there is none or it is damaged.
bool ReadRecord(HKEY root, const std::wstring& keyPath, SavedRerun& record);
void DeleteRecord(HKEY root, const std::wstring& keyPath);
// Deletes the record of one rerun file, and the records' key when no other record is left in it.
void DeleteRecordOf(HKEY root, const std::wstring& recordsKey, const std::wstring& file);

}  // namespace resume
