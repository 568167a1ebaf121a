// Loading the unzip library from the source folder and extracting a downloaded item with it.
#include <gtest/gtest.h>

#include "actions_fixture.h"
#include "download_list.h"
#include "unzip_package.h"
#include "zip_writer.h"

using namespace actionstest;

namespace {

// Each test starts with a one-item list whose work folder exists on disk, an item named APP_DL
// without a download, and the library already loaded. Tests give the item a package through
// Package or set localPath themselves, then compare the returned code with what was stored in the
// item and left on disk.
class UnzipPackageTest : public ActionsTest {
protected:
    void SetUp() override
    {
        ActionsTest::SetUp();
        // SRC has to be set before LoadUnzipLibrary, which expands %SRC% into the library path.
        Set(L"SRC", testsupport::ProgramDir());
        work_ = dir_.file(L"DL_FOLDER");
        CreateDirectoryW(work_.c_str(), nullptr);
        list_ = CreateDownloadList(1);
        ASSERT_NE(list_, nullptr);
        list_->workFolder = CreateCountedString(work_.c_str());
        item_ = CreateEmptyDownloadItem();
        list_->items[0] = item_;
        item_->name = CreateCountedString(L"APP_DL");
        // A marker that is neither 0 nor one of the kUnzip codes, so a test can tell a stored
        // result from an untouched one.
        item_->unzipResult = 0x0FFFFFFF;
        // A fatal failure here skips the test body but TearDown still runs, which FreeUnzipLibrary
        // tolerates because it checks the module for null.
        ASSERT_EQ(LoadUnzipLibrary(library_), 0u);
    }
    void TearDown() override
    {
        FreeUnzipLibrary(library_);
        FreeDownloadList(list_);
        ActionsTest::TearDown();
    }
    // Writes a package into the work folder and makes it the item's download.
    std::wstring Package(const ziptest::ZipWriter& archive)
    {
        const std::wstring path = work_ + L"\\APP_DL.zip";
        archive.Write(path);
        item_->localPath = CreateCountedString(path.c_str());
        return path;
    }
    static std::wstring Text(const CountedString* text) { return text ? text->buffer : L""; }

    std::wstring work_;
    DownloadList* list_ = nullptr;
    DownloadItem* item_ = nullptr;
    UnzipLibrary library_;
};

TEST_F(UnzipPackageTest, LibraryComesFromTheSourceFolder)
{
    EXPECT_NE(library_.unzip, nullptr);
    EXPECT_NE(library_.removeAllFiles, nullptr);
    EXPECT_EQ(std::wstring(library_.path), testsupport::ProgramDir() + L"\\UnZip.dll");

    // The path is expanded on each load, so pointing SRC at a folder without the library makes a
    // second holder fail while library_ stays bound.
    Set(L"SRC", dir_.path());
    UnzipLibrary missing;
    EXPECT_EQ(LoadUnzipLibrary(missing), kUnzipFailed);
    EXPECT_EQ(missing.module, nullptr);
}

TEST_F(UnzipPackageTest, ExtractsIntoNameNameAndFindsTheTopFolder)
{
    const std::wstring zip =
        Package(ziptest::ZipWriter().File("Setup1/setup.txt", "run me").File("Setup1/data/d.bin", "d"));
    EXPECT_EQ(UnzipDownloadedItem(library_, *list_, 0), 0u);
    EXPECT_EQ(item_->unzipResult, 0u);
    // The name appears twice because the base is work folder\name and CreateUnzipFolder adds the
    // name once more.
    const std::wstring target = work_ + L"\\APP_DL\\APP_DL";
    EXPECT_EQ(Text(item_->extractedFolder), target + L"\\Setup1");
    EXPECT_EQ(testsupport::ReadBytes(target + L"\\Setup1\\setup.txt"), "run me");
    EXPECT_FALSE(FileExists(zip)) << "the download is deleted after extraction";
    // The window is set just before the library is called, so this shows that the extraction step
    // was reached.
    EXPECT_EQ(list_->window, GetDesktopWindow());
}

TEST_F(UnzipPackageTest, FlatPackageSucceedsWithoutAFolder)
{
    Package(ziptest::ZipWriter().File("setup.txt", "flat"));
    EXPECT_EQ(UnzipDownloadedItem(library_, *list_, 0), 0u);
    // With no sub-folder FindExtractedFolder fails, but its answer does not count towards the
    // unzip result, so the item reports 0 and keeps a null folder.
    EXPECT_EQ(item_->extractedFolder, nullptr);
    EXPECT_TRUE(FileExists(work_ + L"\\APP_DL\\APP_DL\\setup.txt"));
}

TEST_F(UnzipPackageTest, BrokenPackageFailsAndIsStillDeleted)
{
    const std::wstring zip = work_ + L"\\APP_DL.zip";
    // Plain text gives the same code whether the entry check or the library turns it down, and
    // both ways delete the file.
    WriteText(zip, "not a package");
    item_->localPath = CreateCountedString(zip.c_str());
    EXPECT_EQ(UnzipDownloadedItem(library_, *list_, 0), kUnzipNoPackage);
    EXPECT_EQ(item_->unzipResult, kUnzipNoPackage);
    EXPECT_FALSE(FileExists(zip));
}

TEST_F(UnzipPackageTest, FailuresBeforeExtraction)
{
    EXPECT_EQ(UnzipDownloadedItem(library_, *list_, 0), kUnzipNoPackage) << "no local path";
    item_->localPath = CreateCountedString((work_ + L"\\gone.zip").c_str());
    EXPECT_EQ(UnzipDownloadedItem(library_, *list_, 0), kUnzipNoPackage) << "no file at the local path";
    EXPECT_EQ(UnzipDownloadedItem(library_, *list_, 5), kUnzipFailed) << "index outside the list";

    UnzipLibrary unbound;
    Package(ziptest::ZipWriter().File("a", "b"));
    // The missing entry point is tested before the list or the package is looked at, so a good
    // package changes nothing.
    EXPECT_EQ(UnzipDownloadedItem(unbound, *list_, 0), kUnzipFailed);
    EXPECT_EQ(item_->unzipResult, 0x0FFFFFFFu) << "failures before the folder is made are not stored";

    FreeCountedString(item_->name);
    // A 260-character name already makes work folder\name too long, and that length is tested
    // before the package is looked for.
    item_->name = CreateCountedString(std::wstring(260, L'n').c_str());
    EXPECT_EQ(UnzipDownloadedItem(library_, *list_, 0), kUnzipPathTooLong);
}

TEST_F(UnzipPackageTest, CreateUnzipFolderCodes)
{
    std::wstring target;
    EXPECT_EQ(CreateUnzipFolder(work_ + L"\\base", *item_, target), 0u);
    EXPECT_EQ(target, work_ + L"\\base\\APP_DL");
    EXPECT_TRUE(FolderExists(target));

    // A plain file takes the place of the base folder, so the directory cannot be created there.
    WriteText(work_ + L"\\file", "x");
    EXPECT_EQ(CreateUnzipFolder(work_ + L"\\file", *item_, target), kUnzipBaseFolderFailed);

    // The base comes to 251 characters whatever the length of work_; a separator and the
    // ten-character name bring the target to 262, past the 260 of MAX_PATH.
    const std::wstring longBase = work_ + L"\\" + std::wstring(250 - work_.size(), L'b');
    FreeCountedString(item_->name);
    item_->name = CreateCountedString(L"0123456789");
    EXPECT_EQ(CreateUnzipFolder(longBase, *item_, target), kUnzipPathTooLong);
}

TEST_F(UnzipPackageTest, RestoreDownloadListRebuildsItemsFromVariables)
{
    Set(L"DL_LIST.LISTNUM", L"2");
    Set(L"DL_LIST.WORKPATH", work_);
    Set(L"DL_LIST.PLIST0.APID", L"FIRST_DL");
    Set(L"DL_LIST.PLIST0.DLPATH", work_ + L"\\FIRST_DL.zip");
    Set(L"DL_LIST.PLIST1.APID", L"SECOND_DL");
    Set(L"DL_LIST.PLIST1.URL", L"http://example.invalid/second.zip");
    Set(L"WORK_DLAPPFOLDER", work_);
    DownloadList* list = RestoreDownloadList(engine_);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(GetCurrentDownloadList(engine_), list);
    ASSERT_EQ(list->count, 2u);
    EXPECT_EQ(Text(list->workFolder), work_);
    EXPECT_EQ(Text(list->items[0]->name), L"FIRST_DL");
    EXPECT_EQ(Text(list->items[0]->localPath), work_ + L"\\FIRST_DL.zip");
    // A variable that was never set leaves a null pointer in the item, not an empty string.
    EXPECT_EQ(list->items[0]->url, nullptr);
    EXPECT_EQ(Text(list->items[1]->url), L"http://example.invalid/second.zip");
    EXPECT_EQ(list->items[1]->localPath, nullptr);
    EXPECT_EQ(list->items[1]->result, 0u);
    // The test never sets this variable, so the value comes from the rebuild.
    EXPECT_EQ(Var(L"DL_LIST.PLIST_NUM"), L"1");
    EXPECT_EQ(engine_.appDownloadFolder, work_);
    // The rebuilt list is the engine's current one, so it is taken out through the engine, while
    // TearDown frees only list_.
    ReplaceCurrentDownloadList(engine_, nullptr);
}

}  // namespace
