// UNZIPINSTALL end to end: a package in the download work folder, extracted by the unzip
// stand-in and its program run.
#include <gtest/gtest.h>

#include "actions_fixture.h"
#include "download_records.h"
#include "unzip_install.h"

using namespace actionstest;

namespace {

class UnzipInstallTest : public ActionsTest {
protected:
    void SetUp() override
    {
        ActionsTest::SetUp();
        RegisterDownloadActions();
        Set(L"SRC", testsupport::ProgramDir());
        work_ = dir_.file(L"DL_FOLDER");
        CreateDirectoryW(work_.c_str(), nullptr);
    }
    // A package holding the test program as Top\setup.exe (or flat), recorded in the DL_LIST variables.
    void DownloadedPackage(bool withTopFolder = true)
    {
        const std::wstring zip = work_ + L"\\APP_DL.zip";
        const std::wstring programPath = TestProgram();
        const std::string program(programPath.begin(), programPath.end());
        WriteText(zip, std::string("KVZIP\n") + (withTopFolder ? "Top\\" : "") + "setup.exe<" + program + "\n");
        Set(L"DL_LIST.LISTNUM", L"2");
        Set(L"DL_LIST.WORKPATH", work_);
        Set(L"DL_LIST.PLIST0.APID", L"OTHER_DL");
        Set(L"DL_LIST.PLIST1.APID", L"APP_DL");
        Set(L"DL_LIST.PLIST1.DLPATH", zip);
        Set(L"REBOOT_RUN", L"1");
    }
    void TearDown() override
    {
        ReplaceCurrentDownloadList(engine_, nullptr);
        ActionsTest::TearDown();
    }
    std::wstring work_;
};

const wchar_t kUnzipScript[] =
    L"[MAIN]\nUNZIPINSTALL=U\n"
    L"[U]\nAPPID=APP_DL\nFILE=setup.exe\nOPTION=exit 3\nPATH=APP_FOLDER\nPARAMETER=AFTER\n"
    L"[AFTER]\n%AFTER%=%APP_FOLDER%\n";

TEST_F(UnzipInstallTest, ExtractsTheDownloadAfterARebootAndRunsItsProgram)
{
    enginetest::LogCapture log;
    DownloadedPackage();
    Run(kUnzipScript);
    const std::wstring top = work_ + L"\\APP_DL\\APP_DL\\Top";
    EXPECT_EQ(Var(L"EXITCODE"), L"3");
    EXPECT_EQ(Var(L"APP_FOLDER"), top);
    EXPECT_EQ(Var(L"AFTER"), top) << "the parameter section runs after the folder is known";
    EXPECT_TRUE(log.Contains(L"stAPID OTHER_DL"));
    EXPECT_TRUE(log.Contains(L"stAPID APP_DL"));
    EXPECT_FALSE(FileExists(work_ + L"\\APP_DL.zip"));
}

TEST_F(UnzipInstallTest, UsesTheEngineListWhenItHasOne)
{
    DownloadedPackage();
    Set(L"REBOOT_RUN", L"0");
    Set(L"DL_LIST.LISTNUM", L"0");
    DownloadList* list = CreateDownloadList(1);
    list->workFolder = CreateCountedString(work_.c_str());
    list->items[0] = CreateEmptyDownloadItem();
    list->items[0]->name = CreateCountedString(L"APP_DL");
    list->items[0]->localPath = CreateCountedString((work_ + L"\\APP_DL.zip").c_str());
    ReplaceCurrentDownloadList(engine_, list);
    Run(kUnzipScript);
    EXPECT_EQ(Var(L"EXITCODE"), L"3");
    EXPECT_EQ(GetCurrentDownloadList(engine_), list);
    EXPECT_EQ(list->items[0]->unzipResult, 0u);
}

TEST_F(UnzipInstallTest, FailuresLeaveExitCodeAlone)
{
    enginetest::LogCapture log;
    DownloadedPackage(false);
    Set(L"EXITCODE", L"unchanged");
    Run(L"[MAIN]\nUNZIPINSTALL=U\n[U]\nAPPID=NOPE_DL\nFILE=setup.exe\nPATH=APP_FOLDER\n");
    EXPECT_TRUE(log.Contains(L"Failed to Unzip NOPE_DL"));
    Run(kUnzipScript);
    EXPECT_TRUE(log.Contains(L"Failed to Unzip APP_DL")) << "a package without a top folder has nothing to run";
    EXPECT_EQ(Var(L"EXITCODE"), L"unchanged");
    EXPECT_FALSE(Defined(L"APP_FOLDER"));
}

}  // namespace
