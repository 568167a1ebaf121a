// Fixture media are written by the test itself so that every pixel colour is known.
#include "medium_fixture.h"
#include <vector>
#include "test_support.h"

namespace shelltest {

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
            testsupport::WriteBmp(bitmaps + L"\\BTN_" + piece + L"_" + w.word + L"_TEST_T.BMP", width, 32,
                     [colour, piece](int x, int y) {
                         bool corner = piece[0] == L'L' && x == 0 && y == 0;
                         return corner ? RGB(255, 0, 255) : colour;
                     });
        }
    for (const wchar_t* on : {L"ON", L"OFF"})
        for (const wchar_t* look : {L"ENABLE", L"DISABLE", L"ONMOUSE", L"PUSH"})
            for (const wchar_t* kind : {L"CHECKBOX", L"RADIO"}) {
                COLORREF colour = on[1] == L'N' ? RGB(0, 0, 0) : RGB(255, 255, 255);
                testsupport::WriteBmp(bitmaps + L"\\" + kind + L"_" + on + L"_" + look + L".BMP", 16, 16,
                         [colour](int, int) { return colour; });
            }
    testsupport::WriteBmp(bitmaps + L"\\BG.BMP", 79, 53, [](int, int) { return kBackground; });
}

}  // namespace shelltest
