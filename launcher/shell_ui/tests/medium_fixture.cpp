// Fixture media are written by the test itself so that every pixel colour is known.
#include "medium_fixture.h"
#include <vector>
#include "test_support.h"

namespace shelltest {

// Assembles the whole file in memory as a 24-bit bitmap, asking pixel for each colour with y = 0
// as the top row, and writes it in one call.
void WriteBmp(const std::wstring& path, int width, int height, const std::function<COLORREF(int, int)>& pixel)
{
    // The format pads each row to a multiple of four bytes: a width of 79 needs 237 bytes and
    // takes 240.
    int row = (width * 3 + 3) & ~3;
    std::vector<BYTE> data(static_cast<size_t>(row) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            COLORREF c = pixel(x, y);
            // A positive height in the header means that the bottom row is stored first, so with
            // height 32 the row y = 0 lands in row 31 of the buffer.
            BYTE* p = &data[static_cast<size_t>(height - 1 - y) * row + x * 3];
            p[0] = GetBValue(c);
            p[1] = GetGValue(c);
            p[2] = GetRValue(c);
        }
    // 54 is the size of both headers, 14 + 40 bytes, and so the offset at which the pixels begin.
    BITMAPFILEHEADER file{0x4D42, static_cast<DWORD>(54 + data.size()), 0, 0, 54};
    BITMAPINFOHEADER info{sizeof(info), width, height, 1, 24, BI_RGB, static_cast<DWORD>(data.size())};
    std::string bytes(reinterpret_cast<const char*>(&file), sizeof(file));
    bytes.append(reinterpret_cast<const char*>(&info), sizeof(info));
    bytes.append(reinterpret_cast<const char*>(data.data()), data.size());
    testsupport::WriteBytes(path, bytes.data(), bytes.size());
}

void WriteIni(const std::wstring& path, const std::wstring& text)
{
    // The byte order mark marks the file as UTF-16; without it a reader could take the text for
    // ANSI.
    std::wstring body(1, wchar_t(0xFEFF));
    for (wchar_t c : text)
        body += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
    testsupport::WriteBytes(path, body.data(), body.size() * sizeof(wchar_t));
}

// The medium folder must exist already, since CreateDirectoryW makes one level at a time: res
// first, then bitmap inside it.
void WriteSkins(const std::wstring& medium)
{
    std::wstring res = medium + L"\\res";
    std::wstring bitmaps = res + L"\\bitmap";
    CreateDirectoryW(res.c_str(), nullptr);
    CreateDirectoryW(bitmaps.c_str(), nullptr);
    struct Word {
        const wchar_t* word;
        COLORREF colour;
    };
    const Word words[] = {{L"OFF", kButtonOff}, {L"ON", kButtonOn}, {L"DISABLE", kButtonDisabled},
                          {L"ONMOUSE", kButtonHover}};
    for (const Word& w : words)
        for (const wchar_t* piece : {L"L", L"M", L"R"}) {
            int width = piece[0] == L'M' ? 104 : 8;
            COLORREF colour = w.colour;
            WriteBmp(bitmaps + L"\\BTN_" + piece + L"_" + w.word + L"_TEST_T.BMP", width, 32,
                     [colour, piece](int x, int y) {
                         // One magenta pixel, at the top left of the left piece, breaks the plain
                         // colour.
                         bool corner = piece[0] == L'L' && x == 0 && y == 0;
                         return corner ? RGB(255, 0, 255) : colour;
                     });
        }
    for (const wchar_t* on : {L"ON", L"OFF"})
        for (const wchar_t* look : {L"ENABLE", L"DISABLE", L"ONMOUSE", L"PUSH"})
            for (const wchar_t* kind : {L"CHECKBOX", L"RADIO"}) {
                // The second letter tells the words apart: N in ON gives black, F in OFF gives
                // white.
                COLORREF colour = on[1] == L'N' ? RGB(0, 0, 0) : RGB(255, 255, 255);
                WriteBmp(bitmaps + L"\\" + kind + L"_" + on + L"_" + look + L".BMP", 16, 16,
                         [colour](int, int) { return colour; });
            }
    WriteBmp(bitmaps + L"\\BG.BMP", 79, 53, [](int, int) { return kBackground; });
}

}  // namespace shelltest
