/*
 * Checks the port list against the ports of the real spooler: descriptions, preselection, hidden
 * ports and order. One test reads the ports already there, the other adds local ports of its own
 * first and looks for them by name. Both expect LPT ports such as LPT1: to exist on the machine.
 */
#include "port_list.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "fake_device.h"

namespace {

std::vector<std::wstring> Names(const PortList& list)
{
    std::vector<std::wstring> names;
    for (const std::wstring& entry : list.entries)
        names.push_back(PortNameOf(entry));
    return names;
}

TEST(PortEnumeration, ListsTheSpoolersLocalPortsWithTheirDescriptions)
{
    const std::vector<PortInfo> ports = EnumLocalPorts();
    const auto lpt1 = std::find_if(ports.begin(), ports.end(), [](const PortInfo& p) { return p.name == L"LPT1:"; });
    ASSERT_NE(lpt1, ports.end());
    EXPECT_EQ(lpt1->description, L"Local Port");

    const PortList list = EnumPrinterPorts();
    ASSERT_GE(list.entries.size(), 3u);
    // An entry holds the port name, a quote mark and then the description in brackets; PortNameOf
    // gets the name back out.
    EXPECT_EQ(list.entries.front(), L"LPT1:\"  (Local Port)");
    EXPECT_EQ(list.entries[PreselectedPort(list)], L"LPT1:\"  (Local Port)");
}

TEST(PortEnumeration, SkipsUsbIeee1394AndFaxLinkPortsAddedToTheSpooler)
{
    const wchar_t* const added[] = {L"USB001", L"BVXR1394_1", L"SHRFAX:", L"kvUsbPort", L"lpt9:", L"KVTEST1:"};
    // Kept in a vector so that the added ports outlive the enumeration below.
    std::vector<std::unique_ptr<printsetup::ScopedLocalPort>> ports;
    for (const wchar_t* name : added) {
        ports.push_back(std::make_unique<printsetup::ScopedLocalPort>(name));
        ASSERT_TRUE(ports.back()->ok()) << testing::PrintToString(std::wstring(name));
    }
    const std::vector<std::wstring> names = Names(EnumPrinterPorts());
    for (const wchar_t* hidden : {L"USB001", L"BVXR1394_1", L"SHRFAX:", L"kvUsbPort"})
        EXPECT_EQ(std::count(names.begin(), names.end(), hidden), 0) << testing::PrintToString(std::wstring(hidden));
    // "lpt9:" sorts with the other ports, after the capital LPT ones.
    const auto lpt3 = std::find(names.begin(), names.end(), L"LPT3:");
    const auto lpt9 = std::find(names.begin(), names.end(), L"lpt9:");
    const auto test1 = std::find(names.begin(), names.end(), L"KVTEST1:");
    // Both ports must be present before their positions are compared, as an end iterator would
    // satisfy some of the comparisons by accident.
    ASSERT_NE(lpt9, names.end());
    ASSERT_NE(test1, names.end());
    EXPECT_LT(lpt3, test1);
    // The order is by character code: capital K comes before small l, so KVTEST1: precedes lpt9:.
    EXPECT_LT(test1, lpt9);
    // The check starts after LPT3: because the capital LPT ports are placed ahead of names such as
    // KVTEST1:, which breaks plain order there.
    EXPECT_TRUE(std::is_sorted(lpt3 + 1, names.end()));
}

}  // namespace
