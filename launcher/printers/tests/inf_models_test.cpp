/*
 * Checks how the models of a printer INF file are read into a DeviceList. Each test writes a small
 * INF into a temporary folder, calls ReadInfVersion on it and inspects the entries and the return
 * value. The read goes through a process-wide SetupAPI binding, which the fixture makes before
 * each test and releases afterwards. Two tests release it early to see what happens without it.
 */
#include "inf_models.h"

#include <gtest/gtest.h>

#include "printer_fixture.h"
#include "setup_api.h"

namespace {

using printertest::InfText;
using printertest::SimpleInf;
using printertest::WriteInf;
using Ids = std::vector<std::wstring>;

// The binding must exist before a test body runs, so a failed bind stops the test in SetUp. Tests
// that call ReleaseSetupApi themselves get a second release in TearDown, which therefore has to be
// harmless.
class InfModelsTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(BindSetupApi(), nullptr); }
    void TearDown() override { ReleaseSetupApi(); }

    // The file name is the same on each call, so a test that loops over texts depends on the
    // newest text being the one read.
    std::wstring Write(const std::string& text) { return WriteInf(folder_, L"XK.INF", text); }

    testsupport::TempDir folder_{L"kvinf"};
};

TEST_F(InfModelsTest, ReadsModelLinesWithTheirIdsInOrder)
{
    const std::wstring inf = Write(SimpleInf(
        "\"Brivane XK-100 series\"=XK100.GPD,USBPRINT\\BrivaneXK-1001234,BRIVANE_XRLINK\\XK100,LPTENUM\\BrivaneXK-1001234\r\n"
        "\"Brivane XK-200 series\"=XK200.GPD,USBPRINT\\BrivaneXK-2005678\r\n"
        "\"Brivane XK-300 series\"=XK300.GPD\r\n"));
    DeviceList list;
    // An entry already in the list shows that reading appends: one kept entry plus three model
    // lines gives the four expected below.
    list.push_back(DeviceEntry{L"kept", L"FAX", false, {}});
    ASSERT_TRUE(ReadInfVersion(L"PRINTER", inf, list, DriverPlatform::x86));
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].modelName, L"kept");  // appended, not replaced
    EXPECT_EQ(list[1].modelName, L"Brivane XK-100 series");
    EXPECT_EQ(list[1].deviceType, L"PRINTER");
    EXPECT_FALSE(list[1].found);
    EXPECT_EQ(list[1].hardwareIds, (Ids{L"USBPRINT\\BrivaneXK-1001234", L"LPTENUM\\BrivaneXK-1001234"}));
    EXPECT_EQ(list[2].hardwareIds, (Ids{L"USBPRINT\\BrivaneXK-2005678"}));
    // A model line without ids still becomes an entry. The call succeeds because the other lines
    // have ids.
    EXPECT_EQ(list[3].modelName, L"Brivane XK-300 series");
    EXPECT_TRUE(list[3].hardwareIds.empty());
}

TEST_F(InfModelsTest, WhatCountsAsReadingIds)
{
    struct Case {
        const char* name;
        std::string inf;
        // True once some model line carried an id, even one that is then dropped as a network
        // link. Entries can be added while this is false: two lines without ids give false and 2.
        bool read;
        size_t entries;
    };
    const Case cases[] = {
        {"only a network-link id still counts", SimpleInf("\"XK\"=XK.GPD,BRIVANE_XRLINK\\XK\r\n"), true, 1},
        {"no line with ids", SimpleInf("\"XK\"=XK.GPD\r\n\"XL\"=XL.GPD\r\n"), false, 2},
        {"empty models section", SimpleInf(""), false, 0},
        {"no provider", "[Version]\r\nSignature=\"$Windows NT$\"\r\n[Manufacturer]\r\nBrivane=Brivane\r\n"
                        "[Brivane]\r\n\"XK\"=XK.GPD,USB\\XK\r\n", false, 0},
        {"provider without manufacturer line", InfText("Other=Brivane", "[Brivane]\r\n\"XK\"=XK.GPD,USB\\XK\r\n"),
         false, 0},
        {"manufacturer line without models section name", InfText("%BRIVANE%=", "[Brivane]\r\n\"XK\"=XK.GPD,USB\\XK\r\n"),
         false, 0},
        {"provider longer than 255 characters",
         "[Version]\r\nSignature=\"$Windows NT$\"\r\nProvider=" + std::string(256, 'P') + "\r\n[Manufacturer]\r\n" +
             std::string(256, 'P') + "=Brivane\r\n[Brivane]\r\n\"XK\"=XK.GPD,USB\\XK\r\n",
         false, 0},
    };
    for (const Case& c : cases) {
        // A new list per case, since reading appends and the counts would otherwise add up.
        DeviceList list;
        EXPECT_EQ(ReadInfVersion(L"PRINTER", Write(c.inf), list, DriverPlatform::x86), c.read) << c.name;
        EXPECT_EQ(list.size(), c.entries) << c.name;
    }
}

// The first call fails on the absent file while the binding is in place. The second has a real
// file but no binding, so each cause is seen alone.
TEST_F(InfModelsTest, MissingFileOrBindingReadsNothing)
{
    DeviceList list;
    EXPECT_FALSE(ReadInfVersion(L"PRINTER", folder_.file(L"absent.inf"), list, DriverPlatform::x86));
    const std::wstring inf = Write(SimpleInf("\"XK\"=XK.GPD,USB\\XK\r\n"));
    ReleaseSetupApi();
    EXPECT_FALSE(ReadInfVersion(L"PRINTER", inf, list, DriverPlatform::x86));
    EXPECT_TRUE(list.empty());
}

// Wine reports Windows 6.1 in the test prefix.
TEST_F(InfModelsTest, ReadsTheSectionOfTheChosenDecoration)
{
    // Each section holds one model with a name of its own, so the model name tells which section
    // was read.
    const std::string sections = "[Brivane]\r\n\"plain\"=P.GPD,USB\\PLAIN\r\n"
                                 "[Brivane.NTx86.5.1]\r\n\"xp\"=P.GPD,USB\\XP\r\n"
                                 "[Brivane.NTx86.6.0]\r\n\"vista\"=P.GPD,USB\\VISTA\r\n"
                                 "[Brivane.NTx86.10.0]\r\n\"ten\"=P.GPD,USB\\TEN\r\n"
                                 "[Brivane.NTamd64]\r\n\"x64\"=P.GPD,USB\\X64\r\n"
                                 "[Brivane.NTx86]\r\n\"x86\"=P.GPD,USB\\X86\r\n";
    struct Case {
        std::string manufacturer;
        DriverPlatform platform;
        const wchar_t* model;
    };
    // For x86 on 6.1, the first row picks NTx86.6.0 and reads "vista". When the line offers no
    // decoration that fits, as with NTamd64 on x86, the undecorated section is read and gives
    // "plain".
    const Case cases[] = {
        {"%BRIVANE%=Brivane,NTx86.5.1,NTx86.6.0,NTx86.10.0", DriverPlatform::x86, L"vista"},
        {"%BRIVANE%=Brivane,NTx86,NTamd64", DriverPlatform::amd64, L"x64"},
        {"%BRIVANE%=Brivane,NTx86,NTamd64", DriverPlatform::x86, L"x86"},
        {"%BRIVANE%=Brivane,NTamd64", DriverPlatform::x86, L"plain"},
        {"%BRIVANE%=Brivane", DriverPlatform::amd64, L"plain"},
    };
    for (const Case& c : cases) {
        DeviceList list;
        ASSERT_TRUE(ReadInfVersion(L"", Write(InfText(c.manufacturer, sections)), list, c.platform)) << c.manufacturer;
        ASSERT_EQ(list.size(), 1u) << c.manufacturer;
        EXPECT_EQ(list[0].modelName, c.model) << c.manufacturer;
        // The device type is copied from the argument as it stands, even when empty.
        EXPECT_EQ(list[0].deviceType, L"");
    }
}

TEST_F(InfModelsTest, BindingIsKeptUntilReleased)
{
    // SetUp has already bound the API, so this call returns the existing binding too.
    const SetupApi* first = BindSetupApi();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(BindSetupApi(), first);
    EXPECT_NE(first->reenumerateDevNode, nullptr);
    ReleaseSetupApi();
    // After the release the earlier pointer must not be followed; only the null answer is checked.
    EXPECT_EQ(BoundSetupApi(), nullptr);
}

}  // namespace
