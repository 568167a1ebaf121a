// Signed copies of a test program, made at test time on the host (tests/tools/make_signed_fixtures.py):
// signed by the test publisher, by another publisher, unsigned and tampered after signing, with the
// SHA-256 thumbprints of the two signing certificates.
#pragma once
#include <string>

namespace testsupport {

struct SignedFixtures {
    std::wstring folder;
    std::wstring signedProgram;
    std::wstring otherPublisher;
    std::wstring unsignedProgram;
    std::wstring tampered;
    std::wstring publisherThumbprint;  // 64 hex digits
    std::wstring otherThumbprint;
};

// Makes the fixtures of the program in the folder; false when the host tools failed.
bool MakeSignedFixtures(const std::wstring& program, const std::wstring& folder, SignedFixtures& out);

}  // namespace testsupport
