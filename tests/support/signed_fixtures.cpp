#include "signed_fixtures.h"

#include <windows.h>

#include "host_process.h"
#include "test_support.h"

namespace testsupport {
namespace {

std::wstring ReadThumbprint(const std::wstring& path)
{
    const std::string text = ReadBytes(path);
    return std::wstring(text.begin(), text.end());
}

}  // namespace

bool MakeSignedFixtures(const std::wstring& program, const std::wstring& folder, SignedFixtures& out)
{
    CreateDirectoryW(folder.c_str(), nullptr);
    if (!RunSourceScript(L"tests/tools/make_signed_fixtures.py",
                         {L"--program", UnixPath(program), L"--out", UnixPath(folder)}, JoinPath(folder, L"done"), 60000))
        return false;
    out.folder = folder;
    out.signedProgram = JoinPath(folder, L"signed.exe");
    out.otherPublisher = JoinPath(folder, L"other.exe");
    out.unsignedProgram = JoinPath(folder, L"unsigned.exe");
    out.tampered = JoinPath(folder, L"tampered.exe");
    out.publisherThumbprint = ReadThumbprint(JoinPath(folder, L"publisher.sha256"));
    out.otherThumbprint = ReadThumbprint(JoinPath(folder, L"other.sha256"));
    return out.publisherThumbprint.size() == 64 && out.otherThumbprint.size() == 64;
}

}  // namespace testsupport
