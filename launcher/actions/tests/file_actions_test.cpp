// MKDIR, RMDIR, FILECOPY, WRITEPPSTRING and DELETE_FOLDER through the dispatcher, and the folder
// helpers that the download code shares.
#include <gtest/gtest.h>

#include "actions_fixture.h"
#include "file_actions.h"

using namespace actionstest;

namespace {

class FileActionsTest : public ActionsTest {};

TEST_F(FileActionsTest, MkdirCreatesEveryMissingFolderAndReportsInItsVariable)
{
    Run(L"[MAIN]\nMKDIR=%DIR%\\a\\b\\c\n");
    EXPECT_EQ(Var(L"MKDIR"), L"0");
    EXPECT_TRUE(FolderExists(dir_.file(L"a\\b\\c")));
    // The same line again, now with all three folders present: the result has to stay 0, so
    // scripts can repeat MKDIR.
    Run(L"[MAIN]\nMKDIR=%DIR%\\a\\b\\c\n");
    EXPECT_EQ(Var(L"MKDIR"), L"0") << "an existing folder counts as made";
}

TEST_F(FileActionsTest, MkdirFailures)
{
    // A file stands where a parent folder would be needed, so the folder below it cannot be made.
    WriteText(dir_.file(L"plain"), "x");
    Run(L"[MAIN]\nMKDIR=%DIR%\\plain\\sub\n");
    EXPECT_EQ(Var(L"MKDIR"), L"1") << "parent is a file";

    // A path over 259 characters is refused whole: no part of it is created.
    Set(L"LONG", dir_.file(L"first\\") + std::wstring(300 - dir_.path().size(), L'x'));
    // The filler is 300 minus the length of the temp path, so the whole path is longer than 300
    // characters wherever the temp folder lies. The short parent "first" would fit by itself, and
    // its absence shows that the length is checked before anything is created.
    Run(L"[MAIN]\nMKDIR=%LONG%\n");
    EXPECT_EQ(Var(L"MKDIR"), L"1");
    EXPECT_FALSE(FolderExists(dir_.file(L"first")));
}

TEST_F(FileActionsTest, RmdirRemovesOnlyEmptyFolders)
{
    CreateDirectoryW(dir_.file(L"empty").c_str(), nullptr);
    CreateDirectoryW(dir_.file(L"full").c_str(), nullptr);
    WriteText(dir_.file(L"full\\f.txt"), "x");
    struct Case {
        const wchar_t* folder;
        const wchar_t* result;
        bool remains;
    } cases[] = {{L"empty", L"0", false}, {L"full", L"1", true}, {L"missing", L"1", false}};
    // Result and remaining folder are checked separately: "full" and "missing" both report 1, but
    // only "full" is still there afterwards.
    for (const Case& c : cases) {
        Run(L"[MAIN]\nRMDIR=%DIR%\\" + std::wstring(c.folder) + L"\n");
        EXPECT_EQ(Var(L"RMDIR"), c.result) << c.folder;
        EXPECT_EQ(FolderExists(dir_.file(c.folder)), c.remains) << c.folder;
    }
}

TEST_F(FileActionsTest, DeleteFolderRemovesATreeWithReadOnlyFilesAndTheFolderItself)
{
    CreateDirectoryW(dir_.file(L"tree").c_str(), nullptr);
    CreateDirectoryW(dir_.file(L"tree\\sub").c_str(), nullptr);
    CreateDirectoryW(dir_.file(L"tree\\sub\\deeper").c_str(), nullptr);
    WriteText(dir_.file(L"tree\\a.txt"), "a");
    WriteText(dir_.file(L"tree\\sub\\deeper\\ro.txt"), "b");
    // Windows refuses to delete a read-only file, so the walk has to clear the attribute first.
    // One such file lies at the top and one two levels down, which shows that it does so at every
    // depth it enters.
    SetFileAttributesW(dir_.file(L"tree\\sub\\deeper\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesW(dir_.file(L"tree\\a.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    Run(L"[MAIN]\nDELETE_FOLDER=%DIR%\\tree\n");
    EXPECT_FALSE(FolderExists(dir_.file(L"tree")));
    // The parent of the deleted tree has to survive: the deletion ends at the named folder.
    EXPECT_TRUE(FolderExists(dir_.path()));
}

// A folder a variable should have named but did not: relative to the current folder, still
// holding an unexpanded variable, or stepping out with "..". Each has a victim that must survive.
TEST_F(FileActionsTest, DeleteFolderRefusesRelativeUnexpandedAndSteppingOutPaths)
{
    CreateDirectoryW(dir_.file(L"victim").c_str(), nullptr);
    WriteText(dir_.file(L"victim\\keep.txt"), "k");
    // A folder really named %NOPE% exists, so a deletion that took the unexpanded text literally
    // would find it and lose the file inside.
    CreateDirectoryW(dir_.file(L"%NOPE%").c_str(), nullptr);
    WriteText(dir_.file(L"%NOPE%\\keep.txt"), "k");
    // Needed for the third case: with "sub" present, the path through ".." resolves to the victim,
    // and only a refusal keeps it.
    CreateDirectoryW(dir_.file(L"sub").c_str(), nullptr);
    struct Case {
        const wchar_t* line;
        const wchar_t* victim;
    } const cases[] = {
        {L"DELETE_FOLDER=victim", L"victim\\keep.txt"},
        {L"DELETE_FOLDER=%DIR%\\%NOPE%", L"%NOPE%\\keep.txt"},
        {L"DELETE_FOLDER=%DIR%\\sub\\..\\victim", L"victim\\keep.txt"},
    };
    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    // The relative name "victim" has to resolve to the real folder; from any other current folder
    // the first case would pass without a refusal.
    ASSERT_TRUE(SetCurrentDirectoryW(dir_.path().c_str()));
    for (const Case& c : cases) {
        Run(std::wstring(L"[MAIN]\n") + c.line + L"\n");
        EXPECT_TRUE(FileExists(dir_.file(c.victim))) << testing::PrintToString(std::wstring(c.line));
    }
    // Restored because the current folder belongs to the whole process, and Windows does not
    // remove a folder that is a process's current one.
    SetCurrentDirectoryW(before);
}

// A link inside the folder is not followed: what it points to stays whole.
TEST_F(FileActionsTest, DeleteFolderNeverWalksThroughALink)
{
    testsupport::TempDir outside(L"kvoutside");
    WriteText(outside.file(L"keep.txt"), "k");
    CreateDirectoryW(dir_.file(L"tree").c_str(), nullptr);
    WriteText(dir_.file(L"tree\\own.txt"), "o");
    ASSERT_TRUE(testsupport::MakeHostSymlink(outside.path(), dir_.file(L"tree\\link")));
    // Makes sure that the link is seen as a reparse point. If it looked like a plain folder, the
    // test would not be exercising the rule about links.
    ASSERT_TRUE(GetFileAttributesW(dir_.file(L"tree\\link").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT);
    Run(L"[MAIN]\nDELETE_FOLDER=%DIR%\\tree\n");
    EXPECT_TRUE(FileExists(outside.file(L"keep.txt"))) << "the link's target is not the folder's";
    // The folder's own file is gone, so the target survived a deletion that did run, not one that
    // was refused as a whole.
    EXPECT_FALSE(FileExists(dir_.file(L"tree\\own.txt")));
    // A folder that is itself a link is not emptied either.
    ASSERT_TRUE(testsupport::MakeHostSymlink(outside.path(), dir_.file(L"whole")));
    Run(L"[MAIN]\nDELETE_FOLDER=%DIR%\\whole\n");
    EXPECT_TRUE(FileExists(outside.file(L"keep.txt")));
    // Calls the helper directly, without the script line's own checks before it, to show that the
    // refusal of a link lies in the walk itself.
    EXPECT_NE(DeleteFolderTree(dir_.file(L"whole"), 0), 0u) << "its contents are refused at depth 0";
    EXPECT_TRUE(FileExists(outside.file(L"keep.txt")));
    // Wine cannot remove a host link itself (on Windows the delete removes it): the host does.
    testsupport::RemoveHostSymlink(dir_.file(L"whole"));
    testsupport::RemoveHostSymlink(dir_.file(L"tree\\link"));
}

namespace {
// Global because the sleep hook is a lambda without captures and has no other way to reach the
// open handle.
HANDLE g_inUse = INVALID_HANDLE_VALUE;
}  // namespace

// A file in use is tried again: one that is let go during the pauses goes; one that stays in use
// ends the attempts after a bounded number.
TEST_F(FileActionsTest, DeleteFolderRetriesAFileInUseABoundedNumberOfTimes)
{
    CreateDirectoryW(dir_.file(L"brief").c_str(), nullptr);
    WriteText(dir_.file(L"brief\\held"), "h");
    // Share mode 0 lets nobody else open or delete the file while the handle is open, so each
    // attempt meets a sharing violation.
    g_inUse = CreateFileW(dir_.file(L"brief\\held").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, g_inUse);
    // Replaces the pause between attempts: the first call closes the handle, so the next attempt
    // succeeds. Later calls find the handle already invalid and do nothing, which avoids closing
    // it twice.
    machine_->sleep = [](DWORD) {
        if (g_inUse != INVALID_HANDLE_VALUE)
            CloseHandle(g_inUse);
        g_inUse = INVALID_HANDLE_VALUE;
    };
    Run(L"[MAIN]\nDELETE_FOLDER=%DIR%\\brief\n");
    EXPECT_FALSE(FolderExists(dir_.file(L"brief"))) << "let go during the first pause";

    machine_->sleep = [](DWORD) {};
    CreateDirectoryW(dir_.file(L"stuck").c_str(), nullptr);
    WriteText(dir_.file(L"stuck\\held"), "h");
    HANDLE held = CreateFileW(dir_.file(L"stuck\\held").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, held);
    int pauses = 0;
    static int* counter = nullptr;
    // The hook cannot capture the local counter, so it reaches it through this static pointer. The
    // pointer has to be set before the hook is used.
    counter = &pauses;
    machine_->sleep = [](DWORD) { ++*counter; };
    EXPECT_EQ(DeleteFolderTree(dir_.file(L"stuck"), 1), kFileActionFailed);
    // Pauses lie between attempts and none follows the last, so four pauses mean five attempts.
    EXPECT_EQ(4, pauses) << "five attempts";
    EXPECT_TRUE(FileExists(dir_.file(L"stuck\\held")));
    // Closed after the checks, as the file cannot be deleted with the temp folder while this
    // handle is open.
    CloseHandle(held);
}

// The end of the run deletes the download work folders through DELETE_FOLDER's routine, so the
// same refusals hold there.
TEST_F(FileActionsTest, WorkFoldersAtTheEndOfTheRunTakeTheSafeForm)
{
    CreateDirectoryW(dir_.file(L"victim").c_str(), nullptr);
    WriteText(dir_.file(L"victim\\keep.txt"), "k");
    CreateDirectoryW(dir_.file(L"work").c_str(), nullptr);
    WriteText(dir_.file(L"work\\dl.zip"), "z");
    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    // The relative work folder set below has to resolve to the real victim, or its survival would
    // prove nothing.
    ASSERT_TRUE(SetCurrentDirectoryW(dir_.path().c_str()));
    {
        // Declared before the engine and therefore destroyed after it, so the deletion callback
        // still exists while the engine shuts down.
        enginetest::TestEngineHost host;
        host.deleteFolder = [](const std::wstring& folder) { DoDeleteFolder(folder); };
        CScriptEngine engine;
        enginetest::RecorderWindow window;
        testsupport::WriteUtf16Ini(dir_.file(L"k.ini"), L"[KELVOR]\nSCRIPT=NONE\n");
        engine.NotifyInterfaceIdle();
        ASSERT_TRUE(engine.Start(dir_.file(L"k.ini"), window.hwnd(), nullptr, L""));
        ASSERT_TRUE(window.WaitFor(0x46A, 5000));
        engine.Stop();
        // One folder for each case: a relative name and an unexpanded variable, both to be
        // refused, and a full path that has to go. They are set after Stop, and the results are
        // checked once the block has ended and the engine is destroyed.
        engine.appDownloadFolder = L"victim";
        engine.xmlDownloadFolder = L"%APPDOWNLOADDIR%";
        engine.appXmlDownloadFolder = dir_.file(L"work");
    }
    SetCurrentDirectoryW(before);
    EXPECT_TRUE(FileExists(dir_.file(L"victim\\keep.txt")));
    EXPECT_FALSE(FolderExists(dir_.file(L"work")));
}

TEST_F(FileActionsTest, DeleteFolderTreeAtDepthZeroKeepsTheFolder)
{
    const std::wstring tree = dir_.file(L"keep");
    CreateDirectoryW(tree.c_str(), nullptr);
    CreateDirectoryW((tree + L"\\sub").c_str(), nullptr);
    WriteText(tree + L"\\sub\\f", "f");
    WriteText(tree + L"\\g", "g");
    // Depth 0 empties the folder but keeps it, and returns 0 for success; the calls with depth 1
    // treat the folder itself as part of what is to be deleted.
    EXPECT_EQ(DeleteFolderTree(tree, 0), 0u);
    EXPECT_TRUE(FolderExists(tree));
    EXPECT_FALSE(FolderExists(tree + L"\\sub"));
    EXPECT_FALSE(FileExists(tree + L"\\g"));

    // A missing folder is reported as a failure, not as already deleted. A script that sees the
    // code cannot tell it from a refused deletion.
    EXPECT_EQ(DeleteFolderTree(dir_.file(L"missing"), 1), kFileActionFailed);
    WriteText(dir_.file(L"file"), "x");
    EXPECT_EQ(DeleteFolderTree(dir_.file(L"file"), 1), kFileActionFailed) << "a file is not a folder";
    EXPECT_TRUE(FileExists(dir_.file(L"file")));
}

TEST_F(FileActionsTest, DeleteFolderTreeGoesOnPastAnEntryThatCannotBeDeleted)
{
    const std::wstring tree = dir_.file(L"busy");
    CreateDirectoryW(tree.c_str(), nullptr);
    WriteText(tree + L"\\held", "h");
    WriteText(tree + L"\\free", "f");
    // Keeps one of the two files undeletable. The other has to go whichever of them the walk meets
    // first.
    HANDLE held = CreateFileW((tree + L"\\held").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    EXPECT_EQ(DeleteFolderTree(tree, 1), kFileActionFailed);
    EXPECT_FALSE(FileExists(tree + L"\\free")) << "the walk continues after a failure";
    CloseHandle(held);
}

TEST_F(FileActionsTest, CreateDirectoryRetryResults)
{
    // Created and already present are separate results, so a caller can tell whether the folder is
    // its own.
    EXPECT_EQ(CreateDirectoryRetry(dir_.file(L"new")), kFolderCreated);
    EXPECT_EQ(CreateDirectoryRetry(dir_.file(L"new")), kFolderExists);
    WriteText(dir_.file(L"file"), "x");
    EXPECT_EQ(CreateDirectoryRetry(dir_.file(L"file")), kFileActionFailed) << "a file of that name is no folder";
    EXPECT_EQ(CreateDirectoryRetry(dir_.file(L"no\\parent")), kFileActionFailed);
    // Neither a name taken by a file nor a missing parent can be cured by waiting, so both have to
    // fail without a pause.
    EXPECT_TRUE(Sleeps().empty()) << "only access denied is retried";
}

TEST_F(FileActionsTest, FileCopyCopiesAndClearsReadOnly)
{
    WriteText(dir_.file(L"src.txt"), "payload");
    SetFileAttributesW(dir_.file(L"src.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    // Set to a text that FILECOPY does not produce, so the 0 below must have been written by this
    // run.
    Set(L"LPARAM", L"x");
    Run(L"[MAIN]\nFILECOPY=COPY\n[COPY]\nSOURCE=%DIR%\\src.txt\nDESTINATION=%DIR%\\dst.txt\nCAPTION=Copying\n");
    EXPECT_EQ(Var(L"LPARAM"), L"0");
    EXPECT_EQ(testsupport::ReadBytes(dir_.file(L"dst.txt")), "payload");
    const DWORD attributes = GetFileAttributesW(dir_.file(L"dst.txt").c_str());
    // A plain copy would carry the read-only attribute over from the source. It has to be cleared,
    // or a later overwrite or deletion of the copy would fail.
    EXPECT_EQ(attributes & FILE_ATTRIBUTE_READONLY, 0u);
    // Makes the source writable again, so it can be deleted along with the temp folder.
    SetFileAttributesW(dir_.file(L"src.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(FileActionsTest, FileCopyWithoutSourceCopiesNothingAndReportsZero)
{
    Set(L"LPARAM", L"x");
    Run(L"[MAIN]\nFILECOPY=COPY\n[COPY]\nDESTINATION=%DIR%\\dst.txt\n");
    // Having nothing to copy counts as success: the result is 0 and the destination is not
    // created.
    EXPECT_EQ(Var(L"LPARAM"), L"0");
    EXPECT_FALSE(FileExists(dir_.file(L"dst.txt")));
}

TEST_F(FileActionsTest, FileCopyFailureReportsTheShellCodeAndLogs)
{
    enginetest::LogCapture log;
    // A SOURCE whose file is missing stays as written under the region rule: a plain path here.
    Run(L"[MAIN]\nFILECOPY=COPY\n[COPY]\nSOURCE=" + dir_.file(L"missing.txt") + L"\nDESTINATION=%DIR%\\dst.txt\n");
    EXPECT_NE(Var(L"LPARAM"), L"0");
    EXPECT_FALSE(Var(L"LPARAM").empty());
    // The logged code is compared with the variable instead of a fixed number, so the test demands
    // that both show the same failure without tying itself to one shell code.
    EXPECT_TRUE(log.Contains(L"FileCopy Error(" + Var(L"LPARAM") + L") From " + dir_.file(L"missing.txt")));
    EXPECT_FALSE(FileExists(dir_.file(L"dst.txt")));
}

TEST_F(FileActionsTest, WritePPStringWritesExpandedValuesAndEmptyTexts)
{
    Set(L"VAL", L"expanded");
    Set(L"SEC", L"Options");
    // W1 and W2 write to the same file and section. W2 has no VALUE line, and both keys have to be
    // there afterwards.
    Run(L"[MAIN]\nWRITEPPSTRING=W1\nWRITEPPSTRING=W2\n"
        L"[W1]\nSOURCE=%DIR%\\out.ini\nSECTION=%SEC%\nKEY=Name\nVALUE=%VAL%\n"
        L"[W2]\nSOURCE=%DIR%\\out.ini\nSECTION=%SEC%\nKEY=Empty\n");
    wchar_t text[64] = {};
    GetPrivateProfileStringW(L"Options", L"Name", L"?", text, 64, dir_.file(L"out.ini").c_str());
    EXPECT_STREQ(text, L"expanded");
    // The default "?" comes back when the key is absent, so an empty result proves that the key
    // exists with an empty value. Passing a null value to the profile function would have removed
    // the key.
    GetPrivateProfileStringW(L"Options", L"Empty", L"?", text, 64, dir_.file(L"out.ini").c_str());
    EXPECT_STREQ(text, L"") << "an empty VALUE writes an empty value rather than deleting the key";
}

TEST_F(FileActionsTest, MkdirWithoutValueIsRefusedByTheDispatcher)
{
    enginetest::LogCapture log;
    Set(L"MKDIR", L"unchanged");
    // MKDIR stands here without an equals sign. The dispatcher logs it and does not call the
    // action, so its variable keeps the old text. RMDIR on a missing folder then gives 1, which
    // shows that the next line ran.
    Run(L"[MAIN]\nMKDIR\nRMDIR=%DIR%\\none\n");
    EXPECT_TRUE(log.Contains(L"MKDIR has no parameter."));
    EXPECT_EQ(Var(L"MKDIR"), L"unchanged");
    EXPECT_EQ(Var(L"RMDIR"), L"1") << "the section goes on";
}

}  // namespace
