// Exit path pieces: the close order to the exec-pipe server and the eject of the source medium,
// the latter on a CD-ROM drive of the prefix, its volume calls through the machine seam so that no
// drive is touched.
#include <gtest/gtest.h>
#include <windows.h>
#include <winioctl.h>
#include <string>
#include <thread>
#include <vector>
#include "launcher_entry.h"
#include "machine_table.h"
#include "source_folder.h"
#include "win_handles.h"
#include "wine_prefix.h"

namespace {

TEST(SendCloseOrder, WritesOneRequestWithCloseOrderAndReadsReply)
{
    HANDLE pipe = CreateNamedPipeW(L"\\\\.\\pipe\\KELVOR4_EXEC_PIPE", PIPE_ACCESS_DUPLEX,
                                   PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1, 8192, 8192, 5000, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, pipe);
    win::UniqueFile server(pipe);
    std::vector<BYTE> received(8192);
    DWORD got = 0;
    std::thread reader([&] {
        ConnectNamedPipe(pipe, nullptr);
        ReadFile(pipe, received.data(), static_cast<DWORD>(received.size()), &got, nullptr);
        DWORD reply = 0, written = 0;
        WriteFile(pipe, &reply, sizeof(reply), &written, nullptr);
        FlushFileBuffers(pipe);
    });
    shell::SendCloseOrder();
    reader.join();
    ASSERT_EQ(5140u, got);
    DWORD owner = *reinterpret_cast<const DWORD*>(received.data());
    EXPECT_EQ(0u, owner);
    EXPECT_STREQ(L"CLOSE_ORDER", reinterpret_cast<const wchar_t*>(received.data() + 4));
    EXPECT_STREQ(L"CLOSE_ORDER", reinterpret_cast<const wchar_t*>(received.data() + 524));
    EXPECT_STREQ(L"", reinterpret_cast<const wchar_t*>(received.data() + 4620));
}

TEST(SendCloseOrder, WithoutServerDoesNothing)
{
    shell::SendCloseOrder();  // must return at once without a pipe
    SUCCEED();
}

struct EjectRecorder {
    static inline std::vector<DWORD> codes;
    static inline int lockFailures = 0;
    static inline std::vector<DWORD> sleeps;
    static HANDLE WINAPI Open(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD, DWORD, HANDLE)
    {
        return CreateEventW(nullptr, FALSE, FALSE, nullptr);  // any closable handle
    }
    static BOOL WINAPI Control(HANDLE, DWORD code, LPVOID, DWORD, LPVOID, DWORD, LPDWORD, LPOVERLAPPED)
    {
        codes.push_back(code);
        if (code == FSCTL_LOCK_VOLUME && lockFailures > 0) {
            --lockFailures;
            return FALSE;
        }
        return TRUE;
    }
};

class EjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        machine_->createFile = EjectRecorder::Open;
        machine_->deviceIoControl = EjectRecorder::Control;
        machine_->sleep = [](DWORD milliseconds) { EjectRecorder::sleeps.push_back(milliseconds); };
        EjectRecorder::sleeps.clear();
        EjectRecorder::codes.clear();
        EjectRecorder::lockFailures = 0;
        ASSERT_TRUE(cdrom_.ready());
        // The launcher started from the disc, named on its command line.
        shell::ReadSourceFolder((L"Kelvor.exe " + cdrom_.root()).c_str());
        ASSERT_TRUE(shell::SourceGiven());
    }
    void TearDown() override { shell::ResetSourceFolder(); }
    wchar_t CdRom() const { return cdrom_.root()[0]; }
    MachineSeam::Override machine_;
    testsupport::TestDrive cdrom_{DRIVE_CDROM, L"SETUP"};
};

TEST_F(EjectTest, LocksDismountsAllowsRemovalAndEjects)
{
    EXPECT_EQ(0, shell::EjectSourceMedium(CdRom()));
    std::vector<DWORD> expected{FSCTL_LOCK_VOLUME, FSCTL_DISMOUNT_VOLUME, IOCTL_STORAGE_MEDIA_REMOVAL,
                                IOCTL_STORAGE_EJECT_MEDIA};
    EXPECT_EQ(expected, EjectRecorder::codes);
}

TEST_F(EjectTest, NotACdRomDriveGivesTwo)
{
    EXPECT_EQ(2, shell::EjectSourceMedium(L'C'));
    EXPECT_TRUE(EjectRecorder::codes.empty());
}

TEST_F(EjectTest, SourceFromProgramFolderNeverEjects)
{
    shell::ResetSourceFolder();
    EXPECT_EQ(3, shell::EjectSourceMedium(CdRom()));
    EXPECT_TRUE(EjectRecorder::codes.empty());
}

TEST_F(EjectTest, LockRetriedFourTimesThenFails)
{
    EjectRecorder::lockFailures = 4;
    EXPECT_EQ(1, shell::EjectSourceMedium(CdRom()));
    EXPECT_EQ(4u, EjectRecorder::codes.size());
    EXPECT_EQ((std::vector<DWORD>{500, 500, 500, 500}), EjectRecorder::sleeps) << "half a second between tries";
}

}  // namespace
