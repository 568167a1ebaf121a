// Helpers shared by the test programs: folders, scratch locations, fixture files and stand-in
// placement. Waits, screen captures, processes and registry keys have headers of their own here.
#pragma once
#include <windows.h>
#include <functional>
#include <string>

namespace testsupport {

std::wstring ProgramDir();           // folder of the running test program, no trailing backslash
std::wstring SystemDir();            // the system folder as 32-bit programs see it
std::wstring JoinPath(const std::wstring& dir, const std::wstring& name);
bool WriteBytes(const std::wstring& path, const void* data, size_t size);
std::string ReadBytes(const std::wstring& path);
// UTF-16 little-endian as the launcher's and the survey's INI files are stored, with a byte-order
// mark unless bom is false; the text is written as given.
bool WriteUtf16(const std::wstring& path, const std::wstring& text, bool bom = true);
// The same, with every "\n" of the text written as CR LF.
bool WriteUtf16Ini(const std::wstring& path, const std::wstring& text);
// A file's bytes as UTF-16 little-endian text (empty when it cannot be read); a leading byte-order
// mark is dropped when asked, else kept as the text's first character.
std::wstring ReadUtf16(const std::wstring& path, bool dropBom = false);
// A launcher INI whose one procedure shows %SRC%\screen.ini: procedureKeys (INITIALIZE, BEGIN,
// events) go into that procedure's section, the further sections after it.
std::wstring OneScreenIni(const std::wstring& procedureKeys = L"", const std::wstring& sections = L"");
// A 24-bit bottom-up BMP file of the given size, each pixel from the function.
bool WriteBmp(const std::wstring& path, int width, int height, const std::function<COLORREF(int, int)>& pixel);
// Polls the condition every 10 milliseconds until it holds; false when it still does not after
// the time limit.
bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = 3000);
// Copies a file built beside the test program (or given by full path) into the system folder.
bool InstallIntoSystemFolder(const std::wstring& fileOrPath);
// A symbolic link made by the host system (Wine cannot make one itself), which Wine shows as a
// reparse point; false when it did not appear.
bool MakeHostSymlink(const std::wstring& target, const std::wstring& link);
bool RemoveHostSymlink(const std::wstring& link);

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
