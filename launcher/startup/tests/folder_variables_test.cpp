// Volume roots and labels of the medium, and the system drive.
#include <gtest/gtest.h>

#include "folder_variables.h"

namespace {

TEST(FolderVariables, VolumeRootOfDriveAndNetworkPaths)
{
    EXPECT_EQ(L"D:\\", VolumeRootOf(L"D:\\setup\\medium"));
    // A bare drive gains the backslash that makes it a root.
    EXPECT_EQ(L"D:\\", VolumeRootOf(L"D:"));
    EXPECT_EQ(L"\\\\server\\", VolumeRootOf(L"\\\\server\\share\\medium"));
    // No backslash follows the server name, so there is no root to cut out.
    EXPECT_EQ(L"", VolumeRootOf(L"\\\\server"));
    EXPECT_EQ(L"", VolumeRootOf(L"relative\\medium"));
}

TEST(FolderVariables, LabelBlanksBecomeUnderscores)
{
    EXPECT_EQ(L"MY_DISC", VolumeLabelName(L"MY DISC"));
    // Blanks are replaced one by one: two in a row give two underscores, and a trailing one is
    // kept.
    EXPECT_EQ(L"A__B_", VolumeLabelName(L"A  B "));
    EXPECT_EQ(L"XY100", VolumeLabelName(L"XY100"));
    EXPECT_EQ(L"VOL_UNKNOWN", VolumeLabelName(L""));
}

TEST(FolderVariables, SystemDriveIsTheUpperCasedDriveOrTheShare)
{
    EXPECT_EQ(L"C:", SystemDriveOf(L"c:\\windows\\system32"));
    EXPECT_EQ(L"\\\\server\\share", SystemDriveOf(L"\\\\server\\share\\windows\\system32"));
    // With no share to find, the path comes back whole, unlike in VolumeRootOf.
    EXPECT_EQ(L"\\\\server", SystemDriveOf(L"\\\\server"));
    EXPECT_EQ(L"", SystemDriveOf(L"windows"));
}

}  // namespace
