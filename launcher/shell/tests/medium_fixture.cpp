// Fixture media are written by the test itself so that every pixel colour is known.
#include "medium_fixture.h"
#include <vector>
#include "test_support.h"

namespace shelltest {

// WriteSkins puts the images on disk, while the screen functions only return script text that the
// caller writes to a file. The two halves meet in the names: BUTTONCOLOR=TEST and BUTTONSIZE=T
// match the _TEST_T ending of the button pieces, and the screens name BG.BMP as their background.
void WriteSkins(const std::wstring& medium)
{
    std::wstring res = medium + L"\\res";
    std::wstring bitmaps = res + L"\\bitmap";
    // CreateDirectoryW makes only the last folder of a path, so res must come before res\bitmap.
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
            // The three pieces add up to 8 + 104 + 8 = 120 pixels.
            int width = piece[0] == L'M' ? 104 : 8;
            COLORREF colour = w.colour;
            testsupport::WriteBmp(bitmaps + L"\\BTN_" + piece + L"_" + w.word + L"_TEST_T.BMP", width, 32,
                     [colour, piece](int x, int y) {
                         // Only the top-left pixel of the left piece is magenta, the FF00FF that
                         // screens can name as TRANSPARENTCOLOR. The rest stays flat for pixel
                         // checks.
                         bool corner = piece[0] == L'L' && x == 0 && y == 0;
                         return corner ? RGB(255, 0, 255) : colour;
                     });
        }
    for (const wchar_t* on : {L"ON", L"OFF"})
        for (const wchar_t* look : {L"ENABLE", L"DISABLE", L"ONMOUSE", L"PUSH"})
            for (const wchar_t* kind : {L"CHECKBOX", L"RADIO"}) {
                // The second letter tells ON from OFF: black when on, white when off. The look
                // changes only the file name, not the picture.
                COLORREF colour = on[1] == L'N' ? RGB(0, 0, 0) : RGB(255, 255, 255);
                testsupport::WriteBmp(bitmaps + L"\\" + kind + L"_" + on + L"_" + look + L".BMP", 16, 16,
                         [colour](int, int) { return colour; });
            }
    testsupport::WriteBmp(bitmaps + L"\\BG.BMP", 79, 53, [](int, int) { return kBackground; });
}

std::wstring ButtonScreen(const std::wstring& caption,
                          const std::vector<std::pair<std::wstring, std::wstring>>& buttons)
{
    std::wstring names, sections;
    for (size_t i = 0; i < buttons.size(); ++i) {
        // The lefts run 10, 150, 290 and so on. Five buttons fit the pane: the fifth ends at 690,
        // a sixth would reach 830, past the pane's 789.
        const int left = 10 + 140 * static_cast<int>(i);
        names += (i ? L"," : L"") + buttons[i].first;
        sections += L"[" + buttons[i].first + L"]\nCLASS=KELVOR_BUTTON\nAREA=" + std::to_wstring(left) + L",60," +
                    std::to_wstring(left + 120) + L",92\nTEXT=" + buttons[i].first +
                    L"\nBUTTONCOLOR=TEST\nBUTTONSIZE=T\nEVENT=" + buttons[i].second + L"\n";
    }
    return SkinScreen(caption, L"PANE", L"[PANE]\nAREA=0,0,789,199\nCONTROL=" + names + L"\n" + sections);
}

std::wstring SkinScreen(const std::wstring& caption, const std::wstring& panes, const std::wstring& sections)
{
    // The sections must bring a heading for each pane named in the list, since only SCREEN and
    // BACK are written here.
    return L"[SCREEN]\nCAPTION=" + caption + L"\nBACKGROUND=BACK\nPAIN=" + panes +
           L"\n[BACK]\nFILE=%BITMAP%\\BG.BMP\nFILLTYPE=STRETCH\n" + sections;
}

std::wstring TextScreen(const std::wstring& caption)
{
    return L"[SCREEN]\nCAPTION=" + caption + L"\nBACKGROUND=BACK\nPAIN=PANE\n[BACK]\nFILE=%BITMAP%\\BG.BMP\n"
           L"FILLTYPE=STRETCH\n[PANE]\nAREA=0,0,789,199\nCONTROL=TXT\n[TXT]\nCLASS=KELVOR_TEXT\n"
           L"AREA=10,10,300,40\nTEXT=" + caption + L"\n";
}

}  // namespace shelltest
