// DRIVELETTER, DISKSPACE and DRIVEINFO on the prefix's drive C and on drives of other types.
#include <gtest/gtest.h>

#include "drive_actions.h"
#include "action_registry.h"
#include "medium_engine.h"
#include "wine_prefix.h"

using svtest::MediumEngine;

namespace {

// Free space changes while other programs of the machine write: compare within this margin.
constexpr int kFreeSpaceMarginMb = 2048;

// Free space open to the caller on C, in whole megabytes. The shift by 20 divides by 1,048,576 and
// drops the rest: 5,368,709,120 bytes give 5120.
int FreeMegabytesOfC()
{
    ULARGE_INTEGER free{};
    EXPECT_TRUE(GetDiskFreeSpaceExW(L"C:\\", &free, nullptr, nullptr));
    return static_cast<int>(free.QuadPart >> 20);
}

class DriveActionsTest : public ::testing::Test {
protected:
    // The three lines of QUERY all read %WHERE%, so one run fills three result variables from the
    // same path. The ini file has to be written before Start, which the later runs depend on.
    void SetUp() override
    {
        RegisterActions();
        m.WriteLauncherIni(LR"([KELVOR]
[QUERY]
DRIVELETTER=%WHERE%
DISKSPACE=%WHERE%
DRIVEINFO=%WHERE%
)");
        m.Start();
    }

    void Query(const std::wstring& where)
    {
        m.Set(L"WHERE", where);
        m.Run(L"QUERY");
    }

    // _wtoi gives 0 for an empty or non-numeric text, so a result that was not set cannot pass for
    // the -1, 1 or 3 that the tests expect.
    int Number(const wchar_t* name) { return _wtoi(m.Var(name).c_str()); }

    MediumEngine m;
};

TEST_F(DriveActionsTest, FixedDriveC)
{
    struct Case {
        const wchar_t* path;
        const wchar_t* letter;
        int driveInfo;
    };
    // The numbers are GetDriveType's: 1 is DRIVE_NO_ROOT_DIR and 3 is DRIVE_FIXED. A bare "C:"
    // yields 1 from DRIVEINFO, while DRIVELETTER and DISKSPACE still recognise the drive.
    const Case cases[] = {
        {L"C:", L"C:", 1},               // no backslash after the root
        {L"c:\\", L"C:", 3},
        {L"C:\\windows\\system32", L"C:", 3},
    };
    for (const Case& c : cases) {
        Query(c.path);
        EXPECT_EQ(c.letter, m.Var(L"DRIVELETTER")) << c.path;
        EXPECT_EQ(c.driveInfo, Number(L"DRIVEINFO")) << c.path;
        EXPECT_NEAR(FreeMegabytesOfC(), Number(L"DISKSPACE"), kFreeSpaceMarginMb) << c.path;
        EXPECT_GT(Number(L"DISKSPACE"), 0) << c.path;
    }
}

TEST_F(DriveActionsTest, PathWithoutRootHasNoDrive)
{
    for (const wchar_t* path : {L"windows\\system32", L"\\windows", L""}) {
        Query(path);
        EXPECT_EQ(L"", m.Var(L"DRIVELETTER")) << path;
        EXPECT_EQ(-1, Number(L"DISKSPACE")) << path;
        EXPECT_EQ(1, Number(L"DRIVEINFO")) << path;
    }
}

TEST_F(DriveActionsTest, OnlyLocalStorageReportsFreeSpace)
{
    struct Case {
        UINT type;
        bool freeSpace;
    };
    const Case cases[] = {
        {DRIVE_CDROM, false}, {DRIVE_REMOVABLE, false}, {DRIVE_REMOTE, false},
        {DRIVE_RAMDISK, true}, {DRIVE_FIXED, true},
    };
    for (const Case& c : cases) {
        testsupport::TestDrive drive(c.type, L"MEDIUM");
        ASSERT_TRUE(drive.ready()) << c.type;
        Query(drive.root() + L"setup\\medium");
        // The first two characters of the root are the letter and its colon, the form DRIVELETTER
        // reports.
        EXPECT_EQ(drive.root().substr(0, 2), m.Var(L"DRIVELETTER"));
        EXPECT_EQ(static_cast<int>(c.type), Number(L"DRIVEINFO")) << c.type;
        ULARGE_INTEGER free{};
        // The folder behind the drive can be measured whatever the type, so a -1 below comes from
        // the drive type and not from a failed query.
        ASSERT_TRUE(GetDiskFreeSpaceExW(drive.root().c_str(), &free, nullptr, nullptr)) << "the folder has space";
        if (c.freeSpace)
            EXPECT_NEAR(static_cast<int>(free.QuadPart >> 20), Number(L"DISKSPACE"), kFreeSpaceMarginMb) << c.type;
        else
            EXPECT_EQ(-1, Number(L"DISKSPACE")) << c.type;
    }
}

TEST_F(DriveActionsTest, UndefinedDriveHasNoRoot)
{
    // Bit 0 stands for A, so Y is bit 24. The search goes downwards from Y to the first letter
    // whose bit is clear.
    const DWORD used = GetLogicalDrives();
    wchar_t letter = L'Y';
    while (letter > L'M' && (used & (1u << (letter - L'A'))) != 0)
        --letter;
    Query(std::wstring(1, letter) + L":\\setup");
    EXPECT_EQ(L"", m.Var(L"DRIVELETTER"));
    EXPECT_EQ(-1, Number(L"DISKSPACE"));
    EXPECT_EQ(1, Number(L"DRIVEINFO"));
}

TEST_F(DriveActionsTest, DriveInfoExpandsItsPathOnceMore)
{
    // The line expands once and the dispatcher once more; only DRIVEINFO reaches the third level.
    m.Set(L"B", L"%C%");
    m.Set(L"C", L"C:\\windows");
    // Traced: %WHERE% becomes %B%, then %C%, and in DRIVEINFO alone C:\windows, whose drive is
    // fixed (3). DISKSPACE is left with the text %C%, which names no drive, hence -1.
    Query(L"%B%");
    EXPECT_EQ(3, Number(L"DRIVEINFO"));
    EXPECT_EQ(-1, Number(L"DISKSPACE"));
}

}  // namespace
