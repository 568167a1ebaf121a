// The list view on a launcher screen: rows from the items' variables, a toggle by click and by
// Enter writing the item's variable and posting LISTSELECT_EVENT, error boxes for the rows that
// may not change, a row's balloon tooltip under a resting pointer, and a list longer than the
// fourteen rows the control was first made for.
#include <gtest/gtest.h>
#include <windows.h>
#include <commctrl.h>
#include <string>
#include "control_media.h"
#include "launcher_driver.h"
#include "medium_fixture.h"
#include "pixel_probe.h"
#include "shot.h"
#include "test_support.h"

using namespace shelltest;
using namespace controlstest;

namespace {

// Shows one list view on a one-screen medium and compares its rows, icons, error boxes and tooltip
// with the variables that describe the items. Ini sets those variables and records a selection in
// the registry, Screen names the items, and Write puts both on the medium together with these
// message texts. Write has to come before the launcher starts. The launcher runs on a thread of
// the test process, so list view messages can carry pointers to the test's own buffers. Size
// cells, error boxes and their captions take their wording from here: a size of 120 becomes "120
// MB".
const wchar_t kMessages[] = LR"([STRING]
KVM0101=Setup
KVM1307=%s MB
KVM1454=The first item is always installed.
KVM1681=Not available
KVM1682=This item cannot be changed.
)";

// The INITIALIZE section sets %InstallFlow% and the item variables the rows are made from. A
// toggle then writes one line with LPARAM and the SELECT values of FIRST, MORDEX, VESSARI and
// OTHER, in that order: "SELECT 0 1 0 0 1" would mean that FIRST and OTHER are 1.
std::wstring Ini(const std::wstring& flow, const std::wstring& vars)
{
    return OneScreenIni(L"INITIALIZE=INIT\nLISTSELECT_EVENT=ON_SELECT\n",
                        L"[INIT]\nLET=VARS\n[VARS]\n%InstallFlow%=" + flow + L"\n" + vars + LR"(
[ON_SELECT]
LET=REC_SELECT
[REC_SELECT]
@SOFTWARE\KelvorShellTests;Select@=SELECT %LPARAM% %FIRST.SELECT% %MORDEX.SELECT% %VESSARI.SELECT% %OTHER.SELECT%
)");
}

// The items differ on purpose: OTHER has no CANSELECT and so may not change, VESSARI has a reading
// that shows in brackets, and FIRST has a tooltip.
const wchar_t kItemVars[] = LR"(%FIRST.TEXT%=Printer driver
%FIRST.CANSELECT%=1
%FIRST.SELECT%=1
%FIRST.SIZE%=120
%FIRST.TOOLTIP%=The driver of the printer
%MORDEX.TEXT%=Driver package
%MORDEX.CANSELECT%=1
%MORDEX.SELECT%=0
%MORDEX.SIZE%=80
%VESSARI.TEXT%=Reader
%VESSARI.RUBI%=reeda
%VESSARI.CANSELECT%=1
%VESSARI.SELECT%=0
%VESSARI.SIZE%=15
%OTHER.TEXT%=Manual
%OTHER.SELECT%=1
%OTHER.SIZE%=3)";

// items is the comma-separated list of variable prefixes; its order is the order of the rows.
std::wstring Screen(const std::wstring& items)
{
    return OneScreen(L"Items", L"ITEMS",
                     L"[ITEMS]\nCLASS=KELVOR_LISTVIEW\nAREA=10,10,409,409\nFONTFACE=Arial\nTEXT=" + items + L"\n");
}

// The section belongs to a wrapper window and the real list view is its child. Null as long as
// either is missing, so Start can poll with it.
HWND ListOf(HWND window)
{
    HWND wrapper = ControlWindow(window, L"ITEMS");
    return wrapper ? GetWindow(wrapper, GW_CHILD) : nullptr;
}

// The row travels in wParam and the column in iSubItem. Column 0 is the item's text and column 1
// its size.
std::wstring Cell(HWND list, int row, int column)
{
    wchar_t text[256] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 255;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

// The icon is the row's check mark: 1 is checked and 0 unchecked. Only the fields named in mask
// are filled in.
int Image(HWND list, int row)
{
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

// A point on the row's text, in the list view's client coordinates.
POINT RowPoint(HWND list, int row)
{
    // The left field tells the control which rectangle is wanted, and the answer then overwrites
    // it.
    RECT bounds{LVIR_BOUNDS};
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&bounds));
    return POINT{bounds.left + 40, (bounds.top + bounds.bottom) / 2};
}

// The click is posted because a refused row opens a modal error box, and a sent click could hold
// the test until that box was closed.
void ClickRow(HWND list, int row)
{
    POINT point = RowPoint(list, row);
    LPARAM at = MAKELPARAM(point.x, point.y);
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(list, WM_LBUTTONUP, 0, at);
    SendMessageW(list, WM_NULL, 0, 0);
}

// The text of the tooltip window that shows, once one does within the time; empty when none.
std::wstring ShownTooltip(DWORD ms)
{
    std::wstring text;
    testsupport::WaitUntil(
        [&] {
            HWND tips = FindWindowW(TOOLTIPS_CLASSW, nullptr);
            if (!tips || !IsWindowVisible(tips))
                return false;
            wchar_t buffer[256] = {};
            TTTOOLINFOW tool{};
            // The tooltip control goes by cbSize to tell which form of the structure it was given,
            // so it is set before the message.
            tool.cbSize = sizeof(tool);
            tool.lpszText = buffer;
            // Zero means that the tooltip has no current tool; the poll then goes on until the
            // time is up.
            if (!SendMessageW(tips, TTM_GETCURRENTTOOLW, 0, reinterpret_cast<LPARAM>(&tool)))
                return false;
            text = buffer;
            return true;
        },
        ms);
    return text;
}

// The error box of a refused toggle: its text, then closed with OK. Empty when none came.
std::wstring AnswerErrorBox(const wchar_t* caption)
{
    HWND box = nullptr;
    if (!testsupport::WaitUntil([&] { return (box = FindWindowW(L"#32770", caption)) != nullptr; }, 3000))
        return std::wstring();
    wchar_t text[256] = {};
    GetDlgItemTextW(box, 0xFFFF, text, 255);
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    // Waits until the box is gone, so that the next click or focus check does not meet it still
    // open.
    testsupport::WaitUntil([&] { return !IsWindow(box); }, 3000);
    return text;
}

// Write and then Start are called by each test, with the LauncherRun created between them.
class ListViewGui : public ::testing::Test {
protected:
    void Write(const std::wstring& flow, const std::wstring& items, const std::wstring& vars)
    {
        DeleteTestValue(L"Select");
        WriteOneScreenMedium(dir_.path(), Ini(flow, vars), Screen(items));
        std::wstring english = dir_.path() + L"\\res\\message";
        // CreateDirectoryW makes one level at a time, so message has to exist before English. The
        // res folder must already be there from the medium written above.
        CreateDirectoryW(english.c_str(), nullptr);
        english += L"\\English";
        CreateDirectoryW(english.c_str(), nullptr);
        testsupport::WriteUtf16Ini(english + L"\\message.ini", kMessages);
    }
    HWND Start(LauncherRun& run)
    {
        HWND window = run.WaitForVisibleWindow(15000);
        if (!window)
            return nullptr;
        // The window can be visible before the list is built. When the list never comes, the
        // window is still returned and the test's own checks fail.
        testsupport::WaitUntil([&] { return ListOf(window) != nullptr; }, 5000);
        return window;
    }
    testsupport::TempDir dir_{L"kvlist"};
};

TEST_F(ListViewGui, RowsShowTextReadingSizeAndCheck)
{
    Write(L"Choice", L"FIRST,MORDEX,VESSARI,OTHER", kItemVars);
    LauncherRun run(dir_.path());
    HWND window = Start(run);
    ASSERT_NE(window, nullptr);
    HWND list = ListOf(window);
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 4);
    EXPECT_EQ(Cell(list, 0, 0), L"Printer driver");
    EXPECT_EQ(Cell(list, 0, 1), L"120 MB");
    EXPECT_EQ(Cell(list, 2, 0), L"Reader (reeda)");
    EXPECT_EQ(Image(list, 0), 1);
    EXPECT_EQ(Image(list, 1), 0);
    EXPECT_EQ(Image(list, 3), 0) << "OTHER.SELECT is 1 but the row may not change";
    RECT last{LVIR_BOUNDS};
    SendMessageW(list, LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&last));
    RECT client{};
    GetClientRect(list, &client);
    // Allows three pixels below the last row: if that row ends at 76, the client area may end at
    // 79 at most.
    EXPECT_LE(client.bottom, last.bottom + 3) << "the list view is sized to its rows";
    HWND focused = FocusedWindow(run.threadId());
    EXPECT_TRUE(focused == list || focused == GetParent(list)) << "the list view holds the focus";
    Capture shot = SettledPicture(window);
    SaveShot(shot, L"list_view");
    EXPECT_GT(shot.CountNear(RECT{10, 10, 410, 100}, kCheckboxOn, 10), 100) << "the checked row's icon";
}

TEST_F(ListViewGui, ClickAndEnterToggleRowsAndCouplingFollows)
{
    Write(L"Choice", L"FIRST,MORDEX,VESSARI,OTHER", kItemVars);
    LauncherRun run(dir_.path());
    HWND window = Start(run);
    ASSERT_NE(window, nullptr);
    HWND list = ListOf(window);
    ClickRow(list, 2);
    // Row 2 is VESSARI. Its click sets VESSARI to 1 and MORDEX with it, while FIRST and OTHER were
    // 1 from the start, which gives 1 1 1 1 after the LPARAM of 0.
    EXPECT_EQ(WaitForTestValue(L"Select", 3000), L"SELECT 0 1 1 1 1");
    EXPECT_EQ(Image(list, 2), 1);
    EXPECT_EQ(Image(list, 1), 1) << "the reading application pulls in the driver package";
    DeleteTestValue(L"Select");
    Sleep(200);
    // Enter on the focused first row: it is unchecked, and the reading application with it.
    ListView_SetItemState(list, 0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
    PostMessageW(list, WM_KEYDOWN, VK_RETURN, 1);
    // The repeat count is 1, and the two top bits mark a key that was down and is now released, as
    // in a real WM_KEYUP.
    PostMessageW(list, WM_KEYUP, VK_RETURN, 0xC0000001);
    // FIRST and VESSARI drop to 0, but MORDEX keeps the 1 it got from the click before.
    EXPECT_EQ(WaitForTestValue(L"Select", 3000), L"SELECT 0 0 1 0 1");
    EXPECT_EQ(Image(list, 0), 0);
    EXPECT_EQ(Image(list, 2), 0);
}

TEST_F(ListViewGui, RowsThatMayNotChangeAnswerWithTheirErrorBox)
{
    // With this flow the first row is fixed although its CANSELECT is 1; with Choice the same row
    // can be unchecked.
    Write(L"Other", L"FIRST,MORDEX,VESSARI,OTHER", kItemVars);
    LauncherRun run(dir_.path());
    HWND window = Start(run);
    ASSERT_NE(window, nullptr);
    HWND list = ListOf(window);
    ClickRow(list, 0);
    // Closing this box is part of the check, since the next row can be clicked only when it is
    // gone.
    EXPECT_EQ(AnswerErrorBox(L"Setup"), L"The first item is always installed.");
    ClickRow(list, 3);
    EXPECT_EQ(AnswerErrorBox(L"Not available"), L"This item cannot be changed.");
    EXPECT_EQ(Image(list, 0), 1);
    EXPECT_EQ(Image(list, 3), 0);
    Sleep(300);
    EXPECT_EQ(ReadTestValue(L"Select"), L"") << "a refused toggle posts nothing";
    EXPECT_TRUE(testsupport::WaitUntil([&] { return FocusedWindow(run.threadId()) == list; }, 2000))
        << "the focus goes back to the list view";
}

TEST_F(ListViewGui, PointerRestingOnARowShowsItsTooltip)
{
    Write(L"Choice", L"FIRST,MORDEX,VESSARI,OTHER", kItemVars);
    LauncherRun run(dir_.path());
    HWND window = Start(run);
    ASSERT_NE(window, nullptr);
    HWND list = ListOf(window);
    ASSERT_EQ(ShownTooltip(0), L"") << "no tooltip before the pointer comes";
    POINT at = RowPoint(list, 0);
    POINT screen = at;
    ClientToScreen(list, &screen);
    // The real pointer is moved as well as the message posted: the message alone would leave the
    // pointer elsewhere, not resting on the row.
    SetCursorPos(screen.x, screen.y);
    PostMessageW(list, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
    EXPECT_EQ(ShownTooltip(5000), L"The driver of the printer");
    SaveShot(SettledPicture(window), L"list_view_tooltip");
}

TEST_F(ListViewGui, TwentyRowsAllShowAndToggle)
{
    std::wstring items, vars;
    for (int i = 0; i < 20; ++i) {
        std::wstring name = L"ITEM" + std::to_wstring(i);
        // Gives ITEM0,ITEM1 and so on up to ITEM19, with no comma before the first. No SELECT is
        // set, and the rows start unchecked.
        items += (i ? L"," : L"") + name;
        vars += L"%" + name + L".TEXT%=Item " + std::to_wstring(i) + L"\n%" + name + L".CANSELECT%=1\n";
    }
    Write(L"Choice", items, vars);
    LauncherRun run(dir_.path());
    HWND window = Start(run);
    ASSERT_NE(window, nullptr);
    HWND list = ListOf(window);
    ASSERT_EQ(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0), 20);
    EXPECT_EQ(Cell(list, 19, 0), L"Item 19");
    // Row 19 may be scrolled out of view, and the point worked out for the click would then lie
    // outside the list.
    ListView_EnsureVisible(list, 19, FALSE);
    ClickRow(list, 19);
    // Only the first eight characters are compared, because the rest of the line names FIRST,
    // MORDEX, VESSARI and OTHER, which this medium does not define.
    EXPECT_EQ(WaitForTestValue(L"Select", 3000).substr(0, 8), L"SELECT 0");
    EXPECT_EQ(Image(list, 19), 1);
    EXPECT_EQ(Image(list, 18), 0);
}

}  // namespace
