// A rich-edit control of the test's own receives medium files: RTF by the exact extension,
// plain text otherwise, UTF-16 recognised by its bytes, and nothing for a name without extension
// or a file that does not open.
#include <gtest/gtest.h>
#include <windows.h>
#include <richedit.h>
#include "rich_text_stream.h"
#include "test_support.h"

using namespace controls;

namespace {

// Streams small files into a real rich-edit control and compares the return value, the text shown
// and the modify flag with what each kind of file should give. RichEdit owns the DLL and the
// window for one case, and its Text gives the content without line ends. The tests write their
// files into a temporary folder, except the first, which passes names alone to RichTextFormatOf.
class RichEdit {
public:
    RichEdit()
    {
        // The DLL registers the RichEdit20W class, so it has to be loaded before the window is
        // created.
        module_ = LoadLibraryW(L"riched20.dll");
        window_ = CreateWindowExW(0, L"RichEdit20W", L"", WS_POPUP | ES_MULTILINE | ES_READONLY, 0, 0, 300, 200,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    ~RichEdit()
    {
        // The window goes first, because its window procedure lives in the DLL that is freed next.
        if (window_)
            DestroyWindow(window_);
        if (module_)
            FreeLibrary(module_);
    }
    HWND get() const { return window_; }
    std::wstring Text() const
    {
        wchar_t buffer[512] = {};
        GetWindowTextW(window_, buffer, 511);
        std::wstring text(buffer);
        // Dropping CR and LF lets the expected texts ignore paragraph ends, such as the one \par
        // leaves.
        std::wstring clean;
        for (wchar_t c : text)
            if (c != L'\r' && c != L'\n')
                clean += c;
        return clean;
    }

private:
    HMODULE module_ = nullptr;
    HWND window_ = nullptr;
};

TEST(RichTextStream, FormatFollowsTheExactExtension)
{
    // Only the last extension counts, so a.rtf.txt is text; a name without one gives 0, which is
    // no format.
    const std::pair<const wchar_t*, UINT> cases[] = {
        {L"C:\\m\\licence.rtf", SF_RTF}, {L"C:\\m\\licence.RTF", SF_TEXT}, {L"C:\\m\\licence.txt", SF_TEXT},
        {L"C:\\m\\licence", 0u},         {L"C:\\m\\a.rtf.txt", SF_TEXT},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RichTextFormatOf(c.first), c.second) << static_cast<const void*>(c.first);
}

TEST(RichTextStream, ShowsEachKindOfFileAsItsTextAndStaysUnmodified)
{
    struct Case {
        const char* name;
        const wchar_t* file;
        std::string bytes;
        bool loaded;
        std::wstring shown;
    };
    const std::wstring utf16 = L"\xFEFFLicence \x00E9t\x00E9\r\n";
    // Byte strings that contain zeros are built with an explicit length, since a plain literal
    // would end at the first zero: 8 bytes for "OK" with its line end, and two bytes per wchar_t
    // for the marked text.
    const Case cases[] = {
        {"RTF is interpreted", L"licence.rtf", "{\\rtf1\\ansi {\\b Licence} terms\\par}", true, L"Licence terms"},
        {"upper-case RTF is shown as text", L"licence.RTF", "{\\rtf1 Licence}", true, L"{\\rtf1 Licence}"},
        {"8-bit text", L"licence.txt", "Plain licence\r\n", true, L"Plain licence"},
        {"UTF-16 with byte-order mark",
         L"licence.txt",
         std::string(reinterpret_cast<const char*>(utf16.data()), utf16.size() * 2),
         true,
         L"Licence \x00E9t\x00E9"},
        {"UTF-16 without mark, found by its CR", L"notes.txt", std::string("O\0K\0\r\0\n\0", 8), true, L"OK"},
        {"no extension", L"licence", "Plain licence", false, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir(L"kvrich");
        std::wstring path = dir.file(c.file);
        testsupport::WriteBytes(path, c.bytes.data(), c.bytes.size());
        // A new control for each case keeps the text of one file from passing for the result of
        // the next.
        RichEdit edit;
        ASSERT_NE(edit.get(), nullptr);
        EXPECT_EQ(StreamInRichText(edit.get(), path, L"Arial", DEFAULT_CHARSET), c.loaded);
        EXPECT_EQ(edit.Text(), c.shown);
        EXPECT_EQ(SendMessageW(edit.get(), EM_GETMODIFY, 0, 0), 0);
    }
}

TEST(RichTextStream, AFileThatDoesNotOpenLeavesTheControlAsItWas)
{
    testsupport::TempDir dir(L"kvrich");
    RichEdit edit;
    // Text set beforehand tells a control left alone from one that was emptied.
    SetWindowTextW(edit.get(), L"before");
    EXPECT_FALSE(StreamInRichText(edit.get(), dir.file(L"missing.txt"), L"Arial", DEFAULT_CHARSET));
    EXPECT_EQ(edit.Text(), L"before");
}

}  // namespace
