// Screen files on a running launcher: comma fields are read by their position, and a screen file
// that cannot be read ends the run with one message naming the file and a failure exit code.
#include <gtest/gtest.h>
#include <windows.h>
#include <cwctype>
#include <functional>
#include <string>
#include <vector>
#include "ctrl_table.h"
#include "launcher_driver.h"
#include "medium_fixture.h"
#include "main_window_ids.h"
#include "test_support.h"
#include "unreadable_medium.h"

using namespace shelltest;

namespace {

// An empty field in the middle of a value (the INI reader drops only leading empty values).
const wchar_t kFieldsScreen[] = LR"([SCREEN]
CAPTION=Fields
BACKGROUND=BACK
PAIN=PANE
[BACK]
FILE=%BITMAP%\BG.BMP
FILLTYPE=STRETCH
[PANE]
AREA=20,,789,399
CONTROL=FIRST,,AFTER_GAP
[FIRST]
CLASS=KELVOR_TEXT
AREA=10,,300,40
TEXT=First
[AFTER_GAP]
CLASS=KELVOR_TEXT
AREA=10,50,300,90
TEXT=After the gap
)";

struct Placed {
    std::wstring section;
    RECT area;
    int id;
};

TEST(ScreenFields, AnEmptyFieldKeepsThePlacesOfTheFieldsAfterIt)
{
    testsupport::TempDir dir(L"kvfields");
    WriteSkins(dir.path());
    testsupport::WriteUtf16Ini(dir.file(L"Kelvor4.ini"), testsupport::OneScreenIni());
    testsupport::WriteUtf16Ini(dir.file(L"screen.ini"), kFieldsScreen);
    LauncherRun run(dir.path());
    HWND main = run.WaitForVisibleWindow(15000);
    ASSERT_NE(nullptr, main) << "the screen is built";

    std::vector<Placed> panes, controls;
    OnInterfaceThread(main, [&] {
        for (controls::PainRecord* pane = shell::CurrentScreen().panes; pane; pane = pane->next)
            panes.push_back({pane->name, pane->area, 0});
        shell::ForEachCtrl([&](controls::DispCtrlRecord& r) { controls.push_back({r.section, r.area, r.id}); });
    });
    ASSERT_EQ(1u, panes.size());
    EXPECT_EQ(0, panes[0].area.top) << "y1 is the empty second field";
    EXPECT_EQ(20, panes[0].area.left);
    EXPECT_EQ(789, panes[0].area.right);
    EXPECT_EQ(399, panes[0].area.bottom);

    const Placed expected[] = {
        {L"FIRST", RECT{30, 0, 320, 40}, 6000},          // y1 empty: the pane's top
        {L"", RECT{}, 6001},                             // the empty name: a control of no kind
        {L"AFTER_GAP", RECT{30, 50, 320, 90}, 6002},
    };
    ASSERT_EQ(std::size(expected), controls.size());
    for (size_t i = 0; i < controls.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "control " << i);
        EXPECT_EQ(expected[i].section, controls[i].section);
        EXPECT_EQ(expected[i].id, controls[i].id);
        if (!expected[i].section.empty()) {
            EXPECT_TRUE(EqualRect(&expected[i].area, &controls[i].area))
                << controls[i].area.left << "," << controls[i].area.top << "," << controls[i].area.right << ","
                << controls[i].area.bottom;
        }
    }
}

const std::wstring kGoodScreen = TextScreen(L"Readable");

std::wstring Replaced(std::wstring text, const std::wstring& line, const std::wstring& by)
{
    text.replace(text.find(line), line.size(), by);
    return text;
}

// How the medium is damaged, and which of its files the message must name.
struct MediumCase {
    const char* name;
    std::function<void(const testsupport::TempDir&)> write;
    const wchar_t* named;  // relative to the medium
};

void WriteReadable(const testsupport::TempDir& dir, const std::wstring& screen)
{
    WriteSkins(dir.path());
    testsupport::WriteUtf16Ini(dir.file(L"Kelvor4.ini"), testsupport::OneScreenIni());
    testsupport::WriteUtf16Ini(dir.file(L"screen.ini"), screen);
}

const MediumCase kMediumCases[] = {
    {"ScreenFileMissing",
     [](const testsupport::TempDir& dir) {
         WriteReadable(dir, kGoodScreen);
         DeleteFileW(dir.file(L"screen.ini").c_str());
     },
     L"screen.ini"},
    {"ScreenFileNotUtf16",
     [](const testsupport::TempDir& dir) {
         WriteReadable(dir, kGoodScreen);
         const std::string narrow = "[SCREEN]\r\nCAPTION=Readable\r\nBACKGROUND=BACK\r\nPAIN=PANE\r\n";
         testsupport::WriteBytes(dir.file(L"screen.ini"), narrow.data(), narrow.size());
     },
     L"screen.ini"},
    {"ScreenWithoutCaption",
     [](const testsupport::TempDir& dir) { WriteReadable(dir, Replaced(kGoodScreen, L"CAPTION=Readable\n", L"")); },
     L"screen.ini"},
    {"EmptyPaneList",
     [](const testsupport::TempDir& dir) { WriteReadable(dir, Replaced(kGoodScreen, L"PAIN=PANE\n", L"PAIN=\n")); },
     L"screen.ini"},
    {"BitmapFolderMissing",
     [](const testsupport::TempDir& dir) {
         testsupport::WriteUtf16Ini(dir.file(L"Kelvor4.ini"), testsupport::OneScreenIni());
         testsupport::WriteUtf16Ini(dir.file(L"screen.ini"), kGoodScreen);
     },
     L"res\\bitmap\\BG.BMP"},
};

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = static_cast<wchar_t>(towlower(c));
    return text;
}

class UnreadableMedium : public ::testing::TestWithParam<MediumCase> {};

TEST_P(UnreadableMedium, EndsWithOneMessageNamingTheFileAndAFailureCode)
{
    testsupport::TempDir dir(L"kvunread");
    GetParam().write(dir);
    LauncherRun run(dir.path());
    HWND box = nullptr;
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return (box = FindWindowW(L"#32770", shell::kUnreadableMediumCaption)) != nullptr || run.Exited(); },
        20000));
    ASSERT_NE(nullptr, box) << "the run ended in silence";
    wchar_t text[1024] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 1023);
    EXPECT_NE(std::wstring::npos, Lower(text).find(Lower(dir.file(GetParam().named)))) << testing::PrintToString(
        std::wstring(text));
    EXPECT_EQ(nullptr, FindWindowW(shell::kMainClassName, nullptr)) << "the main window closed first";
    // A picture once the text is drawn (dark pixels right of the icon), for a person to look at.
    testsupport::WaitUntil(
        [&] {
            const Capture shot = Capture::WindowArea(box);
            return shot.CountNear(RECT{60, 25, shot.width(), shot.height() - 40}, RGB(0, 0, 0), 60) > 50;
        },
        3000);
    const std::string name = GetParam().name;
    testsupport::SaveShot(Capture::WindowArea(box), L"unreadable_medium_" + std::wstring(name.begin(), name.end()));
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(run.WaitForExit(10000));
    EXPECT_EQ(shell::kUnreadableMediumExitCode, run.result());
    EXPECT_EQ(nullptr, FindWindowW(L"#32770", shell::kUnreadableMediumCaption)) << "one message only";
}

INSTANTIATE_TEST_SUITE_P(Damage, UnreadableMedium, ::testing::ValuesIn(kMediumCases),
                         [](const ::testing::TestParamInfo<MediumCase>& info) { return std::string(info.param.name); });

}  // namespace
