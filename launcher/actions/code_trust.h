// The check of downloaded code before the launcher starts or loads it: the file must carry a valid
// Authenticode signature whose signing certificate is one the launcher INI pins. The check runs
// on a handle that denies writing, renaming and deleting, and that handle stays open, together
// with handles that keep every folder on the file's path from being renamed or deleted, until the
// program has started or the library is loaded, so the file that was checked is the file that runs.
#pragma once
#include <windows.h>

#include <array>
#include <string>
#include <vector>

#include "win_handles.h"

// The SHA-256 thumbprint of an accepted signing certificate.
using PublisherPin = std::array<BYTE, 32>;

// Thumbprints written as 64 hexadecimal digits, each value one thumbprint; colons and blanks
// inside it are allowed. Values that are no thumbprint are left out.
std::vector<PublisherPin> ParsePublisherPins(const std::vector<std::wstring>& values);

enum class TrustVerdict {
    Trusted,
    CannotOpen,      // missing, open for writing elsewhere, or a folder on its path cannot be held
    NotSigned,
    BadSignature,    // the digest or the signature does not hold
    OtherPublisher,  // signed, but not with a pinned certificate
    NoPin,           // no certificate is pinned: nothing downloaded may run
};

const wchar_t* TrustVerdictText(TrustVerdict verdict);

// A checked file kept as it was checked: the file open for reading only, and the folders above
// it open without delete sharing, so that neither it nor a folder on its path can be replaced.
class HeldFile {
public:
    HeldFile() = default;
    HeldFile(HeldFile&&) = default;
    HeldFile& operator=(HeldFile&&) = default;
    explicit operator bool() const { return static_cast<bool>(file_); }
    HANDLE file() const { return file_.get(); }
    void reset();

private:
    friend TrustVerdict OpenVerifiedFile(const std::wstring&, const std::vector<PublisherPin>&, HeldFile&);
    std::vector<win::UniqueFile> folders_;
    win::UniqueFile file_;
};

// Opens the file (a full path) and checks it; on Trusted, held keeps it and its folders.
TrustVerdict OpenVerifiedFile(const std::wstring& path, const std::vector<PublisherPin>& pins, HeldFile& held);

// True when the file holds exactly the expected number of bytes.
bool HasExpectedSize(const std::wstring& path, ULONGLONG expected);
