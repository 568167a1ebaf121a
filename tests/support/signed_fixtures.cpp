/*
 * Has a Python script on the host produce the signed and unsigned copies of a program, then
 * reports where they lie. The script runs through RunHostCommand, and the output is filled in once
 * its "done" file is seen. The folder should be fresh, since a "done" file from an earlier run
 * would end the wait at once.
 */
#include "signed_fixtures.h"

#include <windows.h>

#include "host_process.h"
#include "test_support.h"

#ifndef KV_SIGNED_FIXTURES_SCRIPT
#error "KV_SIGNED_FIXTURES_SCRIPT names tests/tools/make_signed_fixtures.py"
#endif

namespace testsupport {
namespace {

std::wstring Widen(const char* text)
{
    return std::wstring(text, text + strlen(text));
}

std::wstring ReadThumbprint(const std::wstring& path)
{
    // The text is taken untrimmed, so even a trailing line break would fail the length check in
    // MakeSignedFixtures.
    const std::string text = ReadBytes(path);
    return std::wstring(text.begin(), text.end());
}

}  // namespace

bool MakeSignedFixtures(const std::wstring& program, const std::wstring& folder, SignedFixtures& out)
{
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring command = L"exec " + ShellQuote(Widen(KV_HOST_PYTHON)) + L" " +
                                 ShellQuote(Widen(KV_SIGNED_FIXTURES_SCRIPT)) + L" --program " +
                                 ShellQuote(UnixPath(program)) + L" --out " + ShellQuote(UnixPath(folder)) +
                                 L" >/dev/null 2>&1";
    if (!RunHostCommand(command, JoinPath(folder, L"done"), 60000))
        return false;
    out.folder = folder;
    out.signedProgram = JoinPath(folder, L"signed.exe");
    out.otherPublisher = JoinPath(folder, L"other.exe");
    out.unsignedProgram = JoinPath(folder, L"unsigned.exe");
    out.tampered = JoinPath(folder, L"tampered.exe");
    out.publisherThumbprint = ReadThumbprint(JoinPath(folder, L"publisher.sha256"));
    out.otherThumbprint = ReadThumbprint(JoinPath(folder, L"other.sha256"));
    // A SHA-256 digest has 32 bytes, hence 64 hex digits; a thumbprint file that cannot be read
    // gives an empty text and fails here.
    return out.publisherThumbprint.size() == 64 && out.otherThumbprint.size() == 64;
}

}  // namespace testsupport
