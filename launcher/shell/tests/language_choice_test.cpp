// A language-choice screen: the LANGUAGE action behind a radio button switches the launcher's
// message file, and the rebuilt screen shows its texts in the chosen language.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

#include "launcher_driver.h"
#include "medium_fixture.h"
#include "screen_capture.h"
#include "test_support.h"

using namespace shelltest;

namespace {

// CHOICE shows the screen and runs RECORD, which writes the current language and the language list
// to the registry, where the test waits for them. A radio button's event sets LANGUAGE to a
// zero-based position in the list, 1 for German, and END=CHOICE goes back to the section. The
// screen is built again and RECORD writes a new value.
const wchar_t kLauncherIni[] = LR"([KELVOR]
SCRIPT=MAIN
LANGUAGE=English,German
[English]
LANGID=9
LANGSUBID=0
[German]
LANGID=7
LANGSUBID=0
[MAIN]
CHOICE=
[CHOICE]
SCREEN=%SRC%\choice.ini
BEGIN=RECORD
ENGLISH_EVENT=TO_ENGLISH
GERMAN_EVENT=TO_GERMAN
[RECORD]
LET=LANGUAGE_NOW
[LANGUAGE_NOW]
@SOFTWARE\KelvorShellTests;Language@=%LANG% %LANGUAGE_LIST%
[TO_ENGLISH]
LANGUAGE=0
END=CHOICE
[TO_GERMAN]
LANGUAGE=1
END=CHOICE
)";

// Every text is looked up in the file %MESSAGE% names, so rebuilding the screen after a change of
// language is enough to change the texts. IS_ENGLISH and IS_GERMAN compare LANG and so mark the
// button of the current language. The EVENT names must match keys in the script's CHOICE section.
const wchar_t kChoiceScreen[] = LR"([SCREEN]
CAPTION=`%MESSAGE%;STRING;CAPTION`
BACKGROUND=BACK
PAIN=PANE
[BACK]
FILE=%BITMAP%\BG.BMP
FILLTYPE=STRETCH
[IS_ENGLISH]
IF=%LANG%,English
[IS_GERMAN]
IF=%LANG%,German
[PANE]
AREA=0,0,789,199
CONTROL=TITLE,ENGLISH,GERMAN
[TITLE]
CLASS=KELVOR_TEXT
AREA=10,10,500,40
TEXT=`%MESSAGE%;STRING;TITLE`
FONTSIZE=14
TEXTCOLOR=0,0,0
[ENGLISH]
CLASS=KELVOR_RADIOBUTTON
AREA=10,60,300,84
TEXT=`%MESSAGE%;STRING;English`
FLAG=IS_ENGLISH
EVENT=ENGLISH_EVENT
[GERMAN]
CLASS=KELVOR_RADIOBUTTON
AREA=10,100,300,124
TEXT=`%MESSAGE%;STRING;German`
FLAG=IS_GERMAN
EVENT=GERMAN_EVENT
)";

// Holds up to 254 characters, as the count of 255 includes the terminating null; a window without
// a title gives an empty string.
std::wstring Title(HWND window)
{
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 255);
    return text;
}

void Save(HWND window, const wchar_t* name)
{
    testsupport::ScreenCapture::ClientArea(window).SaveBmp(testsupport::JoinPath(testsupport::ProgramDir(), name));
}

TEST(LanguageChoice, RadioButtonSwitchesTheTexts)
{
    testsupport::TempDir dir(L"kvlang");
    WriteSkins(dir.path());
    testsupport::WriteUtf16Ini(dir.file(L"Kelvor4.ini"), kLauncherIni);
    testsupport::WriteUtf16Ini(dir.file(L"choice.ini"), kChoiceScreen);
    // Creates the missing parent folders res and message as well.
    for (const wchar_t* language : {L"English", L"German"})
        SHCreateDirectoryExW(nullptr, dir.file(std::wstring(L"res\\message\\") + language).c_str(), nullptr);
    testsupport::WriteUtf16Ini(dir.file(L"res\\message\\English\\message.ini"),
                               L"[STRING]\nCAPTION=Choose a language\nTITLE=The setup speaks English\n"
                               L"English=English\nGerman=German\n");
    testsupport::WriteUtf16Ini(dir.file(L"res\\message\\German\\message.ini"),
                               L"[STRING]\nCAPTION=Sprache w\u00e4hlen\nTITLE=Die Einrichtung spricht Deutsch\n"
                               L"English=Englisch\nGerman=Deutsch\n");
    // The value outlasts a run, and WaitForTestValue takes the first non-empty text it finds, so
    // an old one would end the wait at once. The same holds before the click on GERMAN below.
    DeleteTestValue(L"Language");
    // Declared after the temporary folder, so the launcher is shut down before the folder goes
    // away.
    LauncherRun run(dir.path());
    HWND window = run.WaitForVisibleWindow(15000);
    ASSERT_NE(nullptr, window);
    EXPECT_EQ(L"English \"English\",\"German\"", WaitForTestValue(L"Language", 5000));
    EXPECT_EQ(L"Choose a language", Title(window));
    // This point lies in the pane but clear of the controls, so the background colour there shows
    // that painting has begun; the pause leaves time for the controls.
    ASSERT_TRUE(WaitForPixel(window, 700, 190, kBackground, 5000));
    Sleep(200);
    Save(window, L"kelvor-language-english.bmp");
    const testsupport::ScreenCapture english = testsupport::ScreenCapture::ClientArea(window);

    DeleteTestValue(L"Language");
    Click(ControlWindow(window, L"GERMAN"), 5, 5);
    EXPECT_EQ(L"German \"Englisch\",\"Deutsch\"", WaitForTestValue(L"Language", 5000));
    // The caption is awaited on its own, since the registry value does not prove that the window
    // has been updated.
    EXPECT_TRUE(testsupport::WaitUntil([&] { return Title(window) == L"Sprache w\u00e4hlen"; }, 5000)) << Title(window);
    Sleep(300);
    Save(window, L"kelvor-language-german.bmp");
    const testsupport::ScreenCapture german = testsupport::ScreenCapture::ClientArea(window);
    // Only the title's area is compared, 30 rows of 490 pixels, 14700 in all. More than 100 must
    // differ, so a few stray pixels do not pass for a new text.
    int changed = 0;
    for (int y = 10; y < 40; ++y)
        for (int x = 10; x < 500; ++x)
            changed += english.At(x, y) != german.At(x, y) ? 1 : 0;
    EXPECT_GT(changed, 100) << "the title is drawn in the other language";
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(run.WaitForExit(10000));
}

}  // namespace
