// The source volume record, the medium-present check and the modal wait for the medium.
#include <gtest/gtest.h>
#include <windows.h>
#include <atomic>
#include <string>
#include <vector>
#include "dialog_harness.h"
#include "dialog_ids.h"
#include "machine_table.h"
#include "medium_watch.h"
#include "test_support.h"
#include "wait_dialog.h"
#include "wine_prefix.h"

using namespace dialogtest;

namespace {

// The tests follow the source medium from its record to the wait for its return.
// GetSourceVolumeInfo fills a SourceVolume from a folder path, IsSourceMediumPresent compares such
// a record with what is in the drive now, and WaitForSourceMedium blocks until its host's present
// callback says yes. Expected serials are read straight from the system as hex digits without
// leading zeros. The wait runs through the dialog harness while the test thread watches its window
// and switches the medium back on.
std::wstring SerialOf(const wchar_t* root)
{
    DWORD serial = 0;
    GetVolumeInformationW(root, nullptr, 0, &serial, nullptr, nullptr, nullptr, 0);
    wchar_t text[16];
    swprintf(text, 16, L"%lx", serial);
    return text;
}

TEST(SourceVolume, DriveLetterFolder)
{
    testsupport::TempDir dir(L"kvmedium");
    shell::SourceVolume volume;
    // The expectations below hold only for a temporary folder on C:, so the test stops here on
    // another drive.
    ASSERT_EQ(L'C', towupper(dir.path()[0]));
    EXPECT_TRUE(shell::GetSourceVolumeInfo(dir.path(), volume));
    EXPECT_EQ(L"C:\\", volume.root);
    EXPECT_EQ(1u << 2, volume.unitMask);
    EXPECT_EQ(SerialOf(L"C:\\"), volume.serialText);
    // The test does not create this folder: the drive letter alone decides, in either case. C is
    // bit 2 because A is bit 0.
    EXPECT_TRUE(shell::GetSourceVolumeInfo(L"c:\\lower\\case", volume));
    EXPECT_EQ(1u << 2, volume.unitMask);
}

struct LabelCase {
    // This becomes the end of the test's name, where googletest takes only letters, digits and
    // underscores.
    const char* name;
    const wchar_t* label;
    const wchar_t* expected;
};

class SourceVolumeLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(SourceVolumeLabel, ReadFromTheSourceDrive)
{
    testsupport::TestDrive drive(DRIVE_CDROM, GetParam().label);
    ASSERT_TRUE(drive.ready());
    shell::SourceVolume volume;
    EXPECT_TRUE(shell::GetSourceVolumeInfo(drive.root() + L"setup", volume));
    EXPECT_EQ(drive.root(), volume.root);
    // One bit for each letter, counted from A: a drive E: would give 1 << 4 = 16.
    EXPECT_EQ(1u << (drive.root()[0] - L'A'), volume.unitMask);
    EXPECT_EQ(GetParam().expected, volume.label) << "the label as the volume has it, blanks included";
    EXPECT_EQ(SerialOf(drive.root().c_str()), volume.serialText);
}

INSTANTIATE_TEST_SUITE_P(Labels, SourceVolumeLabel,
                         ::testing::Values(LabelCase{"Labelled", L"MY DISC", L"MY DISC"},
                                           LabelCase{"Unlabelled", L"", L"VOL_UNKNOWN"}),
                         [](const ::testing::TestParamInfo<LabelCase>& info) { return std::string(info.param.name); });

BOOL WINAPI UnreadableVolume(LPCWSTR, LPWSTR, DWORD, LPDWORD, LPDWORD, LPDWORD, LPWSTR, DWORD)
{
    // The call fails as it does for a drive with no disc in it, and none of the outputs is filled.
    SetLastError(ERROR_NOT_READY);
    return FALSE;
}

// A drive whose volume cannot be read (no medium in it) is an unknown volume: no unit mask, so no
// removal starts a wait that no serial number could end.
TEST(SourceVolume, UnreadableVolumeIsUnknown)
{
    MachineSeam::Override machine;
    machine->getVolumeInformation = UnreadableVolume;
    testsupport::TempDir dir(L"kvmedium");
    shell::SourceVolume volume;
    // A mask set beforehand shows that the failed call clears it rather than leaving it as it was.
    volume.unitMask = 0xFFFF;
    EXPECT_FALSE(shell::GetSourceVolumeInfo(dir.path(), volume));
    // The root comes from the path alone, so it is known even when the volume cannot be read.
    EXPECT_EQ(L"C:\\", volume.root);
    EXPECT_EQ(0u, volume.unitMask);
    EXPECT_EQ(L"VOL_UNKNOWN", volume.label);
    EXPECT_EQ(L"", volume.serialText);
}

TEST(SourceVolume, UncAndUnknownVolumes)
{
    shell::SourceVolume volume;
    // The root of a UNC path is server and share with a closing backslash, and deeper folders are
    // cut off. The same record is used for each call here, so a path with no share must also clear
    // the root left by the one before.
    EXPECT_FALSE(shell::GetSourceVolumeInfo(L"\\\\server\\share\\setup\\disk1", volume));
    EXPECT_EQ(L"\\\\server\\share\\", volume.root);
    EXPECT_EQ(0u, volume.unitMask) << "removals never match a UNC source";
    EXPECT_EQ(L"VOL_UNKNOWN", volume.label);
    EXPECT_FALSE(shell::GetSourceVolumeInfo(L"\\\\server\\share", volume));
    EXPECT_EQ(L"\\\\server\\share\\", volume.root);
    EXPECT_FALSE(shell::GetSourceVolumeInfo(L"\\\\server", volume));
    EXPECT_EQ(L"", volume.root);
    EXPECT_FALSE(shell::GetSourceVolumeInfo(L"relative\\folder", volume));
    EXPECT_EQ(0u, volume.unitMask);
    EXPECT_EQ(L"VOL_UNKNOWN", volume.label);
}

TEST(SourceVolume, DriveKinds)
{
    EXPECT_EQ(2, shell::SourceDriveKind(L"E:\\", DRIVE_REMOVABLE));
    EXPECT_EQ(0, shell::SourceDriveKind(L"D:\\", DRIVE_CDROM));
    EXPECT_EQ(0, shell::SourceDriveKind(L"C:\\", DRIVE_FIXED));
    EXPECT_EQ(0, shell::SourceDriveKind(L"N:\\", DRIVE_REMOTE)) << "a network drive without a connection";
    // The root's form counts too: a UNC root gives 0 even with the removable type that gives 2 for
    // a drive letter.
    EXPECT_EQ(0, shell::SourceDriveKind(L"\\\\server\\share\\", DRIVE_REMOVABLE));
}

TEST(SourceVolume, MediumPresentOnlyWithItsIniAndSerial)
{
    testsupport::TempDir dir(L"kvmedium");
    const std::wstring ini = dir.file(L"Kelvor4.ini");
    // The file holds nothing but a UTF-16 byte order mark, so the check can need no content from
    // it.
    testsupport::WriteBytes(ini, "\xFF\xFE", 2);
    shell::SourceVolume volume;
    shell::GetSourceVolumeInfo(dir.path(), volume);
    std::vector<std::wstring> log;
    auto logger = [&](const std::wstring& line) { log.push_back(line); };
    EXPECT_TRUE(shell::IsSourceMediumPresent(volume, ini, DRIVE_CDROM, logger));
    shell::SourceVolume upper = volume;
    for (wchar_t& c : upper.serialText)
        c = towupper(c);
    EXPECT_TRUE(shell::IsSourceMediumPresent(upper, ini, DRIVE_CDROM, logger)) << "serials compare without case";
    shell::SourceVolume otherDisc = volume;
    otherDisc.serialText = L"1234abcd";
    EXPECT_FALSE(shell::IsSourceMediumPresent(otherDisc, ini, DRIVE_CDROM, logger)) << "another disc";
    shell::SourceVolume relabelled = volume;
    relabelled.label = L"OTHER";
    EXPECT_TRUE(shell::IsSourceMediumPresent(relabelled, ini, DRIVE_CDROM, logger)) << "the label is not compared";
    EXPECT_FALSE(shell::IsSourceMediumPresent(volume, dir.file(L"missing.ini"), DRIVE_CDROM, logger));
    EXPECT_FALSE(shell::IsSourceMediumPresent(shell::SourceVolume{}, ini, DRIVE_CDROM, logger));
    EXPECT_FALSE(shell::IsSourceMediumPresent(volume, ini, DRIVE_REMOTE, logger)) << "C: has no network connection";
    // The log is shared by all the calls above, so one line means that only the DRIVE_REMOTE call
    // wrote to it. The found position 0 means that the line starts with the words.
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ(0u, log[0].find(L"Network error = "));
}

// ---------------------------------------------------------------- the wait

struct WaitRun {
    // Atomic because the test thread sets it while the wait is polling it.
    std::atomic<bool> present{false};
    // This and the flush count are plain values, so the test reads them only after the wait has
    // returned.
    std::vector<bool> animation;
    int flushed = 0;
    shell::MediumWaitHost host;
    WaitRun()
    {
        host.text = L"Put the setup disc back into the drive.";
        host.caption = L"Setup disc removed";
        // The callbacks hold a pointer to this object, so it must stay alive and in place until
        // the wait has ended.
        host.present = [this] { return present.load(); };
        host.animation = [this](bool run) { animation.push_back(run); };
        host.flushInput = [this] { ++flushed; };
    }
};

TEST(MediumWait, EndsAboutTwoSecondsAfterTheMediumIsBack)
{
    DialogHarness h;
    WaitRun run;
    h.messages = {{L"KVM1901", L"Preparing"}, {L"KVM1902", L"Reading"}};
    auto wait = h.Run([&] {
        // This dialog is opened first so that there is another one for the medium wait to disable
        // and enable again.
        shell::OpenWaitDialog(0);
        return shell::WaitForSourceMedium(run.host);
    });
    HWND dialog = WaitForDialog(L"Setup disc removed");
    ASSERT_TRUE(dialog);
    SaveScreenshot(dialog, L"medium_wait");
    EXPECT_EQ(L"Put the setup disc back into the drive.", ItemText(dialog, IDC_MESSAGE_TEXT));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_MESSAGE_BUTTON1)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_MESSAGE_BUTTON2)));
    EXPECT_NE(0, GetWindowLongW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST);
    EXPECT_EQ(1, AskCancelAutoPlay(dialog));
    HWND waitDialog = WaitForDialog(L"Preparing");
    ASSERT_TRUE(waitDialog);
    EXPECT_FALSE(IsWindowEnabled(waitDialog)) << "the main window's other dialogs are disabled meanwhile";
    PressKey(h.threadId(), VK_RETURN);
    PressKey(h.threadId(), VK_ESCAPE);
    PostMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    // The keys and the close command were only posted, so they need time to be handled before the
    // dialog can be said to have survived them.
    Sleep(800);
    EXPECT_TRUE(IsWindow(dialog)) << "only the medium ends the wait";
    EXPECT_EQ(0, h.mediumPresent);
    // The time is taken before the medium is switched on, so the measured span cannot come out too
    // short.
    const DWORD back = GetTickCount();
    run.present = true;
    // Twelve seconds is more than the upper limit below, so a slow wait fails on its time and an
    // endless one fails here.
    ASSERT_EQ(std::future_status::ready, wait.wait_for(std::chrono::seconds(12)));
    const DWORD took = GetTickCount() - back;
    EXPECT_EQ(0, wait.get());
    EXPECT_EQ(1, h.mediumPresent);
    EXPECT_GE(took, 2000u) << "the next poll comes 5 s after the last one, then a 2 s pause";
    // The longest regular case is 5 s to the next poll and the 2 s pause, 7 s in all, which leaves
    // 2 s to spare.
    EXPECT_LE(took, 9000u);
    // The animation is stopped once for the wait and started once after it.
    EXPECT_EQ((std::vector<bool>{false, true}), run.animation);
    EXPECT_EQ(1, run.flushed);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_TRUE(IsWindowEnabled(waitDialog));
    // A window can be destroyed only by the thread that created it, so the dialog is closed
    // through the harness as it was opened.
    h.Run([] {
        shell::CloseWaitDialog();
        return 0;
    }).wait();
}

}  // namespace
