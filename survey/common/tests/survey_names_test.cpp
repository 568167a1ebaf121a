/*
 * Checks the names and places that are looked up through the system: the model mutex, the
 * registered close message and the data folder. The tests use real kernel objects and real
 * folders, temporary ones except in the last test, which prepares the machine's own data folder.
 */
#include <gtest/gtest.h>

#include <string>

#include "close_message.h"
#include "data_folder.h"
#include "survey_mutexes.h"
#include "test_support.h"
#include "win_handles.h"

namespace {

TEST(SurveyMutexes, ModelMutexNameAndExistence)
{
    EXPECT_EQ(L"Global\\PX-100_MDL_E9624365-E188-497D-A83E-9FEE5F248714", survey::QuestModelMutexName(L"PX-100"));
    // The process id keeps test runs that overlap from seeing each other's mutex.
    const std::wstring name = L"Global\\SurveyNamesTest_" + std::to_wstring(GetCurrentProcessId());
    EXPECT_FALSE(survey::NamedMutexExists(name.c_str()));
    win::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
    ASSERT_TRUE(mutex);
    EXPECT_TRUE(survey::NamedMutexExists(name.c_str()));
    // A named mutex lives until its last handle is closed. The check below therefore also fails if
    // NamedMutexExists kept a handle of its own open.
    mutex.reset();
    EXPECT_FALSE(survey::NamedMutexExists(name.c_str()));
}

TEST(CloseMessage, IsTheRegisteredMessageOfItsName)
{
    const UINT message = survey::RegisterCloseMessage();
    // Registered messages lie between 0xC000 and 0xFFFF, and 0 means failure. Registering the same
    // string again gives the same number.
    EXPECT_GE(message, 0xC000u);
    EXPECT_EQ(RegisterWindowMessageW(L"ZORVIKPANEL_CLOSE"), message);
}

TEST(DataFolder, CreatesIntermediateFoldersAndAcceptsAnExistingOne)
{
    testsupport::TempDir dir(L"svdata");
    std::wstring path;
    ASSERT_TRUE(survey::PrepareDataFolderBelow(dir.path(), path));
    EXPECT_EQ(dir.path() + L"\\Brivane\\ZORVIK", path);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(path.c_str()));
    std::wstring again;
    // The folder exists by now and the base ends with a backslash; neither may change the
    // resulting path.
    EXPECT_TRUE(survey::PrepareDataFolderBelow(dir.path() + L"\\", again));
    EXPECT_EQ(path, again);
}

TEST(DataFolder, FailsWhenAFileBlocksTheFolder)
{
    testsupport::TempDir dir(L"svdata");
    ASSERT_TRUE(CreateDirectoryW(dir.file(L"Brivane").c_str(), nullptr));
    // A file takes the name of the last folder, so that folder cannot be created and the output
    // path must stay empty.
    ASSERT_TRUE(testsupport::WriteBytes(dir.file(L"Brivane\\ZORVIK"), "x", 1));
    std::wstring path;
    EXPECT_FALSE(survey::PrepareDataFolderBelow(dir.path(), path));
    EXPECT_TRUE(path.empty());
}

TEST(DataFolder, RealFolderIsBelowCommonAppData)
{
    std::wstring path;
    ASSERT_TRUE(survey::PrepareDataFolder(path));
    EXPECT_NE(std::wstring::npos, path.find(L"\\Brivane\\ZORVIK"));
    const DWORD attributes = GetFileAttributesW(path.c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
