/*
 * Checks how printer ports become the entries of a port list and how an entry is read back. The
 * tests make PortInfo values in memory, pass them through BuildPortList and, where order matters,
 * SortPortList, and then look at the result with PortNameOf, DisplayTextOf or PreselectedPort.
 * They share no state, so they can run in any order.
 */
#include "port_list.h"

#include <gtest/gtest.h>

namespace {

using Entries = std::vector<std::wstring>;

std::vector<PortInfo> Ports(std::initializer_list<const wchar_t*> names)
{
    std::vector<PortInfo> ports;
    for (const wchar_t* name : names)
        ports.push_back({name, L"Local Port"});
    return ports;
}

PortList Sorted(std::vector<PortInfo> ports)
{
    PortList list = BuildPortList(ports);
    SortPortList(list);
    return list;
}

TEST(PortList, EntryIsNameQuoteBlanksAndDescription)
{
    const PortList list = BuildPortList({{L"LPT1:", L"Local Port"}, {L"NUL:", L""}});
    EXPECT_EQ(list.entries, (Entries{L"LPT1:\"  (Local Port)", L"NUL:\"  ()"}));
    // The first entry is the longest: 5 for the name, 1 for the quote, 2 blanks and 12 for the
    // description make 20, so longest has to be 21.
    EXPECT_EQ(list.longest, std::wstring(L"LPT1:\"  (Local Port)").size() + 1);
}

TEST(PortList, LeavesOutUsbIeee1394AndFaxLinkPorts)
{
    struct Case {
        const wchar_t* name;
        bool shown;
    };
    // The words are found anywhere in the name and in either case, as myUsbPort shows. The names
    // that stay are near misses: a blank splits "US B", BVXR139 is one digit short and FAX: lacks
    // the SHR in front.
    const Case cases[] = {
        {L"USB001", false}, {L"usb002", false},     {L"myUsbPort", false}, {L"BVXR1394_1", false},
        {L"bvxr1394", false}, {L"SHRFAX:", false}, {L"ShrFax2", false},   {L"LPT1:", true},
        {L"US B", true},    {L"BVXR139", true},     {L"FAX:", true},       {L"IP_10.0.0.5", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildPortList({{c.name, L"d"}}).entries.size(), c.shown ? 1u : 0u)
            << testing::PrintToString(std::wstring(c.name));
}

TEST(PortList, LptPortsFirstThenTheOthersEachInCodeUnitOrder)
{
    struct Case {
        std::vector<PortInfo> ports;
        Entries names;
    };
    // Code unit order puts B (0x42) before a (0x61) and Z (0x5A) before 0xC4. LP is too short to
    // count as an LPT port, and comes first only because L sorts before Z.
    const Case cases[] = {
        {Ports({L"COM1:", L"FILE:", L"LPT2:", L"LPT1:"}), {L"LPT1:", L"LPT2:", L"COM1:", L"FILE:"}},
        {Ports({L"lpt1:", L"LPT3:", L"COM2:"}), {L"LPT3:", L"COM2:", L"lpt1:"}},  // lower case sorts with the rest
        {Ports({L"b", L"B", L"a", L"LPTx", L"LPT"}), {L"LPT", L"LPTx", L"B", L"a", L"b"}},
        {Ports({L"LP", L"\x00c4", L"Z"}), {L"LP", L"Z", L"\x00c4"}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        Entries names;
        for (const std::wstring& entry : Sorted(c.ports).entries)
            names.push_back(PortNameOf(entry));
        EXPECT_EQ(names, c.names);
    }
}

TEST(PortList, TooLongAnEntryEmptiesTheList)
{
    // 256 characters fit: name + quote + blanks + parentheses.
    const std::wstring fits(256 - 5, L'p');
    EXPECT_EQ(BuildPortList({{L"LPT1:", L"x"}, {fits, L""}}).entries.size(), 2u);
    // One more p makes 257 characters. That drops the good entries on both sides of it too, not
    // just the long one.
    const PortList tooLong = BuildPortList({{L"LPT1:", L"x"}, {fits + L"p", L""}, {L"COM1:", L"y"}});
    EXPECT_TRUE(tooLong.entries.empty());
}

TEST(PortList, DisplayTextAndPortName)
{
    struct Case {
        const wchar_t* entry;
        const wchar_t* name;
        const wchar_t* shown;
    };
    // The first quote divides the entry: the name is what stands before it, and the shown text is
    // the entry without it. With no quote, or nothing before it, both results are empty.
    const Case cases[] = {
        {L"LPT1:\"  (Local Port)", L"LPT1:", L"LPT1:  (Local Port)"},
        {L"NUL:\"  ()", L"NUL:", L"NUL:  ()"},
        {L"no quote", L"", L""},
        {L"\"  (first)", L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PortNameOf(c.entry), c.name) << testing::PrintToString(std::wstring(c.entry));
        EXPECT_EQ(DisplayTextOf(c.entry), c.shown) << testing::PrintToString(std::wstring(c.entry));
    }
}

TEST(PortList, PreselectsLpt1ThenFileThenTheFirst)
{
    struct Case {
        std::vector<PortInfo> ports;
        const wchar_t* preselected;
    };
    const Case cases[] = {
        {Ports({L"COM1:", L"FILE:", L"LPT2:", L"LPT1:"}), L"LPT1:"},
        {Ports({L"COM1:", L"FILE:", L"LPT2:"}), L"FILE:"},
        {Ports({L"COM1:", L"file:", L"LPT2:"}), L"file:"},
        {Ports({L"COM1:", L"lpt1:", L"FILE:"}), L"lpt1:"},  // without regard to case
        {Ports({L"COM2:", L"COM1:"}), L"COM1:"},
    };
    for (const Case& c : cases) {
        const PortList list = Sorted(c.ports);
        EXPECT_EQ(PortNameOf(list.entries.at(PreselectedPort(list))), c.preselected);
    }
    // An empty list also gives 0, which is no valid index there, so a caller has to check for
    // entries first.
    EXPECT_EQ(PreselectedPort(PortList()), 0u);
}

}  // namespace
