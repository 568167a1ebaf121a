// What the list view's rows show and what a toggle changes, against a variable store of the
// test's own: the refusals, the coupling of the three items and the event after every toggle.
#include <gtest/gtest.h>
#include <map>
#include "list_view_rows.h"

using namespace controls;

namespace {

// Numbers as the engine reads them: an undefined or empty value is 0.
class Vars : public ListViewVariables {
public:
    // Open to the tests, which fill it directly and compare it as a whole after a toggle.
    std::map<std::wstring, std::wstring> values;
    std::wstring Text(const std::wstring& name) override
    {
        // A lookup with find adds nothing. Indexing the map would create an empty entry for each
        // undefined name, and the test that compares the map before and after a refused toggle
        // would fail on a mere read.
        auto it = values.find(name);
        return it == values.end() ? std::wstring() : it->second;
    }
    // Base 0 takes the form from the text, so 0x1 is 1 just as 1 is; text that does not start with
    // a number gives 0.
    int Number(const std::wstring& name) override { return static_cast<int>(wcstoul(Text(name).c_str(), nullptr, 0)); }
    void SetNumber(const std::wstring& name, int value) override { values[name] = std::to_wstring(value); }
};

// A null canSelect or select leaves that variable undefined, which is a different case from the
// text 0 even though both read as the number 0.
void Item(Vars& v, const std::wstring& name, const wchar_t* canSelect, const wchar_t* select)
{
    v.values[name + L".TEXT"] = name + L" text";
    if (canSelect)
        v.values[name + L".CANSELECT"] = canSelect;
    if (select)
        v.values[name + L".SELECT"] = select;
}

// The check images in row order, 1 for checked and 0 for unchecked, so a whole list can be
// compared at once.
std::vector<int> Images(const ListViewRows& rows)
{
    std::vector<int> images;
    for (const ListViewRow& row : rows.rows())
        images.push_back(row.image);
    return images;
}

TEST(ListViewRows, RowsTakeTextReadingSizeTooltipAndStartingCheck)
{
    Vars v;
    v.values = {{L"A.TEXT", L"Driver"}, {L"A.RUBI", L"doraiba"}, {L"A.CANSELECT", L"1"}, {L"A.SELECT", L"1"},
                {L"A.SIZE", L"12.5"},   {L"A.TOOLTIP", L"The driver"},
                {L"B.TEXT", L"Manual"}, {L"B.SELECT", L"1"},  // CANSELECT undefined
                {L"C.TEXT", L"Tool"},   {L"C.CANSELECT", L"0x1"}, {L"C.SELECT", L"0"}};
    ListViewRows rows;
    // The third argument is the message that the size is put into, and the last one allows the
    // first row to be toggled.
    rows.Fill({L"A", L"B", L"C"}, v, L"%s MB", true);
    ASSERT_EQ(rows.rows().size(), 3u);
    const ListViewRow& a = rows.rows()[0];
    // The reading is added in brackets only where there is one; the second row has none and shows
    // its bare text.
    EXPECT_EQ(a.text, L"Driver (doraiba)");
    EXPECT_EQ(a.selectName, L"A.SELECT");
    EXPECT_EQ(a.sizeText, L"12.5 MB");
    EXPECT_EQ(a.tooltip, L"The driver");
    EXPECT_TRUE(a.selectable);
    EXPECT_EQ(a.image, kImageChecked);
    EXPECT_EQ(rows.rows()[1].text, L"Manual");
    EXPECT_FALSE(rows.rows()[1].selectable);
    EXPECT_EQ(rows.rows()[1].image, kImageUnchecked) << "a row that may not change starts unchecked";
    // Its CANSELECT is 0x1, which must count as 1 like the plain digit.
    EXPECT_TRUE(rows.rows()[2].selectable);
    // Without a SIZE variable an empty text goes into the message, and the rest of it stays.
    EXPECT_EQ(rows.rows()[2].sizeText, L" MB");
}

TEST(ListViewRows, RefusedTogglesNameTheirErrorBoxAndChangeNothing)
{
    struct Case {
        const char* name;
        bool firstRowToggle;
        int row;
        const wchar_t* text;
        const wchar_t* caption;
    };
    // The first row is refused when the flag is off, even though its item may change. The second
    // row is refused with the flag on or off, because its CANSELECT is undefined.
    const Case cases[] = {
        {"first row outside the choice flow", false, 0, L"KVM1454", L"KVM0101"},
        {"row that may not change", true, 1, L"KVM1682", L"KVM1681"},
        {"row that may not change, any flow", false, 1, L"KVM1682", L"KVM1681"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vars v;
        Item(v, L"A", L"1", L"1");
        // The variable says selected, but the row starts unchecked since it may not change. The
        // variable keeps its 1 while the image is 0, which is why the images below are 1 and 0.
        Item(v, L"B", nullptr, L"1");
        ListViewRows rows;
        rows.Fill({L"A", L"B"}, v, L"", c.firstRowToggle);
        // Taken after Fill, so the comparison covers what Toggle alone writes.
        auto before = v.values;
        ToggleOutcome out = rows.Toggle(c.row, v);
        ASSERT_TRUE(out.refused());
        EXPECT_STREQ(out.refusalText, c.text);
        EXPECT_STREQ(out.refusalCaption, c.caption);
        EXPECT_FALSE(out.postEvent);
        EXPECT_TRUE(out.images.empty());
        EXPECT_EQ(v.values, before);
        EXPECT_EQ(Images(rows), (std::vector<int>{1, 0}));
    }
}

TEST(ListViewRows, EveryToggleFlipsTheRowWritesItsVariableAndPostsTheEvent)
{
    Vars v;
    Item(v, L"A", L"1", L"1");
    Item(v, L"B", L"1", L"0");
    ListViewRows rows;
    rows.Fill({L"A", L"B"}, v, L"", false);
    // The second row starts at 0, so three toggles go 1, 0, 1. The flag is off in this test, which
    // blocks the first row but not this one.
    for (int expected : {1, 0, 1}) {
        ToggleOutcome out = rows.Toggle(1, v);
        EXPECT_FALSE(out.refused());
        EXPECT_TRUE(out.postEvent);
        ASSERT_EQ(out.images.size(), 1u);
        // Each pair is a row and its new image, which tells the caller what to redraw.
        EXPECT_EQ(out.images[0], std::make_pair(1, expected));
        EXPECT_EQ(v.values[L"B.SELECT"], std::to_wstring(expected));
        EXPECT_EQ(rows.rows()[1].image, expected);
    }
    EXPECT_TRUE(rows.Toggle(0, v).refused());
    // Two rows have the indices 0 and 1, so 2 is the first one past the end.
    EXPECT_FALSE(rows.Toggle(2, v).postEvent) << "a row past the end is not there to toggle";
}

TEST(ListViewRows, CheckingTheReadingApplicationChecksTheDriverPackageAndScanner)
{
    Vars v;
    Item(v, L"FIRST", L"1", L"0");
    Item(v, L"MORDEX", L"1", L"0");
    Item(v, L"SCANVELL", L"1", L"0");
    Item(v, L"VESSARI", L"1", L"0");
    ListViewRows rows;
    rows.Fill({L"FIRST", L"MORDEX", L"SCANVELL", L"VESSARI"}, v, L"", true);
    // Row 3 goes from 0 to 1 and takes rows 1 and 2 with it. The changes are listed with the
    // toggled row first, then the rows that followed it; row 0 is not part of this direction and
    // stays unchecked.
    ToggleOutcome out = rows.Toggle(3, v);
    EXPECT_TRUE(out.postEvent);
    EXPECT_EQ(v.values[L"VESSARI.SELECT"], L"1");
    EXPECT_EQ(v.values[L"MORDEX.SELECT"], L"1");
    EXPECT_EQ(v.values[L"SCANVELL.SELECT"], L"1");
    EXPECT_EQ(Images(rows), (std::vector<int>{0, 1, 1, 1}));
    EXPECT_EQ(out.images, (std::vector<std::pair<int, int>>{{3, 1}, {1, 1}, {2, 1}}));
}

TEST(ListViewRows, UncheckingTheFirstRowUnchecksTheReadingApplication)
{
    Vars v;
    Item(v, L"FIRST", L"1", L"1");
    Item(v, L"VESSARI", L"1", L"1");
    Item(v, L"OTHER", L"1", L"1");
    ListViewRows rows;
    rows.Fill({L"FIRST", L"OTHER", L"VESSARI"}, v, L"", true);
    ASSERT_EQ(Images(rows), (std::vector<int>{1, 1, 1}));
    // The coupling in the other direction: row 0 goes from 1 to 0 and row 2 follows. Row 1 is an
    // item without coupling and keeps its check.
    ToggleOutcome out = rows.Toggle(0, v);
    EXPECT_TRUE(out.postEvent);
    EXPECT_EQ(v.values[L"FIRST.SELECT"], L"0");
    EXPECT_EQ(v.values[L"VESSARI.SELECT"], L"0");
    EXPECT_EQ(v.values[L"OTHER.SELECT"], L"1");
    EXPECT_EQ(Images(rows), (std::vector<int>{0, 1, 0}));
}

TEST(ListViewRows, CouplingStartsAfreshWithEveryFill)
{
    // A list view of one screen found the reading application at row 2; the next screen's list
    // has another item there and none of the coupled items: nothing may follow the old index.
    Vars v;
    Item(v, L"FIRST", L"1", L"1");
    Item(v, L"OTHER", L"1", L"1");
    Item(v, L"VESSARI", L"1", L"1");
    Item(v, L"THIRD", L"1", L"1");
    ListViewRows rows;
    rows.Fill({L"FIRST", L"OTHER", L"VESSARI"}, v, L"", true);
    rows.Toggle(0, v);
    ASSERT_EQ(Images(rows), (std::vector<int>{0, 1, 0}));
    // The toggle above left a 0 here. The first row must start checked again, so that the next
    // toggle is once more an unchecking, the direction that would pull the coupled row along.
    v.values[L"FIRST.SELECT"] = L"1";
    rows.Fill({L"FIRST", L"OTHER", L"THIRD"}, v, L"", true);
    ToggleOutcome out = rows.Toggle(0, v);
    // One change only: row 2 now holds an uncoupled item and must not follow.
    EXPECT_EQ(out.images, (std::vector<std::pair<int, int>>{{0, 0}}));
    EXPECT_EQ(Images(rows), (std::vector<int>{0, 1, 1}));
    EXPECT_EQ(v.values[L"THIRD.SELECT"], L"1");
}

TEST(ListViewRows, TwentyRowsAllKeepTheirOwnState)
{
    Vars v;
    std::vector<std::wstring> names;
    for (int i = 0; i < 20; ++i) {
        names.push_back(L"ITEM" + std::to_wstring(i));
        // Every third item, starting with 0, gets CANSELECT 0, while all of them have SELECT 1.
        // The selectable rows therefore start checked and the others unchecked.
        Item(v, names.back(), i % 3 ? L"1" : L"0", L"1");
    }
    ListViewRows rows;
    rows.Fill(names, v, L"", true);
    ASSERT_EQ(rows.rows().size(), 20u);
    // After one toggle each, the selectable rows have gone from 1 to 0 and the refused ones are
    // still at their starting 0, so all the images checked below are 0. The variables tell the two
    // groups apart: 19 % 3 is 1 and item 19 is written, 18 % 3 is 0 and item 18 keeps its 1.
    for (int i = 1; i < 20; ++i) {
        ToggleOutcome out = rows.Toggle(i, v);
        EXPECT_EQ(out.refused(), i % 3 == 0) << i;
    }
    for (int i = 1; i < 20; ++i)
        EXPECT_EQ(rows.rows()[i].image, 0) << i;
    EXPECT_EQ(v.values[L"ITEM19.SELECT"], L"0");
    EXPECT_EQ(v.values[L"ITEM18.SELECT"], L"1") << "not selectable: never written";
}

TEST(MessageValue, TheFirstConversionTakesTheValueAndNothingIsFormatted)
{
    // A doubled percent sign becomes one and does not use up the value. A conversion that cannot
    // take the value is copied as it stands and the search goes on: in %n%x the first stays and
    // the second takes v. A percent sign at the very end is copied too.
    const std::tuple<const wchar_t*, const wchar_t*, const wchar_t*> cases[] = {
        {L"%s MB", L"12", L"12 MB"},
        {L"%ls MB", L"12", L"12 MB"},
        {L"%d KB", L"7", L"7 KB"},
        {L"%5.1lf", L"3", L"%5.1lf"},       // not a conversion the value can take
        {L"%s of %s", L"1", L"1 of %s"},    // only the first takes the value
        {L"100%% %s", L"x", L"100% x"},
        {L"%n%x", L"v", L"%nv"},
        {L"size", L"9", L"size"},
        {L"%", L"9", L"%"},
        {L"%s", L"%s%n", L"%s%n"},          // the value is never read as a format either
    };
    for (const auto& c : cases)
        EXPECT_EQ(SubstituteMessageValue(std::get<0>(c), std::get<1>(c)), std::get<2>(c)) << std::get<0>(c);
}

}  // namespace
