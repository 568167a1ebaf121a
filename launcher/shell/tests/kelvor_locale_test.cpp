// The language of Kelvor.exe started in the user's locale; each test runs in a process started
// with that locale (see CMakeLists.txt), which Wine passes on to the launcher it starts.
#include <gtest/gtest.h>

#include "recording_medium.h"
#include "start_media.h"

using shelltest::RecordingMedium;

namespace {

// The German and Japanese tests pass these names to WriteStartMedium and read them back through
// Value(). The Australian test passes a list of its own, as it also reads DEFAULTUILANGID and
// SYSTEMLOCAL.
const std::vector<std::wstring> kLanguageNames = {
    L"LANG", L"SELECTED_LANG", L"LANGUAGE_LIST", L"MESSAGE", L"PRIMARY_LANGID", L"EULA", L"ZKSLANG", L"RESIDENCE",
    L"USERLANGID", L"UILANGID", L"KELVORLANGID_LARGE", L"KELVORLANGID_SMALL",
};

TEST(KelvorLocale, GermanUserInterfaceChoosesGerman)
{
    // The id is the sublanguage shifted left by ten bits plus the primary language: (1 << 10) | 7
    // = 0x0407. In another locale every expectation below would be about the wrong language, so
    // the test stops here.
    ASSERT_EQ(0x0407, GetUserDefaultUILanguage()) << "runs in the locale de_DE";
    RecordingMedium medium;
    shelltest::WriteStartMedium(medium, L"UCD1", L"", kLanguageNames);
    ASSERT_TRUE(medium.Run());
    EXPECT_EQ(L"German", medium.Value(L"LANG"));
    // A zero-based position: the list below has English at 0 and German at 1.
    EXPECT_EQ(L"1", medium.Value(L"SELECTED_LANG"));
    // The names are in German because they come from the message file of the chosen language.
    EXPECT_EQ(L"\"Englisch\",\"Deutsch\"", medium.Value(L"LANGUAGE_LIST"));
    EXPECT_EQ(medium.file(L"res\\message\\German\\message.ini"), medium.Value(L"MESSAGE"));
    // The primary language is the low ten bits of the id, 0x0407 & 0x3FF = 7, written without
    // leading zeros, unlike the four-digit ids below.
    EXPECT_EQ(L"7", medium.Value(L"PRIMARY_LANGID"));
    EXPECT_EQ(L"eula_de.txt", medium.Value(L"EULA"));
    EXPECT_EQ(L"DE", medium.Value(L"ZKSLANG"));
    EXPECT_EQ(L"europe", medium.Value(L"RESIDENCE"));
    EXPECT_EQ(L"0407", medium.Value(L"USERLANGID"));
    EXPECT_EQ(L"0407", medium.Value(L"UILANGID"));
    EXPECT_EQ(L"0407", medium.Value(L"KELVORLANGID_LARGE"));
}

TEST(KelvorLocale, UnlistedJapaneseFallsBackToTheJapaneseMedium)
{
    ASSERT_EQ(0x0411, GetUserDefaultUILanguage()) << "runs in the locale ja_JP";
    RecordingMedium medium;
    shelltest::WriteStartMedium(medium, L"JCD1", L"", kLanguageNames);
    ASSERT_TRUE(medium.Run());
    EXPECT_EQ(L"Japanese", medium.Value(L"LANG"));
    // The position stays 0 although LANG is Japanese. The fallback sets the name and the message
    // file, and the two KELVORLANGID values become 0409, United States English, while the user's
    // own ids stay 0411.
    EXPECT_EQ(L"0", medium.Value(L"SELECTED_LANG"));
    EXPECT_EQ(medium.file(L"res\\message\\Japanese\\message.ini"), medium.Value(L"MESSAGE"));
    EXPECT_EQ(L"asia", medium.Value(L"RESIDENCE"));
    EXPECT_EQ(L"0411", medium.Value(L"USERLANGID"));
    EXPECT_EQ(L"0411", medium.Value(L"UILANGID"));
    EXPECT_EQ(L"0409", medium.Value(L"KELVORLANGID_LARGE"));
    EXPECT_EQ(L"0409", medium.Value(L"KELVORLANGID_SMALL"));
}

// English for any country, so that the chosen id is the user's own, with letters in it.
TEST(KelvorLocale, AustralianEnglishWritesIdsInBothCases)
{
    // Sublanguage 3 and primary language 9 give (3 << 10) | 9 = 0x0C09.
    ASSERT_EQ(0x0C09, GetUserDefaultUILanguage()) << "runs in the locale en_AU";
    RecordingMedium medium;
    medium.WriteScript(L"OS=OS_7\nLANGUAGE=English,German\nCDTYPE=UCD1\n", L"",
                       {L"LANG", L"SELECTED_LANG", L"RESIDENCE", L"USERLANGID", L"UILANGID", L"DEFAULTUILANGID",
                        L"SYSTEMLOCAL", L"KELVORLANGID_LARGE", L"KELVORLANGID_SMALL"},
                       L"[OS_7]\nTYPE=NT\nFROM=6,1,0\nTO=6,1,99999\nNAME=WinVista7\n"
                       L"[English]\nLANGID=9\nLANGSUBID=0\n[German]\nLANGID=7\nLANGSUBID=0\n");
    medium.WriteFile(L"res\\message\\English\\message.ini", L"[STRING]\nEnglish=English\nGerman=German\n");
    ASSERT_TRUE(medium.Run());
    EXPECT_EQ(L"English", medium.Value(L"LANG"));
    EXPECT_EQ(L"0", medium.Value(L"SELECTED_LANG"));
    EXPECT_EQ(L"oceania", medium.Value(L"RESIDENCE"));
    // The comparison is case-sensitive, and only an id with a letter shows the difference: 0407,
    // 0409 and 0411 look the same in both cases. USERLANGID and KELVORLANGID_SMALL are in lower
    // case, the others in upper case.
    EXPECT_EQ(L"0c09", medium.Value(L"USERLANGID"));
    EXPECT_EQ(L"0C09", medium.Value(L"UILANGID"));
    EXPECT_EQ(L"0C09", medium.Value(L"DEFAULTUILANGID"));
    EXPECT_EQ(L"0C09", medium.Value(L"SYSTEMLOCAL"));
    EXPECT_EQ(L"0C09", medium.Value(L"KELVORLANGID_LARGE"));
    EXPECT_EQ(L"0c09", medium.Value(L"KELVORLANGID_SMALL"));
}

}  // namespace
