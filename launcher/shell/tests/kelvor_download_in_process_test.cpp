// Downloads through the launcher running inside the test process: the stall time-out with the
// machine table's waits shortened, the item list's list view read and clicked, and the demo
// medium's applications fetched from the web.
#include <gtest/gtest.h>

#include "kelvor_download_fixture.h"

using namespace dltest;

namespace {

// The package addresses carry the stall query, so the job ends through the three-second limit from
// SetUp. The run must report a failed, cancelled and unconnected download, and EXITCODE must keep
// its preset none because no program was started.
TEST_F(KelvorDownloadInProcess, AStalledServerEndsInTheTimeOut)
{
    OfferAll("?stall=300000");
    RecordingMedium medium;
    WriteMedium(medium, kDownloadProcedures, {L"DL_FAILED", L"NO_WEBCONECTED", L"DL_CANCEL_EVENT", L"EXITCODE"});
    const DWORD start = GetTickCount();
    shelltest::LauncherRun run(medium.path());
    ASSERT_TRUE(run.WaitForExit(90000));
    // Unsigned subtraction stays right even if the tick count wraps during the run. The bound is
    // tighter than the 90 s wait above, so a launcher that ends late still fails the test.
    EXPECT_LT(GetTickCount() - start, 60000u);
    EXPECT_EQ(L"1", medium.Value(L"DL_FAILED"));
    EXPECT_EQ(L"1", medium.Value(L"NO_WEBCONECTED"));
    EXPECT_EQ(L"1", medium.Value(L"DL_CANCEL_EVENT"));
    EXPECT_EQ(L"none", medium.Value(L"EXITCODE"));
}

void ClickRow(HWND list, int row)
{
    // LVM_GETITEMRECT reads the wanted kind of rectangle from the left member before it overwrites
    // the structure, so LVIR_BOUNDS has to be put there first.
    RECT bounds{LVIR_BOUNDS};
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds));
    // The point lies 40 pixels in from the row's left edge and halfway down it: a row from 20 to
    // 40 is clicked at height 30.
    const LPARAM at = MAKELPARAM(bounds.left + 40, (bounds.top + bounds.bottom) / 2);
    // Both messages are posted, because a list view may run a message loop of its own on button
    // down until it sees the button go up. A sent button down could then hold up this function
    // before the button up was queued.
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(list, WM_LBUTTONUP, 0, at);
    SendMessageW(list, WM_NULL, 0, 0);
}

// Reads one cell through a pointer into this process, which works only because the launcher runs
// here too: the system does not carry list view structures across processes. Text longer than 254
// characters is cut, and a cell without text gives an empty string.
std::wstring RowText(HWND list, int row, int column = 0)
{
    wchar_t text[256] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 255;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

// Uses the medium alone (ONLINEFLAG is 0) and starts with every item unselected. Each selection
// event runs ITEMINFO and then writes INSTALLITEM, a bar and ALLSELECTFLAG into a registry value,
// which is how the test sees the result of a click.
TEST_F(KelvorDownloadInProcess, ItemsAreSelectedInTheListViewOfTheItemList)
{
    RecordingMedium medium;
    shelltest::WriteSkins(medium.path());
    const std::wstring procedures =
        L"[MAIN]\nITEMS_PROC=\n[ITEMS_PROC]\nINITIALIZE=INIT\nSCREEN=%SRC%\\items.ini\nLISTSELECT_EVENT=ON_SELECT\n"
        L"[INIT]\nLET=CHOICE\nINITITEM=1\n[CHOICE]\n%InstallFlow%=Choice\n%ONLINEFLAG%=0\n"
        L"[ON_SELECT]\nITEMINFO=1\nLET=RECORD_SELECTION\n"
        L"[RECORD_SELECTION]\n@SOFTWARE\\KelvorShellTests;Selected@=%INSTALLITEM%|%ALLSELECTFLAG%\n";
    WriteMedium(medium, procedures, {},
                L"[ScanUtility]\nSELECT=0\n[PhotoPrint]\nSELECT=0\n[LabelEditor]\nSELECT=0\n");
    medium.WriteFile(L"items.ini", L"[SCREEN]\nCAPTION=Items\nBACKGROUND=BACK\nPAIN=PANE\n[BACK]\nFILE=%BITMAP%\\BG.BMP\n"
                                   L"FILLTYPE=STRETCH\n[PANE]\nAREA=0,0,789,499\nCONTROL=ITEMS\n[ITEMS]\n"
                                   L"CLASS=KELVOR_LISTVIEW\nAREA=10,10,409,309\nFONTFACE=Arial\nTEXT=%ITEMLIST_APPL%\n");
    // The registry outlives the process, so a value left by an earlier run could be taken for the
    // answer to the first click.
    shelltest::DeleteTestValue(L"Selected");
    shelltest::LauncherRun run(medium.path());
    HWND window = run.WaitForVisibleWindow(20000);
    ASSERT_NE(nullptr, window);
    HWND list = nullptr;
    // The window can be visible before its controls exist, so the wrapper and the list view inside
    // it are looked up again on each poll.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            HWND wrapper = shelltest::ControlWindow(window, L"ITEMS");
            list = wrapper ? GetWindow(wrapper, GW_CHILD) : nullptr;
            return list != nullptr;
        },
        10000));
    ASSERT_EQ(3, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
    // Scan Utility comes first although its section is the last in the INI: rows follow the
    // launcher's order, not that of the file. The row numbers clicked below depend on this.
    EXPECT_EQ(L"Scan Utility", RowText(list, 0));
    EXPECT_EQ(L"Photo Print", RowText(list, 1));
    ClickRow(list, 1);
    EXPECT_EQ(L"PhotoPrint|0", shelltest::WaitForTestValue(L"Selected", 5000));
    // Without the deletion the next wait could return at once with the previous click's value.
    shelltest::DeleteTestValue(L"Selected");
    ClickRow(list, 2);
    EXPECT_EQ(L"PhotoPrint,LabelEditor|0", shelltest::WaitForTestValue(L"Selected", 5000));
    shelltest::DeleteTestValue(L"Selected");
    ClickRow(list, 0);
    // The names come in list order, not in the order of the clicks: ScanUtility was clicked last
    // and stands first. The flag turns to 1 only now that all three rows are selected.
    EXPECT_EQ(L"ScanUtility,PhotoPrint,LabelEditor|1", shelltest::WaitForTestValue(L"Selected", 5000));
    shelltest::DeleteTestValue(L"Selected");
}


}  // namespace

namespace {

// Milliseconds allowed for an ordinary step of the demo; the transfer and the set-up programs get
// longer limits of their own.
constexpr DWORD kDemoWait = 20000;

using shelltest::Caption;

bool ClickThrough(HWND main, const wchar_t* button)
{
    return shelltest::ClickThrough(main, button, kDemoWait);
}

// Copies a folder with its subfolders by calling itself for each directory. The result of creating
// the target is not checked, so an existing folder is accepted and its files are overwritten. A
// source that cannot be listed gives false, with the target folder already created.
bool CopyTree(const std::wstring& from, const std::wstring& to)
{
    CreateDirectoryW(to.c_str(), nullptr);
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((from + L"\\*").c_str(), &entry);
    if (find == INVALID_HANDLE_VALUE)
        return false;
    bool copied = true;
    do {
        const std::wstring name = entry.cFileName;
        // Following these two entries would recurse into the same folder or its parent without
        // end.
        if (name == L"." || name == L"..")
            continue;
        // The copy stands to the left of && so that it still runs after an earlier failure: one
        // bad file makes the result false, but the rest is copied.
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
            copied = CopyTree(from + L"\\" + name, to + L"\\" + name) && copied;
        else
            copied = CopyFileW((from + L"\\" + name).c_str(), (to + L"\\" + name).c_str(), FALSE) && copied;
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return copied;
}

// The download window of this process: a top-level window with the Cancel button and the bar.
HWND FindDownloadWindow()
{
    HWND found = nullptr;
    testsupport::WaitUntil(
        [&] {
            // With a null parent this walks the top-level windows, each call continuing after the
            // window passed in. The walk starts afresh on each poll, and the function returns null
            // if nothing matches within kDemoWait.
            for (HWND w = FindWindowExW(nullptr, nullptr, nullptr, nullptr); w; w = FindWindowExW(nullptr, w, nullptr, nullptr)) {
                DWORD process = 0;
                GetWindowThreadProcessId(w, &process);
                // The control ids could also occur in a window of another process, so the process
                // id is compared first.
                if (process == GetCurrentProcessId() && IsWindowVisible(w) && GetDlgItem(w, IDC_DOWNLOAD_CANCEL) &&
                    GetDlgItem(w, IDC_DOWNLOAD_BAR)) {
                    found = w;
                    return true;
                }
            }
            return false;
        },
        kDemoWait);
    return found;
}

// Builds the demo medium in a temporary folder, walks its pages by their buttons and follows a
// download to the final state text. The caption checks between the clicks show at which page a
// changed demo script goes astray.
TEST_F(KelvorDownloadInProcess, TheDemoMediumDownloadsItsTwoApplicationsFromTheWeb)
{
    testsupport::TempDir dir(L"kvdemo");
    const std::wstring medium = dir.file(L"medium");
    ASSERT_TRUE(CopyTree(testsupport::JoinPath(testsupport::ProgramDir(), L"demo_medium"), medium));
    std::wstring base = web_->Http(L"");
    // The address of the web root ends in a slash, and the script is given it without one.
    base.pop_back();
    ASSERT_TRUE(testsupport::RunSourceScript(
        L"demo/make_web_demo.py",
        {testsupport::UnixPath(medium), testsupport::UnixPath(web_->root()), base,
         testsupport::UnixPath(fixtures_.signedProgram), fixtures_.publisherThumbprint},
        medium + L"\\web\\demo.ini", 60000));
    for (const wchar_t* library : {L"Velfetch.DLL", L"UnZip.dll"})
        ASSERT_TRUE(CopyFileW(testsupport::JoinPath(testsupport::ProgramDir(), library).c_str(),
                              (medium + L"\\" + library).c_str(), FALSE));

    // Checked before the launcher starts, so that an incomplete medium is reported here and not as
    // a window that never appears.
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((medium + L"\\Kelvor4.ini").c_str()));
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((medium + L"\\CDC\\medium.xml").c_str()));
    shelltest::LauncherRun run(medium);
    HWND main = run.WaitForVisibleWindow(kDemoWait);
    ASSERT_NE(nullptr, main);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return Caption(main) == L"Brivane Printer Setup - Language"; }, kDemoWait));
    ASSERT_TRUE(ClickThrough(main, L"NEXT_BTN"));
    ASSERT_TRUE(ClickThrough(main, L"NEXT_BTN"));
    HWND accept = nullptr;
    ASSERT_TRUE(testsupport::WaitUntil([&] { return (accept = shelltest::ControlWindow(main, L"ACCEPT")) != nullptr; },
                                       kDemoWait));
    Sleep(300);
    shelltest::Click(accept, 5, 5);
    ASSERT_TRUE(ClickThrough(main, L"NEXT_BTN"));  // licence
    ASSERT_TRUE(ClickThrough(main, L"NEXT_BTN"));  // options
    ASSERT_EQ(L"Brivane Printer Setup - Software", Caption(main));
    ASSERT_TRUE(ClickThrough(main, L"WEB_BTN"));
    ASSERT_EQ(L"Brivane Printer Setup - Software from the web", Caption(main));
    HWND list = nullptr;
    // GetWindow gives null for a null handle, so a page whose control does not exist yet is simply
    // polled again.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return (list = GetWindow(shelltest::ControlWindow(main, L"ITEMS"), GW_CHILD)) != nullptr; }, kDemoWait));
    EXPECT_EQ(3, SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));  // the manual of the medium, two from the web
    EXPECT_EQ(L"User manual", RowText(list, 0));
    EXPECT_EQ(L"Photo Print (from the web)", RowText(list, 1));
    // The web items show the size of the package the server holds, in whole megabytes rounded up.
    const struct {
        int row;
        const wchar_t* package;
    } webItems[] = {{1, L"PhotoPrint.zip"}, {2, L"LabelEditor.zip"}};
    for (const auto& item : webItems) {
        const size_t bytes = testsupport::ReadBytes(web_->root() + L"\\packages\\" + item.package).size();
        // An unreadable or empty package would otherwise make the expected text 0 MB.
        ASSERT_GT(bytes, 0u) << item.package;
        // Adding one byte less than a megabyte before the shift rounds up: 1048577 bytes become
        // 2097152, which gives 2 MB, while exactly 1048576 bytes give 1 MB.
        EXPECT_EQ(std::to_wstring((bytes + (1 << 20) - 1) >> 20) + L" MB", RowText(list, item.row, 1)) << item.package;
    }
    Sleep(500);
    testsupport::ScreenCapture::WindowArea(main).SaveBmp(testsupport::JoinPath(testsupport::ProgramDir(), L"demo_web.bmp"));

    HWND download = shelltest::ControlWindow(main, L"DOWNLOAD_BTN");
    ASSERT_NE(nullptr, download);
    shelltest::Click(download, 30, 16);
    HWND window = FindDownloadWindow();
    ASSERT_NE(nullptr, window);
    // A bar above zero shows that data is arriving, so the picture taken next has progress in it.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] { return SendMessageW(GetDlgItem(window, IDC_DOWNLOAD_BAR), PBM_GETPOS, 0, 0) > 0; }, 30000));
    Sleep(500);  // painted
    testsupport::ScreenCapture::WindowArea(window).SaveBmp(
        testsupport::JoinPath(testsupport::ProgramDir(), L"demo_download.bmp"));
    HWND state = nullptr;
    std::wstring outcome;
    // The state control is looked up only while the main window is visible, and again on each
    // poll. The last text stays in outcome for the checks below and their failure messages.
    ASSERT_TRUE(testsupport::WaitUntil(
        [&] {
            state = IsWindowVisible(main) ? shelltest::ControlWindow(main, L"STATE") : nullptr;
            outcome = state ? Caption(state) : std::wstring();
            return outcome.find(L"Setup programs run") != std::wstring::npos;
        },
        90000));
    EXPECT_NE(std::wstring::npos, outcome.find(L"Photo Print: 0 - Label Editor: 0")) << outcome;
    EXPECT_NE(std::wstring::npos, outcome.find(L"Download failed: 0")) << outcome;
    Sleep(500);
    testsupport::ScreenCapture::WindowArea(main).SaveBmp(
        testsupport::JoinPath(testsupport::ProgramDir(), L"demo_web_done.bmp"));
}

}  // namespace
