// The plain text package that older tests build: one entry per line after the line "KVZIP":
// "relative\path|content" writes a file, "relative\path<source path" copies one, and a path ending
// in a backslash is a folder.
#include "text_archive.h"

#include <string>

namespace {

// A file that cannot be opened gives a single null byte, which differs from an empty file and does
// not match the "KVZIP" line.
std::string ReadAll(const wchar_t* path)
{
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return std::string(1, '\0');
    std::string data;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof buffer, &read, nullptr) && read > 0)
        data.append(buffer, read);
    CloseHandle(file);
    return data;
}

std::wstring Widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

// Creates the folder before each backslash in turn, outermost first; what follows the last one is
// not created. "t\app\a.txt" makes t and t\app.
bool MakeParents(const std::wstring& path)
{
    for (size_t slash = path.find(L'\\'); slash != std::wstring::npos; slash = path.find(L'\\', slash + 1)) {
        const std::wstring part = path.substr(0, slash);
        if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return true;
}

bool WriteEntry(const std::wstring& target, const std::string& line)
{
    // The '<' is looked for before the '|', so a line with '<' anywhere, even in its content, is a
    // copy.
    const size_t from = line.find('<');
    if (from != std::string::npos) {
        const std::wstring path = target + L"\\" + Widen(line.substr(0, from));
        return MakeParents(path) && CopyFileW(Widen(line.substr(from + 1)).c_str(), path.c_str(), FALSE);
    }
    const size_t bar = line.find('|');
    const std::wstring path = target + L"\\" + Widen(line.substr(0, bar));
    if (!MakeParents(path))
        return false;
    // With a trailing backslash MakeParents has already created the folder itself.
    if (path.back() == L'\\')
        return true;
    // A line without a bar is all path and makes an empty file.
    const std::string content = bar == std::string::npos ? std::string() : line.substr(bar + 1);
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
    CloseHandle(file);
    return ok != FALSE;
}

}  // namespace

bool IsTextArchive(const wchar_t* path)
{
    return ReadAll(path).compare(0, 6, "KVZIP\n") == 0;
}

// Stops at the first entry that fails and leaves the earlier ones in place.
int ExtractTextArchive(const wchar_t* zipPath, const wchar_t* targetFolder)
{
    const std::string data = ReadAll(zipPath);
    if (data.compare(0, 6, "KVZIP\n") != 0)
        return 3;
    size_t start = 6;
    while (start < data.size()) {
        size_t end = data.find('\n', start);
        // The last line may lack its newline: for "KVZIP\na|1" end becomes 9 and start 10, which
        // ends the loop.
        if (end == std::string::npos)
            end = data.size();
        std::string line = data.substr(start, end - start);
        // Entry lines may end in CR LF, but the first line must end in a bare newline to be
        // recognised.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && !WriteEntry(targetFolder, line))
            return 4;
        start = end + 1;
    }
    return 0;
}

