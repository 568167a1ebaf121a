// The control only ever receives the file's bytes through EM_STREAMIN: no OLE callback is set, so
// embedded objects in an RTF file have nowhere to be created, and the control is read-only.
#include "rich_text_stream.h"
#include <richedit.h>
#include <cwchar>
#include "text_encoding.h"

namespace controls {
namespace {

constexpr DWORD kProbeBytes = 510;

class FileHandle {
public:
    explicit FileHandle(HANDLE h) : h_(h) {}
    ~FileHandle() { if (valid()) CloseHandle(h_); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    bool valid() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

DWORD CALLBACK RichTextStreamCallback(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* got)
{
    DWORD read = 0;
    if (!ReadFile(reinterpret_cast<HANDLE>(cookie), buffer, static_cast<DWORD>(wanted), &read, nullptr))
        read = 0;
    *got = static_cast<LONG>(read);
    return 0;
}

// UTF-16 when the first bytes carry a byte-order mark or a CR as one half of a byte pair; the
// mark itself is skipped so that it does not show as a character.
UINT ProbeEncoding(HANDLE file)
{
    BYTE head[kProbeBytes];
    DWORD read = 0;
    if (!ReadFile(file, head, sizeof(head), &read, nullptr))
        read = 0;
    UINT flags = read >= 2 && DetectTextEncoding(head, read) != 0 ? SF_UNICODE : 0;
    bool mark = read >= 2 && ((head[0] == 0xFF && head[1] == 0xFE) || (head[0] == 0xFE && head[1] == 0xFF));
    SetFilePointer(file, mark ? 2 : 0, nullptr, FILE_BEGIN);
    return flags;
}

void SetDefaultFont(HWND control, const std::wstring& face, BYTE charset)
{
    CHARFORMATW format{};
    format.cbSize = sizeof(format);
    format.dwMask = CFM_FACE | CFM_CHARSET;
    format.bCharSet = charset;
    wcsncpy(format.szFaceName, face.c_str(), LF_FACESIZE - 1);
    SendMessageW(control, EM_SETCHARFORMAT, SCF_DEFAULT, reinterpret_cast<LPARAM>(&format));
}

}  // namespace

UINT RichTextFormatOf(const std::wstring& file)
{
    size_t dot = file.rfind(L'.');
    if (dot == std::wstring::npos)
        return 0;
    return file.compare(dot + 1, std::wstring::npos, L"rtf") == 0 ? SF_RTF : SF_TEXT;
}

bool StreamInRichText(HWND control, const std::wstring& file, const std::wstring& face, BYTE charset)
{
    UINT format = RichTextFormatOf(file);
    if (!format)
        return false;
    FileHandle handle(CreateFileW(file.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!handle.valid())
        return false;
    format |= ProbeEncoding(handle.get());
    SetDefaultFont(control, face.substr(0, 1023), charset);
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(handle.get());
    stream.pfnCallback = RichTextStreamCallback;
    SendMessageW(control, EM_STREAMIN, format, reinterpret_cast<LPARAM>(&stream));
    SendMessageW(control, EM_SETMODIFY, 0, 0);
    return true;
}

}  // namespace controls
