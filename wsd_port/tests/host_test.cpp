/*
 * Runs the port module the way a host process does: the fixture loads a host DLL, binds its four
 * exports, has it load Velport.dll and keeps the returned function table for the test. Tests then
 * call the table's entries directly, with inputs that fail early. The last test needs no host and
 * calls the platform table linked into the test program.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "port_function_table.h"
#include "test_support.h"
#include "wsd_platform.h"

namespace {

using LoadFn = int (*)(const wchar_t*);
using TableFn = const PortFunctionTable* (*)();
using InitFn = int (*)(void*, unsigned long);
using UnloadFn = void (*)();

template <typename Fn>
Fn Bind(HMODULE module, const char* name)
{
    // A missing export gives null here, which SetUp catches before any call. The step through void
    // (*)() keeps GCC's function cast warning quiet.
    return reinterpret_cast<Fn>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// The port-utility stand-in loads the real Velport.dll, whose platform table is the real one:
// every path here ends before anything Wine lacks would be called.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        host = LoadLibraryW(testsupport::JoinPath(testsupport::ProgramDir(), L"velport_host.dll").c_str());
        ASSERT_NE(nullptr, host);
        load = Bind<LoadFn>(host, "HostLoadPortModule");
        tableOf = Bind<TableFn>(host, "HostPortTable");
        init = Bind<InitFn>(host, "HostInitTable");
        unload = Bind<UnloadFn>(host, "HostUnloadPortModule");
        ASSERT_TRUE(load && tableOf && init && unload);
        ASSERT_EQ(1, load(L"Velport.dll"));
        table = tableOf();
        ASSERT_NE(nullptr, table);
    }
    void TearDown() override
    {
        // A failed assertion in SetUp still leads here, so either pointer may be null. Unloading
        // comes first because its code lives in the host DLL.
        if (unload)
            unload();
        if (host)
            FreeLibrary(host);
    }
    HMODULE host = nullptr;
    LoadFn load = nullptr;
    TableFn tableOf = nullptr;
    InitFn init = nullptr;
    UnloadFn unload = nullptr;
    const PortFunctionTable* table = nullptr;
};

TEST_F(HostTest, LoadsTheModuleByNameAndTakesItsTable)
{
    EXPECT_EQ(0x100u, table->version);
    BYTE small[39];
    memset(small, 0xAB, sizeof(small));
    // A refused buffer must stay untouched, so its first byte keeps the 0xAB fill. In the accepted
    // one even byte 63 turns zero: clearing reaches the end of the given size.
    EXPECT_EQ(0, init(small, sizeof(small)));
    EXPECT_EQ(0xAB, small[0]);
    BYTE large[64];
    memset(large, 0xAB, sizeof(large));
    EXPECT_EQ(1, init(large, sizeof(large)));
    EXPECT_EQ(0, large[63]);
}

TEST_F(HostTest, PortsWithoutAWsdMonitorOpenNothing)
{
    EXPECT_EQ(nullptr, table->OpenByPortName("FILE:"));
    EXPECT_EQ(nullptr, table->OpenByPortName("WSD-00000000-0000-0000-0000-000000000000"));
    EXPECT_EQ(nullptr, table->OpenByPrinterName(L"No Such Printer 5e2b"));
}

TEST_F(HostTest, EntriesRefuseNullConnections)
{
    char buffer[16];
    DWORD length = 0;
    EXPECT_FALSE(table->ClosePortHandle(nullptr));
    EXPECT_FALSE(table->CancelPortJob(nullptr));
    EXPECT_FALSE(table->WritePortData(nullptr, "a", 1, &length));
    // Clearing the last error keeps a stale code from satisfying the check below.
    SetLastError(0);
    EXPECT_FALSE(table->ReadPortData(nullptr, buffer, sizeof(buffer), &length));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    SetLastError(0);
    EXPECT_FALSE(table->QueryDeviceId(nullptr, buffer, sizeof(buffer), &length));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

TEST(RealPlatform, PortMonitorQueryFailsForALocalPort)
{
    wchar_t address[260];
    EXPECT_NE(static_cast<DWORD>(ERROR_SUCCESS), RealPlatform().queryPortDeviceAddress(L"FILE:", address, 260));
    EXPECT_NE(static_cast<DWORD>(ERROR_SUCCESS), RealPlatform().queryPortDeviceAddress(L"WSD-none", address, 260));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), RealPlatform().queryPortDeviceAddress(nullptr, address, 260));
}

}  // namespace
