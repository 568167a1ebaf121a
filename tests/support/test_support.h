// Helpers shared by the test programs: folders, scratch locations and stand-in placement.
#pragma once
#include <windows.h>
#include <string>

namespace testsupport {

std::wstring ProgramDir();           // folder of the running test program, no trailing backslash
std::wstring SystemDir();            // the system folder as 32-bit programs see it
std::wstring JoinPath(const std::wstring& dir, const std::wstring& name);
bool WriteBytes(const std::wstring& path, const void* data, size_t size);
std::string ReadBytes(const std::wstring& path);
// Copies a file built beside the test program (or given by full path) into the system folder.
bool InstallIntoSystemFolder(const std::wstring& fileOrPath);

// A fresh folder under the temporary folder, removed with its contents at scope exit.
class TempDir {
public:
    explicit TempDir(const wchar_t* tag = L"kvtest");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::wstring& path() const { return path_; }
    std::wstring file(const std::wstring& name) const { return JoinPath(path_, name); }

private:
    std::wstring path_;
};

void RemoveTree(const std::wstring& path);

}  // namespace testsupport
