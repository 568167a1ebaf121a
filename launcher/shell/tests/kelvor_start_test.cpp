// The start-up variables of Kelvor.exe in two Windows versions, with and without the medium's
// documents, on a labelled CD-ROM, as its script sees them.
#include <gtest/gtest.h>

#include "recording_medium.h"
#include "start_media.h"
#include "wine_prefix.h"

using shelltest::RecordingMedium;

namespace {

// Passed to WriteStartMedium and read back through Value() in the test of the two Windows
// versions; the other tests ask for short lists of their own.
const std::vector<std::wstring> kSystemNames = {
    L"OS", L"OS_MAJOR", L"OS_MINOR", L"OS_BUILD", L"SP_MAJOR", L"SP_MINOR", L"SERVEROS", L"ARCHITECTURE",
    L"ADMIN", L"SRC", L"INI", L"LANG", L"SELECTED_LANG", L"NUM_OF_LANG", L"LANGUAGE_LIST", L"RESIDENCE",
    L"KELVORLANGID_LARGE", L"MAINWINDOW", L"SCREENWIDTH", L"NO_WEBCONECTED", L"ONLINEFLAG", L"PROXY_XML",
    L"SYSDRIVE", L"REBOOT_RUN",
};

TEST(KelvorStart, VariablesOfTwoWindowsVersions)
{
    // The expected values are text, as the script's variables are, so numbers such as the build
    // are compared as strings.
    struct Case {
        const wchar_t* program;
        const wchar_t* version;
        const wchar_t* os;
        const wchar_t* major;
        const wchar_t* minor;
        const wchar_t* build;
        const wchar_t* servicePack;
        const wchar_t* server;
    };
    // Windows Server 2008 shares version 6.0 with Vista, so OS reads WinVista for it and only
    // SERVEROS tells the two apart. Each case has a program name of its own, because the Windows
    // version is set per program.
    const Case cases[] = {
        {L"KelvorXp.exe", L"winxp", L"WinXP", L"5", L"1", L"2600", L"3", L"0"},
        {L"KelvorServer.exe", L"win2008", L"WinVista", L"6", L"0", L"6002", L"2", L"1"},
    };
    for (const Case& c : cases) {
        RecordingMedium medium;
        shelltest::WriteStartMedium(medium, L"UCD1", L"", kSystemNames);
        // The version has to be set before the launcher starts, and the object lives until the end
        // of this turn of the loop, so it covers the whole run.
        testsupport::WindowsVersionFor version(c.program, c.version);
        ASSERT_TRUE(medium.Run(c.program)) << c.program;
        // The version is added to the message because all cases share these lines; without it a
        // failure would not say which case it belongs to.
        EXPECT_EQ(c.os, medium.Value(L"OS")) << c.version;
        EXPECT_EQ(c.major, medium.Value(L"OS_MAJOR")) << c.version;
        EXPECT_EQ(c.minor, medium.Value(L"OS_MINOR")) << c.version;
        EXPECT_EQ(c.build, medium.Value(L"OS_BUILD")) << c.version;
        EXPECT_EQ(c.servicePack, medium.Value(L"SP_MAJOR")) << c.version;
        EXPECT_EQ(L"0", medium.Value(L"SP_MINOR")) << c.version;
        EXPECT_EQ(c.server, medium.Value(L"SERVEROS")) << c.version;
        EXPECT_EQ(L"x64", medium.Value(L"ARCHITECTURE"));
        EXPECT_EQ(L"1", medium.Value(L"ADMIN")) << "the prefix's user is an administrator";
        EXPECT_EQ(medium.path(), medium.Value(L"SRC"));
        EXPECT_EQ(medium.file(L"Kelvor4.ini"), medium.Value(L"INI"));
        EXPECT_EQ(L"English", medium.Value(L"LANG"));
        EXPECT_EQ(L"0", medium.Value(L"SELECTED_LANG"));
        EXPECT_EQ(L"2", medium.Value(L"NUM_OF_LANG"));
        EXPECT_EQ(L"\"English\",\"German\"", medium.Value(L"LANGUAGE_LIST"));
        EXPECT_EQ(L"america", medium.Value(L"RESIDENCE"));
        EXPECT_EQ(L"0409", medium.Value(L"KELVORLANGID_LARGE"));
        // The window handle and the screen width depend on the machine and the run, so they are
        // only checked to be non-zero.
        EXPECT_NE(L"0", medium.Value(L"MAINWINDOW"));
        EXPECT_NE(L"0", medium.Value(L"SCREENWIDTH"));
        EXPECT_EQ(L"1", medium.Value(L"NO_WEBCONECTED")) << "no disc-information document";
        EXPECT_EQ(L"1", medium.Value(L"ONLINEFLAG"));
        EXPECT_EQ(L"1", medium.Value(L"PROXY_XML"));
        EXPECT_EQ(L"C:", medium.Value(L"SYSDRIVE"));
        EXPECT_EQ(L"0", medium.Value(L"REBOOT_RUN"));
    }
}

TEST(KelvorStart, OnlineFlagFollowsTheDriverSetupProgram)
{
    // Each turn builds a fresh medium, so the setup program written in the first turn is not there
    // in the second.
    for (bool driverSetup : {true, false}) {
        RecordingMedium medium;
        shelltest::WriteStartMedium(medium, L"UCD1", L"",
                                    {L"ONLINEFLAG", L"NO_WEBCONECTED", L"CDTYPE", L"NAME", L"TASKBARTITLE", L"INSTPRN"});
        shelltest::WriteDiscDocument(medium);
        // Two bytes are enough, since the flag depends on the file being there and the test never
        // needs it to run.
        if (driverSetup)
            medium.WriteFile(L"Driver\\DRVSETUP\\SETUP.EXE", L"MZ");
        ASSERT_TRUE(medium.Run());
        EXPECT_EQ(driverSetup ? L"0" : L"1", medium.Value(L"ONLINEFLAG")) << driverSetup;
        EXPECT_EQ(L"0", medium.Value(L"NO_WEBCONECTED")) << "the prefix reports a connection";
        // With the disc document in place CDTYPE reads USCD, although the medium was written with
        // UCD1.
        EXPECT_EQ(L"USCD", medium.Value(L"CDTYPE"));
        EXPECT_EQ(L"XY-100 series Printer", medium.Value(L"NAME"));
        EXPECT_EQ(L"Brivane XY-100 series Setup", medium.Value(L"TASKBARTITLE"));
        EXPECT_EQ(L"Brivane XY-100 series Printer Installer", medium.Value(L"INSTPRN"));
    }
}

TEST(KelvorStart, MediumOnALabelledCdRom)
{
    // Declared before the medium, so it is destroyed after it: the medium in the folder goes
    // first, then the drive that carries it.
    testsupport::TestDrive drive(DRIVE_CDROM, L"MY DISC");
    ASSERT_TRUE(drive.ready());
    const std::wstring folder = drive.root() + L"medium";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    RecordingMedium medium(folder);
    // Each action leaves its result in the variable of the same name. DRIVEINFO gets the path of a
    // file rather than a root, so the drive has to be worked out from the path.
    shelltest::WriteStartMedium(medium, L"UCD1", L"DISKSPACE=%SRC%\nDRIVEINFO=%SRC%\\Kelvor4.ini\n",
                                {L"VOLUMELABEL", L"PARAM_REG", L"DISKSPACE", L"DRIVEINFO"});
    ASSERT_TRUE(medium.Run());
    // The space of \"MY DISC\" becomes an underscore, and the label in this form is also the last
    // part of the registry path in PARAM_REG.
    EXPECT_EQ(L"MY_DISC", medium.Value(L"VOLUMELABEL"));
    EXPECT_EQ(L"SOFTWARE\\BRIVANE\\KELVOR4\\MY_DISC", medium.Value(L"PARAM_REG"));
    EXPECT_EQ(L"-1", medium.Value(L"DISKSPACE")) << "a CD-ROM has no room to install to";
    // 5 is DRIVE_CDROM, the type the drive was created with.
    EXPECT_EQ(L"5", medium.Value(L"DRIVEINFO"));
}

TEST(KelvorStart, ExistingFileOfTheLanguageDecidesACondition)
{
    RecordingMedium medium;
    // The condition is resolved in steps: IF names HAS_README, its IFEXISTFILE names README_FILE,
    // and that section's FILE holds the path. With INSTLANG set to English the path is
    // English\readme.txt on the medium, so LET=FOUND runs and sets README.
    shelltest::WriteStartMedium(medium, L"UCD1", L"IF=HAS_README\nLET=FOUND\nENDIF=\n", {L"README", L"INSTLANG"},
                                L"[HAS_README]\nIFEXISTFILE=README_FILE\n[README_FILE]\nFILE=%SRC%\\%INSTLANG%\\readme.txt\n"
                                L"[FOUND]\n%README%=found\n");
    medium.WriteFile(L"English\\readme.txt", L"read me");
    ASSERT_TRUE(medium.Run());
    EXPECT_EQ(L"found", medium.Value(L"README"));
    EXPECT_EQ(L"English", medium.Value(L"INSTLANG"));
}

}  // namespace
