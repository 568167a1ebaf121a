// The consent write through the QalvoDevice stand-in, loaded from the system folder (nothing of
// that name lies beside the test program).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "consent_items.h"
#include "consent_write.h"
#include "device_standin.h"
#include "library_holder.h"
#include "test_support.h"

using namespace consent;
using testsupport::InstallIntoSystemFolder;
using testsupport::JoinPath;
using testsupport::ProgramDir;
using Items = std::vector<std::wstring>;

namespace {

// The flag tells whether the printer is on USB. With false the recorded writes start with
// connection type 4, with true they start with 5.
const PrinterTarget kNetworkPrinter{L"Brivane XR-200 Series", false};

class ConsentWrite : public ::testing::Test {
protected:
    // Installed anew for each test, because one test below replaces the system copy with a library
    // that lacks a function.
    void SetUp() override { ASSERT_TRUE(InstallIntoSystemFolder(JoinPath(ProgramDir(), L"qalvo_device\\QalvoDevice.dll"))); }

    // Builds the full type C set. The marker forms one group; the two answers and the policy
    // version form the other, which is accepted or left out as a whole. Tests mostly vary the
    // version, as it is the value checked against a numeric range.
    ConsentItems AllItems(DWORD version, bool service = true, bool analysis = false)
    {
        return {{kItemMarker, kMarker3050},
                {kItemService, service ? kAgree : kDisagree},
                {kItemAnalysis, analysis ? kAgree : kDisagree},
                {kItemPolicyVersion, version}};
    }

    // Declared before the holder, so the holder is destroyed first, while the INI file still
    // exists.
    DeviceStandIn device;
    LibraryHolder holder;
};

}  // namespace

TEST_F(ConsentWrite, TypeBWritesTheServiceAnswerAndTheMarker)
{
    struct Row {
        DWORD service;
        const wchar_t* text;
    };
    for (const Row& row : {Row{kAgree, L"4|agree"}, Row{kDisagree, L"4|disagree"}}) {
        // A fresh object per row gives a new INI file with counts from zero. It also takes over
        // the process-wide environment variable and clears it at the end of the pass, so the
        // fixture's device is no longer connected after such a loop.
        DeviceStandIn printer;
        printer.Accept(4, L"agree,disagree");
        printer.Accept(32, L"0000:9999");
        LibraryHolder writeHolder;
        // The holder is passed in without a library loaded; sending loads QalvoDevice itself when
        // needed.
        EXPECT_TRUE(SendConsentTypeB(writeHolder, kNetworkPrinter, row.service));
        ASSERT_EQ(1, printer.Count(L"Writes"));
        EXPECT_EQ(L"4|Brivane XR-200 Series|3|1|2", printer.Write(1));
        EXPECT_EQ((Items{row.text, L"32|3050"}), printer.WrittenItems(1));
        EXPECT_EQ(printer.Count(L"Queries"), printer.Count(L"Releases")) << "every list goes back";
    }
}

TEST_F(ConsentWrite, TypeBWithoutMarkerCapabilityWritesTheServiceAnswerAlone)
{
    device.Accept(4, L"agree,disagree");
    // 3050 lies between 1000 and 9999, yet the marker is left out, while 0000:9999 lets it
    // through. The check is therefore not simply whether 3050 is in the range.
    device.Accept(32, L"1000:9999");
    EXPECT_TRUE(SendConsentTypeB(holder, {L"USB printer", true}, kDisagree));
    ASSERT_EQ(1, device.Count(L"Writes"));
    EXPECT_EQ(L"5|USB printer|3|1|1", device.Write(1));
    EXPECT_EQ((Items{L"4|disagree"}), device.WrittenItems(1));
}

TEST_F(ConsentWrite, TypeBWritesNothingWhenTheAnswerIsOnlyPartOfAnAcceptedText)
{
    // The text agree is contained in disagree, so a plain substring search would wrongly accept
    // it. Entries must match as a whole.
    device.Accept(4, L"disagree");
    device.Accept(32, L"0000");
    EXPECT_FALSE(SendConsentTypeB(holder, kNetworkPrinter, kAgree));
    EXPECT_EQ(0, device.Count(L"Writes"));
}

TEST_F(ConsentWrite, TypeCWritesEveryAcceptedItemInIdOrder)
{
    device.Accept(64, L"agree,disagree");
    device.Accept(128, L"agree,disagree");
    device.Accept(256, L"1:10");
    device.Accept(32, L"1:20");
    EXPECT_TRUE(SendConsentTypeC(holder, AllItems(5, true, false), kNetworkPrinter));
    ASSERT_EQ(1, device.Count(L"Writes"));
    EXPECT_EQ(L"4|Brivane XR-200 Series|3|1|4", device.Write(1));
    EXPECT_EQ((Items{L"32|3050", L"64|agree", L"128|disagree", L"256|5"}), device.WrittenItems(1));
    // The marker is one group, the three other items are the second; each list obtained is
    // released once.
    EXPECT_EQ(2, device.Count(L"Queries")) << "one capability query per group";
    EXPECT_EQ(2, device.Count(L"Releases"));
}

TEST_F(ConsentWrite, TypeCLeavesOutTheGroupWhoseValueIsRefused)
{
    device.Accept(64, L"agree,disagree");
    device.Accept(128, L"agree,disagree");
    device.Accept(256, L"1:10");
    device.Accept(32, L"1:20");
    // Version 12 is outside 1:10. That one refusal also drops both answers, although the printer
    // accepts them, and the marker is written alone. The call still counts as a success.
    EXPECT_TRUE(SendConsentTypeC(holder, AllItems(12), kNetworkPrinter));
    ASSERT_EQ(1, device.Count(L"Writes"));
    EXPECT_EQ((Items{L"32|3050"}), device.WrittenItems(1));
}

TEST_F(ConsentWrite, TypeCMarkerOutOfRangeWritesGroupAOnly)
{
    // Here the accepted texts are separated by a bar instead of a comma, and both forms must be
    // understood.
    device.Accept(64, L"agree|disagree");
    device.Accept(128, L"agree|disagree");
    device.Accept(256, L"1:10");
    // The marker passes with 1:20 in the tests above but not with 11:20, and its absence does not
    // hold back the other group.
    device.Accept(32, L"11:20");
    EXPECT_TRUE(SendConsentTypeC(holder, AllItems(3, false, true), kNetworkPrinter));
    EXPECT_EQ((Items{L"64|disagree", L"128|agree", L"256|3"}), device.WrittenItems(1));
}

TEST_F(ConsentWrite, TypeCWithNothingAcceptedWritesNothing)
{
    device.Accept(64, L"notanswer");
    // The analysis answer is disagree by default, so a printer that takes only agree refuses it.
    // The range x:y has no numbers, and mask 32 has no entry at all, so both groups fall away.
    device.Accept(128, L"agree");
    device.Accept(256, L"x:y");
    EXPECT_FALSE(SendConsentTypeC(holder, AllItems(3), kNetworkPrinter));
    EXPECT_EQ(0, device.Count(L"Writes"));
}

TEST_F(ConsentWrite, WriteResultsZeroAndSeventeenAreSuccess)
{
    const std::pair<int, bool> rows[] = {{0, true}, {17, true}, {1, false}, {-1, false}};
    for (const auto& [result, success] : rows) {
        DeviceStandIn printer;
        printer.Accept(4, L"agree,disagree");
        printer.SetResult(L"SetConfiguration", result);
        LibraryHolder writeHolder;
        EXPECT_EQ(success, SendConsentTypeB(writeHolder, kNetworkPrinter, kAgree)) << result;
        // The write is attempted once in each row; only the reading of its result differs, and a
        // failed write is not repeated by the sender.
        EXPECT_EQ(1, printer.Count(L"Writes"));
    }
}

TEST_F(ConsentWrite, FailedCapabilityQueryWritesNothing)
{
    device.Accept(4, L"agree,disagree");
    device.SetResult(L"GetCapabilities", 12);
    EXPECT_FALSE(SendConsentTypeB(holder, kNetworkPrinter, kAgree));
    EXPECT_FALSE(SendConsentTypeC(holder, AllItems(1), kNetworkPrinter));
    EXPECT_EQ(0, device.Count(L"Writes"));
    EXPECT_EQ(0, device.Count(L"Releases")) << "no list to release after a failed query";
}

TEST_F(ConsentWrite, LibraryWithoutACalledFunctionIsNotUsedAtAll)
{
    // Replaces the complete library from SetUp. The holder refuses it as a whole, so the functions
    // that are present are not called either, as the two zero counts show.
    ASSERT_TRUE(InstallIntoSystemFolder(JoinPath(ProgramDir(), L"qalvo_partial\\QalvoDevice.dll")));
    device.Accept(4, L"agree,disagree");
    EXPECT_FALSE(holder.LoadQalvoDevice());
    EXPECT_FALSE(holder.bound());
    EXPECT_FALSE(SendConsentTypeB(holder, kNetworkPrinter, kAgree));
    EXPECT_EQ(0, device.Count(L"Queries"));
    EXPECT_EQ(0, device.Count(L"Writes"));
}

TEST_F(ConsentWrite, HolderLoadsOnceAndFreesOnRelease)
{
    EXPECT_TRUE(holder.LoadQalvoDevice());
    EXPECT_TRUE(holder.bound());
    const QalvoDeviceApi* first = holder.qalvoDevice();
    EXPECT_TRUE(holder.LoadQalvoDevice());
    // The second load is a success without a new table, so pointers taken earlier stay valid until
    // Release. One Release is enough after two loads.
    EXPECT_EQ(first, holder.qalvoDevice());
    holder.Release();
    EXPECT_EQ(nullptr, holder.qalvoDevice());
    EXPECT_EQ(nullptr, GetModuleHandleW(L"qalvoDevice.dll")) << "released holder frees the library";
}
