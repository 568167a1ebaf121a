/*
 * Helpers that tests use to build their files, wait for results and clean up. Text writers end in
 * WriteBytes and text is read back through ReadBytes, so encoding is kept apart from file access.
 * Work that Wine cannot do itself goes to host programs, whose effect is awaited with WaitUntil.
 * TempDir makes a folder with a unique name and hands it to RemoveTree at scope exit.
 */
#include "test_support.h"

#include <atomic>
#include <initializer_list>
#include <vector>

namespace testsupport {

std::wstring ProgramDir()
{
    wchar_t buf[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, buf, MAX_PATH);
    std::wstring path(buf);
    // Cuts at the last separator and drops it: C:\t\a.exe gives C:\t.
    return path.substr(0, path.find_last_of(L"\\/"));
}

std::wstring SystemDir()
{
    wchar_t buf[MAX_PATH] = {};
    GetSystemDirectoryW(buf, MAX_PATH);
    return buf;
}

std::wstring JoinPath(const std::wstring& dir, const std::wstring& name)
{
    if (dir.empty() || dir.back() == L'\\')
        return dir + name;
    return dir + L"\\" + name;
}

bool WriteBytes(const std::wstring& path, const void* data, size_t size)
{
    // An existing file is replaced; with no sharing, the call fails while another handle has the
    // file open for reading or writing.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    BOOL ok = WriteFile(h, data, static_cast<DWORD>(size), &written, nullptr);
    CloseHandle(h);
    // A short write counts as failure too.
    return ok && written == size;
}

std::string ReadBytes(const std::wstring& path)
{
    std::string out;
    // Full sharing lets a test read a file that another process still holds open, such as a log,
    // if that process shares reading.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A file that cannot be opened reads as empty, so callers cannot tell it from an empty one.
    if (h == INVALID_HANDLE_VALUE)
        return out;
    char buf[65536];
    DWORD got = 0;
    while (ReadFile(h, buf, sizeof buf, &got, nullptr) && got > 0)
        out.append(buf, got);
    CloseHandle(h);
    return out;
}

bool WriteUtf16(const std::wstring& path, const std::wstring& text, bool bom)
{
    const std::wstring content = bom ? L"\xFEFF" + text : text;
    return WriteBytes(path, content.data(), content.size() * sizeof(wchar_t));
}

bool WriteUtf16Ini(const std::wstring& path, const std::wstring& text)
{
    std::wstring body;
    for (wchar_t c : text) {
        // The text is expected with bare \n line ends; a \r\n in it would come out as \r\r\n.
        if (c == L'\n')
            body += L"\r\n";
        else
            body += c;
    }
    return WriteUtf16(path, body);
}

std::wstring OneScreenIni(const std::wstring& procedureKeys, const std::wstring& sections)
{
    // The procedure keys follow the [ONLY] header and so belong to that section. They must end
    // with a line break when sections follow, or the first section header would join the last
    // key's line.
    return L"[KELVOR]\nSCRIPT=MAIN\n[MAIN]\nONLY=\n[ONLY]\nSCREEN=%SRC%\\screen.ini\n" + procedureKeys + sections;
}

std::wstring ReadUtf16(const std::wstring& path, bool dropBom)
{
    const std::string bytes = ReadBytes(path);
    // The division drops an odd last byte: 7 bytes give 3 characters.
    std::wstring text(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
    if (dropBom && !text.empty() && text[0] == L'\xFEFF')
        text.erase(0, 1);
    return text;
}

bool WriteBmp(const std::wstring& path, int width, int height, const std::function<COLORREF(int, int)>& pixel)
{
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes and are stored in
    // 16.
    const int stride = (width * 3 + 3) & ~3;
    std::vector<BYTE> bits(static_cast<size_t>(stride) * height, 0);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const COLORREF c = pixel(x, y);
            // A positive height means the bottom row comes first, so y = 0 goes to the last row;
            // each pixel is stored as blue, green, red.
            BYTE* p = &bits[static_cast<size_t>(height - 1 - y) * stride + x * 3];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    BITMAPINFOHEADER info{sizeof(info), width, height, 1, 24, BI_RGB};
    info.biSizeImage = static_cast<DWORD>(bits.size());
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;
    // The pixels follow both headers directly, at offset 14 + 40 = 54.
    file.bfOffBits = sizeof(file) + sizeof(info);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(bits.size());
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
    bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
    bytes.append(reinterpret_cast<const char*>(bits.data()), bits.size());
    return WriteBytes(path, bytes.data(), bytes.size());
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    // Ticks are compared by unsigned difference, which survives the wrap of the counter.
    const DWORD start = GetTickCount();
    do {
        if (condition())
            return true;
        Sleep(10);
    } while (GetTickCount() - start < timeoutMs);
    // One last look after the limit catches a condition that came true during the final sleep.
    return condition();
}

namespace {

// Runs a host program on Windows paths turned into host paths. A host program started from Wine
// gives no process handle to wait on: the caller waits for what the program does.
bool RunHostProgram(const wchar_t* program, const wchar_t* options, std::initializer_list<std::wstring> paths)
{
    using UnixName = char*(CDECL*)(LPCWSTR);
    auto unixName = reinterpret_cast<UnixName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    // Outside Wine the export is absent and no host program is started.
    if (!unixName)
        return false;
    std::wstring command = std::wstring(program) + L" " + options;
    for (const std::wstring& path : paths) {
        char* name = unixName(path.c_str());
        if (!name)
            return false;
        command += L" \"";
        // The cast through unsigned char keeps a byte such as 0xE9 at 0x00E9; a signed char would
        // be extended to 0xFFE9.
        for (const char* p = name; *p; ++p)
            command += static_cast<wchar_t>(static_cast<unsigned char>(*p));
        command += L"\"";
        // Wine allocates the name on the process heap and leaves freeing it to the caller.
        HeapFree(GetProcessHeap(), 0, name);
    }
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION info = {};
    // The file to run is named through drive Z:, Wine's usual view of the host's root, while the
    // command line starts with the bare program name as its first argument.
    const std::wstring path = std::wstring(L"Z:\\bin\\") + program;
    // The handles of a host program are Wine's placeholders: they are left alone.
    return CreateProcessW(path.c_str(), &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info) !=
           FALSE;
}

}  // namespace

// Wine's CreateSymbolicLinkW reports success and makes nothing, so the host's ln makes the link.
bool MakeHostSymlink(const std::wstring& target, const std::wstring& link)
{
    // A successful start does not mean that the link exists yet, so the link itself is polled for
    // up to 5 seconds.
    return RunHostProgram(L"ln", L"-s", {target, link}) &&
           WaitUntil([&] { return GetFileAttributesW(link.c_str()) != INVALID_FILE_ATTRIBUTES; }, 5000);
}

// Wine cannot remove a host link to a folder either (it sees a folder that is not empty).
bool RemoveHostSymlink(const std::wstring& link)
{
    // With -f a link that is already gone is no error, and the wait then succeeds at once.
    return RunHostProgram(L"rm", L"-f", {link}) &&
           WaitUntil([&] { return GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES; }, 5000);
}

bool InstallIntoSystemFolder(const std::wstring& fileOrPath)
{
    // A bare name such as a.dll is taken from the test program's folder; anything with a backslash
    // is used as given.
    std::wstring source = fileOrPath.find(L'\\') == std::wstring::npos ? JoinPath(ProgramDir(), fileOrPath) : fileOrPath;
    std::wstring name = source.substr(source.find_last_of(L"\\/") + 1);
    // FALSE allows an existing file of that name to be overwritten.
    return CopyFileW(source.c_str(), JoinPath(SystemDir(), name).c_str(), FALSE) != FALSE;
}

// Works depth first, because RemoveDirectoryW takes only an empty folder. Failures are not
// reported: a file that cannot be deleted stays, and so do the folders above it.
void RemoveTree(const std::wstring& path)
{
    if (path.size() < 4)  // never a drive root or an empty path
        return;
    WIN32_FIND_DATAW fd;
    HANDLE h = FindFirstFileW(JoinPath(path, L"*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = fd.cFileName;
            // The wildcard also lists the folder itself and its parent; following them would
            // recurse without end or climb out of the tree.
            if (name == L"." || name == L"..")
                continue;
            std::wstring child = JoinPath(path, name);
            if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                RemoveTree(child);
            } else {
                // DeleteFileW refuses a read-only file, so the attributes are reset first.
                SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(child.c_str());
            }
        } while (FindNextFileW(h, &fd));
        // The open search would keep the folder in use, so it is closed before the folder is
        // removed.
        FindClose(h);
    }
    RemoveDirectoryW(path.c_str());
}

TempDir::TempDir(const wchar_t* tag)
{
    static std::atomic<unsigned> counter{0};
    wchar_t tmp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, tmp);
    for (;;) {
        wchar_t name[MAX_PATH];
        _snwprintf(name, MAX_PATH, L"%s%s-%lu-%lu-%u", tmp, tag, GetCurrentProcessId(), GetTickCount(),
                   counter.fetch_add(1));
        // _snwprintf writes no NUL when the text fills the buffer, so the end is set by hand.
        name[MAX_PATH - 1] = 0;
        // Creating the folder is itself the test for uniqueness: a name already taken leads to
        // another round with the next counter value, and a different error ends the loop with
        // path_ empty.
        if (CreateDirectoryW(name, nullptr)) {
            path_ = name;
            break;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
}

TempDir::~TempDir()
{
    // An empty path means that no folder was made, so there is nothing to remove.
    if (!path_.empty())
        RemoveTree(path_);
}

}  // namespace testsupport
