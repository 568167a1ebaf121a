/*
 * Checks how a printer's hardware ids are filtered and how a detected device is matched against
 * lists of known models. The first test feeds id lists through DeviceIdsOf on their own. The
 * others build a printer list and a fax list, pass them to MatchDetectedDevice, which marks the
 * entry it picks as found inside those lists, and then ask AllDevicesDetected about the marks.
 * Since the marks stay in the lists, the order of calls matters wherever lists are reused.
 */
#include "device_entry.h"

#include <gtest/gtest.h>

namespace {

using Ids = std::vector<std::wstring>;

TEST(DeviceIds, NetworkLinkIdsAreDroppedCaseSensitively)
{
    struct Case {
        Ids line;
        // Survivors keep their input order: the first case drops its middle id and leaves the two
        // around it.
        Ids kept;
    };
    const Case cases[] = {
        {{L"USBPRINT\\BrivaneXK-1001234", L"BRIVANE_XRLINK\\XK100", L"LPTENUM\\BrivaneXK-1001234"},
         {L"USBPRINT\\BrivaneXK-1001234", L"LPTENUM\\BrivaneXK-1001234"}},
        {{L"BRIVANE_XRLINK\\XK100"}, {}},
        {{L"BRIVANE_XRLINKED"}, {}},  // the prefix alone decides
        {{L"brivane_xrlink\\XK100", L"Brivane_XRLink\\X"}, {L"brivane_xrlink\\XK100", L"Brivane_XRLink\\X"}},
        {{L"X\\BRIVANE_XRLINK"}, {L"X\\BRIVANE_XRLINK"}},
        {{}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DeviceIdsOf(c.line), c.kept) << testing::PrintToString(c.line);
}

DeviceEntry Entry(const wchar_t* model, const wchar_t* type, Ids ids)
{
    DeviceEntry entry;
    entry.modelName = model;
    entry.deviceType = type;
    entry.hardwareIds = std::move(ids);
    return entry;
}

// The id LPTENUM\XK100 is deliberately in both lists, on XK-100 and on XK-100 FAX, so a match on
// it shows which list is searched first.
std::vector<DeviceList> PrinterAndFaxLists()
{
    return {{Entry(L"XK-100", L"PRINTER", {L"USBPRINT\\XK100", L"LPTENUM\\XK100"}),
             Entry(L"XK-200", L"PRINTER", {L"USBPRINT\\XK200"})},
            {Entry(L"XK-100 FAX", L"FAX", {L"USBPRINT\\XK100FAX", L"LPTENUM\\XK100"})}};
}

// The device's ids take priority over list order: with USBPRINT\XK100FAX before USBPRINT\XK100,
// the fax entry wins although XK-100 stands earlier in the lists.
TEST(MatchDetectedDevice, TakesTheFirstEntryInDeviceIdThenListOrder)
{
    struct Case {
        const char* name;
        Ids deviceIds;
        const wchar_t* model;  // null: no match
    };
    const Case cases[] = {
        {"exact id", {L"USBPRINT\\XK200"}, L"XK-200"},
        {"without regard to case", {L"usbprint\\xk200"}, L"XK-200"},
        {"the first list wins for an id in two lists", {L"LPTENUM\\XK100"}, L"XK-100"},
        {"the device's first id decides", {L"USBPRINT\\XK100FAX", L"USBPRINT\\XK100"}, L"XK-100 FAX"},
        {"a later id of the device still matches", {L"ROOT\\OTHER", L"USBPRINT\\XK200"}, L"XK-200"},
        {"no common id", {L"USBPRINT\\XK300"}, nullptr},
        {"a prefix is not an id", {L"USBPRINT\\XK20"}, nullptr},
        {"no ids", {}, nullptr},
    };
    for (const Case& c : cases) {
        // Fresh lists for each case, because a found mark left by an earlier case would spoil the
        // count below.
        std::vector<DeviceList> lists = PrinterAndFaxLists();
        const DeviceEntry* match = MatchDetectedDevice(c.deviceIds, lists);
        if (!c.model) {
            EXPECT_EQ(match, nullptr) << c.name;
            EXPECT_FALSE(AllDevicesDetected(lists)) << c.name;
            continue;
        }
        ASSERT_NE(match, nullptr) << c.name;
        EXPECT_EQ(match->modelName, c.model) << c.name;
        EXPECT_TRUE(match->found) << c.name;
        // Counting over both lists catches a match that marks too much: LPTENUM\XK100 fits two
        // entries, yet just the returned one may be marked.
        int foundCount = 0;
        for (const DeviceList& list : lists)
            for (const DeviceEntry& entry : list)
                foundCount += entry.found ? 1 : 0;
        EXPECT_EQ(foundCount, 1) << c.name;
    }
}

TEST(AllDevicesDetected, NeedsAFoundEntryInEveryList)
{
    // With no lists there is nothing to detect, and the answer is false rather than vacuously
    // true.
    std::vector<DeviceList> none;
    EXPECT_FALSE(AllDevicesDetected(none));

    std::vector<DeviceList> lists = PrinterAndFaxLists();
    EXPECT_FALSE(AllDevicesDetected(lists));
    MatchDetectedDevice({L"USBPRINT\\XK200"}, lists);
    EXPECT_FALSE(AllDevicesDetected(lists)) << "the fax list has nothing found yet";
    // Found flags persist: the second list found on a later look completes the set.
    MatchDetectedDevice({L"USBPRINT\\XK100FAX"}, lists);
    EXPECT_TRUE(AllDevicesDetected(lists));

    // The same two matches that completed the set above no longer suffice, because an empty list
    // can never hold a found entry.
    std::vector<DeviceList> withEmptyList = PrinterAndFaxLists();
    withEmptyList.push_back({});
    MatchDetectedDevice({L"USBPRINT\\XK200"}, withEmptyList);
    MatchDetectedDevice({L"USBPRINT\\XK100FAX"}, withEmptyList);
    EXPECT_FALSE(AllDevicesDetected(withEmptyList));
}

}  // namespace
