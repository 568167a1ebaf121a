// The item selection and summary actions over the install-item table and the item variables.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "install_items.h"
#include "item_actions.h"
#include "variables.h"

namespace {

// Each test sets up rows of the install-item table and variables in vars_, calls one of the item
// actions and reads the results back from vars_. The table is shared by the whole process, so it
// is reset before and after each test; otherwise a row marked present in one test would count in
// the next.
class ItemActionsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetInstallItems(); }
    void TearDown() override { ResetInstallItems(); }

    InstallItemRow& Row(const wchar_t* name)
    {
        for (InstallItemRow& row : InstallItems())
            if (std::wstring(row.name) == name)
                return row;
        // A misspelt name fails the test here, but a reference still has to be returned, so the
        // first row stands in and later writes land there.
        ADD_FAILURE() << "no row";
        return InstallItems().front();
    }
    // Marks the row present and sets its item variables.
    void Present(const wchar_t* name, const std::map<std::wstring, std::wstring>& values = {})
    {
        Row(name).present = 1;
        Values(name, values);
    }
    // Sets variables only and leaves the row's present flag alone, which lets a test describe an
    // item that has settings but is not on the medium.
    void Values(const wchar_t* name, const std::map<std::wstring, std::wstring>& values)
    {
        for (const auto& value : values)
            vars_.SetString(std::wstring(name) + L"." + value.first, value.second);
    }
    std::wstring Var(const wchar_t* name) { return vars_.GetString(name); }

    KV4VARMACRO vars_;
};

// SELECT=1 on a row that is not present must not count. INSTALLITEM starts with an old value to
// show that the summary overwrites it instead of skipping it when nothing is chosen. ALLSELECTFLAG
// is 1 here because no present item is left unselected.
TEST_F(ItemActionsTest, NothingPresent)
{
    vars_.SetString(L"INSTALLITEM", L"stale");
    vars_.SetString(L"PrinterDriver.SELECT", L"1");
    ItemInfo(vars_);
    InitProgress(vars_);
    const std::map<std::wstring, std::wstring> expected = {
        {L"INSTALLITEM", L""}, {L"ALLSELECTFLAG", L"1"}, {L"LOCATIONITEM", L""}, {L"STEPITEM", L""},
        {L"ITEMSPACE", L"0"}, {L"DRVITEMSPACE", L"0"}, {L"APPITEMSPACE", L"0"}, {L"TOTALWEIGHT", L"0"},
        {L"EULA_SHOW", L"0"}, {L"NUMOFINSTALLITEM", L"0"}, {L"RESTTIME", L"0"}, {L"INSTALLEDTIME", L"0"},
        {L"INSTALLEDWEIGHT", L"0"}, {L"INSTALLITEMPOS", L"0"}, {L"PROGRESS", L"0"}};
    for (const auto& e : expected)
        EXPECT_EQ(e.second, Var(e.first.c_str())) << e.first;
    EXPECT_EQ(0u, GetSelectedItems(vars_).count);
}

// Three rows count: SELECT=2 is as good as 1, and 0 is not. Offline the space is 20 + 10 + 0x10 =
// 46, split into 20 for the driver and 26 for the rest. STEPITEM names Drivers once although two
// items carry it, and LOCATIONITEM leaves out the item whose LOCATION is 0.
TEST_F(ItemActionsTest, FullSummaryOfTheSelection)
{
    Present(L"PrinterDriver", {{L"SELECT", L"1"}, {L"SIZE", L"20"}, {L"DL_SIZE", L"7"}, {L"STEPNAME", L"Drivers"},
                               {L"WEIGHT", L"25"}, {L"LOCATION", L"0"}});
    Present(L"PhotoPrint", {{L"SELECT", L"1"}, {L"SIZE", L"10"}, {L"DL_SIZE", L"4"}, {L"STEPNAME", L"Apps"},
                            {L"WEIGHT", L"0"}, {L"LOCATION", L"1"}, {L"TEXT", L"Photo Print"},
                            {L"EULA_NECESSITY", L"1"}});
    Present(L"LabelEditor", {{L"SELECT", L"2"}, {L"SIZE", L"0x10"}, {L"STEPNAME", L"Drivers"}, {L"WEIGHT", L"5"},
                             {L"LOCATION", L"3"}, {L"TEXT", L"Labels"}});
    Present(L"OcrTool", {{L"SELECT", L"0"}, {L"SIZE", L"1000"}, {L"WEIGHT", L"50"}});
    Values(L"NetworkTool", {{L"SELECT", L"1"}, {L"SIZE", L"1000"}});  // not on this medium
    struct Case {
        const wchar_t* online;
        std::map<std::wstring, std::wstring> expected;
    } cases[] = {
        {L"0",
         {{L"INSTALLITEM", L"PrinterDriver,PhotoPrint,LabelEditor"}, {L"ALLSELECTFLAG", L"0"},
          {L"LOCATIONITEM", L"Photo Print,Labels"}, {L"STEPITEM", L"Drivers,Apps"}, {L"ITEMSPACE", L"46"},
          {L"DRVITEMSPACE", L"20"}, {L"APPITEMSPACE", L"26"}, {L"TOTALWEIGHT", L"30"}, {L"EULA_SHOW", L"1"},
          {L"PrinterDriver.WEIGHT", L"25"}}},
        {L"1",
         {{L"ITEMSPACE", L"57"}, {L"DRVITEMSPACE", L"27"}, {L"APPITEMSPACE", L"30"}, {L"TOTALWEIGHT", L"360"},
          {L"PrinterDriver.WEIGHT", L"180"}, {L"PhotoPrint.WEIGHT", L"0"}, {L"LabelEditor.WEIGHT", L"180"}}},
    };
    // The offline case has to run first, because the online run writes 180 back into the items'
    // own WEIGHT variables and the 25 would be lost.
    for (const Case& c : cases) {
        vars_.SetString(L"ONLINEFLAG", c.online);
        vars_.SetString(L"CAPTUREMODE", L"1");  // ITEMINFO looks at ONLINEFLAG alone
        ItemInfo(vars_);
        for (const auto& e : c.expected)
            EXPECT_EQ(e.second, Var(e.first.c_str())) << e.first << " online " << c.online;
    }
    SelectedItems selected = GetSelectedItems(vars_);
    EXPECT_EQ(3u, selected.count);
    EXPECT_TRUE(selected.needsSupportList);
    EXPECT_FALSE(selected.ownDownload);
}

// Online the space is 20 + 7 + 5 = 32. Unlike the full summary, this one leaves the items' weights
// alone, so PrinterDriver keeps 25 instead of getting 180.
TEST_F(ItemActionsTest, EasySummaryWritesOnlyItsThree)
{
    Present(L"PrinterDriver", {{L"SELECT", L"1"}, {L"SIZE", L"20"}, {L"DL_SIZE", L"7"}, {L"WEIGHT", L"25"}});
    Present(L"VESSARI", {{L"SELECT", L"1"}, {L"SIZE", L"5"}});
    vars_.SetString(L"ONLINEFLAG", L"1");
    ItemInfoEasy(vars_);
    EXPECT_EQ(L"PrinterDriver,VESSARI", Var(L"INSTALLITEM"));
    EXPECT_EQ(L"1", Var(L"ALLSELECTFLAG"));
    EXPECT_EQ(L"32", Var(L"ITEMSPACE"));
    EXPECT_FALSE(vars_.IsDefined(L"TOTALWEIGHT"));
    EXPECT_EQ(L"25", Var(L"PrinterDriver.WEIGHT"));
    SelectedItems selected = GetSelectedItems(vars_);
    EXPECT_EQ(2u, selected.count);
    EXPECT_TRUE(selected.ownDownload);
}

// Only ScanUtility is both selected and installed, so it alone adds a name to the list; the other
// two rows each miss one of the conditions.
TEST_F(ItemActionsTest, InstalledKindsStaySortedAndUnique)
{
    Present(L"ScanUtility", {{L"SELECT", L"1"}, {L"INSTALLED", L"1"}});
    Present(L"PhotoPrint", {{L"SELECT", L"1"}, {L"INSTALLED", L"0"}});
    Present(L"OcrTool", {{L"SELECT", L"0"}, {L"INSTALLED", L"1"}});
    struct Case {
        const wchar_t* before;
        const wchar_t* after;
    } cases[] = {
        {L"B,A", L"A,B,SCANUTILITY"},
        {L"", L",SCANUTILITY"},  // an empty list is one empty piece, and it sorts first
        {L",SCANUTILITY", L",SCANUTILITY"},
        {L"A,,B", L",A,B,SCANUTILITY"},
        {L"A,", L",A,SCANUTILITY"},
        {L"SCANUTILITY,A,A", L"A,SCANUTILITY"},
        {L"%KIND%,Z", L"FROMVAR,SCANUTILITY,Z"},
    };
    vars_.SetString(L"KIND", L"FROMVAR");
    for (const Case& c : cases) {
        // The action writes its result back into the variable it reads, so each case has to set
        // the list anew.
        vars_.SetString(L"INSTALLEDITEM", c.before);
        // The callback answers only to the exact text %KIND%. The last case therefore passes only
        // if the list is split at the commas before each piece is expanded.
        ItemInfoInstalled(vars_, [this](const std::wstring& text) {
            return text == L"%KIND%" ? vars_.GetString(L"KIND") : text;
        });
        EXPECT_EQ(c.after, Var(L"INSTALLEDITEM")) << c.before;
    }
}

// IGNORE=1 takes PhotoPrint out of the count while IGNORE=2 does not, and LabelEditor is not
// selected, which leaves two items. RESTTIME is then 4 offline and 6 online, or 2 and 3 for each
// item.
TEST_F(ItemActionsTest, ProgressCountersOfTheSelection)
{
    Present(L"PrinterDriver", {{L"SELECT", L"1"}});
    Present(L"PhotoPrint", {{L"SELECT", L"1"}, {L"IGNORE", L"1"}});
    Present(L"OcrTool", {{L"SELECT", L"1"}, {L"IGNORE", L"2"}});
    Present(L"LabelEditor", {{L"SELECT", L"0"}});
    const struct {
        const wchar_t* online;
        const wchar_t* minutes;
    } cases[] = {{L"0", L"4"}, {L"1", L"6"}};
    for (const auto& c : cases) {
        vars_.SetString(L"ONLINEFLAG", c.online);
        // A left-over value shows that the counter is really set back to 0.
        vars_.SetString(L"PROGRESS", L"77");
        InitProgress(vars_);
        EXPECT_EQ(L"2", Var(L"NUMOFINSTALLITEM"));
        EXPECT_EQ(c.minutes, Var(L"RESTTIME"));
        EXPECT_EQ(L"0", Var(L"PROGRESS"));
    }
}

// Selecting all needs both ENABLE and CANSELECT to be 1, so PhotoPrint stays at 0. OcrTool has
// ENABLE=0 and keeps its 1 through both actions.
TEST_F(ItemActionsTest, SelectAllAndNone)
{
    Present(L"PrinterDriver", {{L"ENABLE", L"1"}, {L"CANSELECT", L"1"}, {L"SELECT", L"0"}});
    Present(L"PhotoPrint", {{L"ENABLE", L"1"}, {L"CANSELECT", L"0"}, {L"SELECT", L"0"}});
    Present(L"OcrTool", {{L"ENABLE", L"0"}, {L"CANSELECT", L"1"}, {L"SELECT", L"1"}});
    Values(L"NetworkTool", {{L"ENABLE", L"1"}, {L"CANSELECT", L"1"}, {L"SELECT", L"1"}});  // not present
    CheckAllOn(vars_);
    EXPECT_EQ(L"1", Var(L"PrinterDriver.SELECT"));
    EXPECT_EQ(L"0", Var(L"PhotoPrint.SELECT"));
    EXPECT_EQ(L"1", Var(L"OcrTool.SELECT"));
    CheckAllOff(vars_);
    EXPECT_EQ(L"0", Var(L"PrinterDriver.SELECT"));
    EXPECT_EQ(L"1", Var(L"OcrTool.SELECT"));
    EXPECT_EQ(L"0", Var(L"NetworkTool.SELECT"));  // cleared although not on this medium
    EXPECT_FALSE(vars_.IsDefined(L"ScanUtility.SELECT"));  // a row without ENABLE is left alone
}

}  // namespace
