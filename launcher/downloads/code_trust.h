// The check of downloaded code before the launcher starts it: the program must carry a valid
// Authenticode signature whose signing certificate is one the launcher INI pins. The check runs
// on a handle that denies writing, renaming and deleting, and that handle stays open until the
// program has been started, so the file that was checked is the file that runs.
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
    CannotOpen,      // missing, or open for writing elsewhere
    NotSigned,
    BadSignature,    // the digest or the signature does not hold
    OtherPublisher,  // signed, but not with a pinned certificate
    NoPin,           // no certificate is pinned: nothing downloaded may run
};

const wchar_t* TrustVerdictText(TrustVerdict verdict);

// Opens the program and checks it; on Trusted, held keeps the open handle.
TrustVerdict OpenVerifiedProgram(const std::wstring& path, const std::vector<PublisherPin>& pins, win::UniqueFile& held);

// True when the file holds exactly the expected number of bytes.
bool HasExpectedSize(const std::wstring& path, ULONGLONG expected);
