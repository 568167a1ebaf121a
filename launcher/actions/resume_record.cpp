/*
 * Keeps a registry record of a rerun file: its path, one SHA-256 digest per saved variable and one
 * for the starting procedure. SaveRecord hashes the entries and writes three values under one key;
 * ReadRecord checks their types and sizes and fills a SavedRerun, whose Holds and BeginsWith hash
 * a candidate the same way and compare. Both directions depend on EntryDigest, so a change to its
 * input makes existing records stop matching. An all-zero digest stands for failed hashing and is
 * never accepted as a match.
 */
#include "resume_record.h"
#include <wincrypt.h>
#include <algorithm>
#include <cwctype>
#include "machine_table.h"
#include "win_handles.h"

namespace resume {
namespace {

constexpr wchar_t kFileValue[] = L"RERUNFILE";
constexpr wchar_t kVariablesValue[] = L"VARIABLES";
constexpr wchar_t kBeginValue[] = L"BEGIN";
// Bounds both directions: SaveRecord refuses a longer list, and ReadRecord refuses a value above
// 65536 * 32 = 2097152 bytes before any memory is reserved for it.
constexpr DWORD kMaxDigests = 65536;

// Applied to paths and names before hashing, so a spelling that differs only in case leads to the
// same key or digest.
std::wstring Upper(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towupper(c));
    return text;
}

// Owns one CryptoAPI hash. Data may be added in several pieces, but nothing more can be added
// after Finish has read the value. If set-up fails, hash_ stays 0 and Add does nothing.
class Sha256 {
public:
    Sha256()
    {
        if (!CryptAcquireContextW(&provider_, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT))
            provider_ = 0;
        else if (!CryptCreateHash(provider_, CALG_SHA_256, 0, 0, &hash_))
            hash_ = 0;
    }
    ~Sha256()
    {
        // The hash belongs to the provider, so it has to go first.
        if (hash_)
            CryptDestroyHash(hash_);
        if (provider_)
            CryptReleaseContext(provider_, 0);
    }
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void Add(const void* data, size_t size)
    {
        if (hash_)
            CryptHashData(hash_, static_cast<const BYTE*>(data), static_cast<DWORD>(size), 0);
    }
    // All zero when the provider is missing: such a digest never matches a saved one, since a
    // record is only saved when hashing worked.
    Digest Finish()
    {
        Digest digest{};
        DWORD size = static_cast<DWORD>(digest.size());
        if (hash_ && !CryptGetHashParam(hash_, HP_HASHVAL, digest.data(), &size, 0))
            digest.fill(0);
        return digest;
    }

private:
    HCRYPTPROV provider_ = 0;
    HCRYPTHASH hash_ = 0;
};

bool IsZero(const Digest& digest)
{
    return std::all_of(digest.begin(), digest.end(), [](BYTE b) { return b == 0; });
}

bool SetValue(HKEY key, const wchar_t* name, DWORD type, const void* data, size_t size)
{
    return RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), static_cast<DWORD>(size)) ==
           ERROR_SUCCESS;
}

bool ReadBinary(HKEY key, const wchar_t* name, std::vector<BYTE>& data, DWORD maxBytes)
{
    // The first query asks only for type and size, so a value of the wrong type or above maxBytes
    // is refused before the buffer grows.
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_BINARY ||
        size > maxBytes)
        return false;
    data.resize(size);
    // An empty value counts as read: a record saved without variables has a VARIABLES value of
    // zero bytes.
    return size == 0 ||
           RegQueryValueExW(key, name, nullptr, &type, data.data(), &size) == ERROR_SUCCESS;
}

bool ReadText(HKEY key, const wchar_t* name, std::wstring& text)
{
    wchar_t buffer[MAX_PATH + 1] = {};
    // The last element is held back from the query and stays zero, which ends the text even when
    // the stored string has no NUL of its own.
    DWORD type = 0, size = sizeof(buffer) - sizeof(wchar_t);
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return false;
    text = buffer;
    return !text.empty();
}

}  // namespace

HKEY RecordRoot()
{
    return Machine().isElevated() ? HKEY_LOCAL_MACHINE : HKEY_CURRENT_USER;
}

std::wstring RecordKey(const std::wstring& recordsKey, const std::wstring& file)
{
    const std::wstring upper = Upper(file);
    Sha256 hash;
    hash.Add(upper.data(), upper.size() * sizeof(wchar_t));
    static const wchar_t kHex[] = L"0123456789abcdef";
    std::wstring name;
    for (BYTE b : hash.Finish()) {
        // High half first: the byte 0x7A adds "7a", and 32 bytes make a name of 64 digits.
        name += kHex[b >> 4];
        name += kHex[b & 0x0F];
    }
    return recordsKey + L"\\" + name;
}

Digest EntryDigest(const std::wstring& name, const std::wstring& value)
{
    const std::wstring upper = Upper(name);
    Sha256 hash;
    // The NUL is hashed along with the name and marks where it ends. Without it "AB" with "C" and
    // "A" with "BC" would give the same digest. The value keeps its case.
    hash.Add(upper.c_str(), (upper.size() + 1) * sizeof(wchar_t));
    hash.Add(value.data(), value.size() * sizeof(wchar_t));
    return hash.Finish();
}

bool SavedRerun::Holds(const std::wstring& name, const std::wstring& value) const
{
    const Digest digest = EntryDigest(name, value);
    // The binary search relies on variables being sorted, which ReadRecord sees to.
    return !IsZero(digest) && std::binary_search(variables.begin(), variables.end(), digest);
}

bool SavedRerun::BeginsWith(const std::wstring& procedure) const
{
    const Digest digest = EntryDigest(L"", procedure);
    return !IsZero(digest) && digest == begin;
}

bool SaveRecord(HKEY root, const std::wstring& keyPath, const std::wstring& file, const Entries& saved,
                const std::wstring& begin)
{
    // The old record goes before anything is checked, so a save that fails leaves no record
    // describing an earlier state.
    DeleteRecord(root, keyPath);
    std::vector<Digest> digests;
    digests.reserve(saved.size());
    for (const auto& [name, value] : saved)
        digests.push_back(EntryDigest(name, value));
    // The procedure is hashed as an entry with an empty name, as BeginsWith does. Its digest also
    // shows whether hashing works at all.
    const Digest beginDigest = EntryDigest(L"", begin);
    if (IsZero(beginDigest) || file.empty() || file.size() > MAX_PATH || digests.size() > kMaxDigests)
        return false;
    std::sort(digests.begin(), digests.end());
    win::UniqueKey key;
    if (RegCreateKeyExW(root, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, key.put(),
                        nullptr) != ERROR_SUCCESS)
        return false;
    const bool written =
        SetValue(key.get(), kVariablesValue, REG_BINARY, digests.data(), digests.size() * sizeof(Digest)) &&
        SetValue(key.get(), kBeginValue, REG_BINARY, beginDigest.data(), beginDigest.size()) &&
        SetValue(key.get(), kFileValue, REG_SZ, file.c_str(), (file.size() + 1) * sizeof(wchar_t));
    key.reset();
    // A record with only some of its values is removed again, after the key has been closed.
    if (!written)
        DeleteRecord(root, keyPath);
    return written;
}

bool ReadRecord(HKEY root, const std::wstring& keyPath, SavedRerun& record)
{
    win::UniqueKey key;
    if (RegOpenKeyExW(root, keyPath.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
        return false;
    std::vector<BYTE> variables, begin;
    // The size must be a multiple of 32 bytes: 96 bytes are three digests, 100 are refused. On
    // failure record.file may already have been overwritten, so the caller must not use the
    // record.
    if (!ReadText(key.get(), kFileValue, record.file) ||
        !ReadBinary(key.get(), kVariablesValue, variables, kMaxDigests * sizeof(Digest)) ||
        variables.size() % sizeof(Digest) != 0 || !ReadBinary(key.get(), kBeginValue, begin, sizeof(Digest)) ||
        begin.size() != sizeof(Digest))
        return false;
    record.variables.resize(variables.size() / sizeof(Digest));
    for (size_t i = 0; i < record.variables.size(); ++i)
        std::copy_n(variables.begin() + i * sizeof(Digest), sizeof(Digest), record.variables[i].begin());
    // Sorted again, so that Holds does not depend on the order found in the registry.
    std::sort(record.variables.begin(), record.variables.end());
    std::copy_n(begin.begin(), sizeof(Digest), record.begin.begin());
    return true;
}

void DeleteRecord(HKEY root, const std::wstring& keyPath)
{
    // The result is ignored: having no record to delete is a normal case for SaveRecord.
    RegDeleteKeyW(root, keyPath.c_str());
}

void DeleteRecordOf(HKEY root, const std::wstring& recordsKey, const std::wstring& file)
{
    DeleteRecord(root, RecordKey(recordsKey, file));
    RegDeleteKeyW(root, recordsKey.c_str());  // only when empty: other media's records stay
}

}  // namespace resume
