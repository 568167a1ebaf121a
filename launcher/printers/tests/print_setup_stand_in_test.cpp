// The stand-ins of the printer set-up interface, the driver update and a plugged-in device must
// behave like the real things, or the launcher's tests prove nothing.
#include <windows.h>
#include <devguid.h>
#include <setupapi.h>
#include <cfgmgr32.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "fake_device.h"
#include "port_list.h"
#include "print_setup.h"
#include "printer_fixture.h"
#include "printer_snapshot.h"
#include "test_support.h"

namespace {

using printsetup::PrinterSetupRequest;
using testsupport::JoinPath;
using testsupport::ProgramDir;

// The fake devices of these tests share this base, so one RemoveFakeDevices call clears them all,
// including one added by the tool in its own process.
constexpr wchar_t kDeviceBase[] = L"KVSTANDINTEST";

// KV-A answers to two hardware ids and KV-B to one. The refusal tests rely on KV-C and KV-Z not
// being listed here.
std::string KvInf()
{
    return printertest::SimpleInf("\"Brivane KV-A\"=A.GPD,USBPRINT\\BrivaneKV-A1234,BRIVANE_XRLINK\\KVA\r\n"
                                  "\"Brivane KV-B\"=B.GPD,USBPRINT\\BrivaneKV-B5678\r\n");
}

TEST(PrinterSetupStandIn, ReadsTheSetUpArguments)
{
    PrinterSetupRequest request;
    ASSERT_TRUE(printsetup::ParsePrinterSetupArguments(
        L"/q /if /f \"C:\\m e\\KV.INF\" /r \"LPT1:\" /m \"Brivane KV-A\" /u", request));
    EXPECT_TRUE(request.install);
    EXPECT_EQ(request.inf, L"C:\\m e\\KV.INF");
    EXPECT_EQ(request.port, L"LPT1:");
    EXPECT_EQ(request.model, L"Brivane KV-A");
    // The name comes only from /b, which these arguments lack, so it has to stay empty.
    EXPECT_EQ(request.name, L"");

    // In turn: /f without its value, a switch that is not known, and a stray word after an
    // otherwise complete set.
    const wchar_t* const refused[] = {L"/if /f", L"/if /x", L"/if /f a /r b /m c extra"};
    for (const wchar_t* arguments : refused)
        EXPECT_FALSE(printsetup::ParsePrinterSetupArguments(arguments, request))
            << testing::PrintToString(std::wstring(arguments));
}

TEST(PrinterSetupStandIn, SplitsLikeTheRunTime)
{
    using Words = std::vector<std::wstring>;
    EXPECT_EQ(printsetup::SplitCommandLine(L"a \"b c\"  d"), (Words{L"a", L"b c", L"d"}));
    // The backslash before the second quote makes that quote a plain character. The quoted part
    // therefore stays open to the end, and the blank and the y belong to the same single word.
    EXPECT_EQ(printsetup::SplitCommandLine(L"\"C:\\x\\\" y"), (Words{L"C:\\x\" y"}));
    // An empty pair of quotes still counts as a word. Two backslashes before a quote give one
    // backslash and leave the quote its meaning, so "y z" is joined to the x in front of it.
    EXPECT_EQ(printsetup::SplitCommandLine(L"\"\" x\\\\\"y z\""), (Words{L"", L"x\\y z"}));
}

// Gives each test an INF in its own folder and a system without the queues and devices these tests
// create. Devices are removed before the test as well as after it, because a run that was broken
// off may have left some. cleanup_ is declared last, so its destructor deletes the queues before
// inf_ and folder_ are destroyed.
class PrintSetupSystemTest : public testing::Test {
protected:
    void SetUp() override
    {
        printsetup::RemoveFakeDevices(kDeviceBase);
        inf_ = printertest::WriteInf(folder_, L"KV.INF", KvInf());
    }
    void TearDown() override { printsetup::RemoveFakeDevices(kDeviceBase); }

    // Builds a request that is complete except for the queue name. A test that wants a refusal
    // spoils one field of it, so the error can be traced to that field.
    PrinterSetupRequest Request(const wchar_t* model, const wchar_t* port) const
    {
        PrinterSetupRequest request;
        request.install = true;
        request.inf = inf_;
        request.model = model;
        request.port = port;
        return request;
    }

    testsupport::TempDir folder_{L"kvps"};
    std::wstring inf_;
    printertest::QueueCleanup cleanup_{{L"Brivane KV-A", L"Brivane KV-A (Copy 2)", L"Brivane KV-B", L"Office"}};
};

TEST_F(PrintSetupSystemTest, InstallsAQueueOfTheModelOnThePort)
{
    std::wstring name;
    // The model is asked for in lower case and the queue takes the name as it was written. The
    // second request differs only in case, yet it gets "(Copy 2)", so queue names are compared
    // without regard to case.
    ASSERT_EQ(printsetup::InstallPrinterQueue(Request(L"brivane kv-a", L"LPT2:"), &name), 0u);
    EXPECT_EQ(name, L"brivane kv-a");
    EXPECT_TRUE(IsPrinterInstalled(L"Brivane KV-A"));
    ASSERT_EQ(printsetup::InstallPrinterQueue(Request(L"Brivane KV-A", L"LPT2:"), &name), 0u);
    EXPECT_EQ(name, L"Brivane KV-A (Copy 2)");
    PrinterSetupRequest named = Request(L"Brivane KV-B", L"FILE:");
    // A name given in the request takes the place of the model name.
    named.name = L"Office";
    ASSERT_EQ(printsetup::InstallPrinterQueue(named, &name), 0u);
    EXPECT_EQ(name, L"Office");
}

TEST_F(PrintSetupSystemTest, RefusesWhatTheRealInterfaceRefuses)
{
    struct Case {
        const char* name;
        PrinterSetupRequest request;
        DWORD error;
    };
    PrinterSetupRequest noInstall = Request(L"Brivane KV-A", L"LPT2:");
    noInstall.install = false;
    PrinterSetupRequest missingInf = Request(L"Brivane KV-A", L"LPT2:");
    missingInf.inf = folder_.file(L"absent.inf");
    const Case cases[] = {
        {"model not in the INF", Request(L"Brivane KV-C", L"LPT2:"), ERROR_UNKNOWN_PRINTER_DRIVER},
        {"port unknown", Request(L"Brivane KV-A", L"USB999"), ERROR_UNKNOWN_PORT},
        {"INF missing", missingInf, ERROR_FILE_NOT_FOUND},
        {"no /if", noInstall, ERROR_INVALID_PARAMETER},
    };
    // The snapshots enclose all four refusals. Checking the error codes alone would miss a refusal
    // that still leaves a queue behind.
    const PrinterSnapshot before = TakePrinterSnapshot();
    for (const Case& c : cases)
        EXPECT_EQ(printsetup::InstallPrinterQueue(c.request), c.error) << c.name;
    PrinterSnapshot after = TakePrinterSnapshot();
    EXPECT_EQ(DiffPrinterSnapshot(before, after), 0u);
}

// Runs a program to its end and returns its exit code. Two values mark failures of the run itself:
// 0xFFFFFFFF when the program did not start and 0xFFFFFFFE when its exit code could not be read.
DWORD RunProgram(const std::wstring& commandLine)
{
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    // CreateProcessW may write into its command line, so it gets a copy that can be changed.
    std::wstring line = commandLine;
    if (!CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return 0xFFFFFFFF;
    // A program still running after a minute gives STILL_ACTIVE (259) as its code, so the caller's
    // comparison fails instead of the test hanging.
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 0xFFFFFFFE;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

// The programs note their runs beside themselves: each test works on its own copy.
std::wstring CopyProgram(const testsupport::TempDir& folder, const wchar_t* name)
{
    const std::wstring copy = folder.file(name);
    CopyFileW(JoinPath(ProgramDir(), name).c_str(), copy.c_str(), FALSE);
    return copy;
}

TEST_F(PrintSetupSystemTest, Rundll64InstallsFromItsCommandLine)
{
    const std::wstring program = CopyProgram(folder_, L"RUNDLL64.EXE");
    const std::wstring arguments = L"/q /if /f \"" + inf_ + L"\" /r \"FILE:\" /m \"Brivane KV-B\" /u";
    EXPECT_EQ(RunProgram(L"\"" + program + L"\" " + arguments), 0u);
    EXPECT_TRUE(IsPrinterInstalled(L"Brivane KV-B"));
    const std::wstring refused = L"/q /if /f \"" + inf_ + L"\" /r \"FILE:\" /m \"Brivane KV-Z\" /u";
    EXPECT_EQ(RunProgram(L"\"" + program + L"\" " + refused), static_cast<DWORD>(ERROR_UNKNOWN_PRINTER_DRIVER));
    // Each wide character is cut down to one byte, which keeps the path intact only while it is
    // plain ASCII.
    const std::string inf(inf_.begin(), inf_.end());
    // The log lies beside the copied program, so it holds just these two runs, in order. It shows
    // the arguments without the program's name; 1797 is ERROR_UNKNOWN_PRINTER_DRIVER.
    EXPECT_EQ(testsupport::ReadBytes(folder_.file(L"RUNDLL64.log")),
              "/q /if /f \"" + inf + "\" /r \"FILE:\" /m \"Brivane KV-B\" /u => 0\r\n"
              "/q /if /f \"" + inf + "\" /r \"FILE:\" /m \"Brivane KV-Z\" /u => 1797\r\n");
}

TEST_F(PrintSetupSystemTest, FakeDeviceIsPresentWithItsIdsAndPort)
{
    printsetup::ScopedFakeDevice device(GUID_DEVCLASS_PRINTER, kDeviceBase,
                                        {L"USBPRINT\\BrivaneKV-A1234", L"USB\\VID_1234"}, L"USB007");
    ASSERT_TRUE(device.ok()) << GetLastError();
    EXPECT_EQ(device.instanceId().rfind(L"ROOT\\KVSTANDINTEST\\", 0), 0u);

    HDEVINFO set = SetupDiGetClassDevsW(&GUID_DEVCLASS_PRINTER, nullptr, nullptr, DIGCF_PRESENT);
    ASSERT_NE(set, INVALID_HANDLE_VALUE);
    // The checks inside the loop run only for the device with our instance id. Without this flag
    // the test would pass when the device is not listed at all.
    bool seen = false;
    SP_DEVINFO_DATA info = {sizeof info};
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &info); ++i) {
        wchar_t id[MAX_DEVICE_ID_LEN] = {};
        SetupDiGetDeviceInstanceIdW(set, &info, id, MAX_DEVICE_ID_LEN, nullptr);
        if (device.instanceId() != id)
            continue;
        seen = true;
        wchar_t ids[256] = {};
        DWORD type = 0;
        ASSERT_TRUE(SetupDiGetDeviceRegistryPropertyW(set, &info, SPDRP_HARDWAREID, &type,
                                                      reinterpret_cast<BYTE*>(ids), sizeof ids, nullptr));
        EXPECT_EQ(type, static_cast<DWORD>(REG_MULTI_SZ));
        EXPECT_STREQ(ids, L"USBPRINT\\BrivaneKV-A1234");
        // A REG_MULTI_SZ value holds its strings one after another, each with its own null. The
        // second id therefore starts one character past the end of the first.
        EXPECT_STREQ(ids + wcslen(ids) + 1, L"USB\\VID_1234");
        // The port is kept in the device's own hardware key, not among the device properties read
        // above.
        HKEY key = SetupDiOpenDevRegKey(set, &info, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        ASSERT_NE(key, INVALID_HANDLE_VALUE);
        wchar_t port[64] = {};
        DWORD size = sizeof port;
        EXPECT_EQ(RegQueryValueExW(key, L"PortName", nullptr, nullptr, reinterpret_cast<BYTE*>(port), &size), 0L);
        EXPECT_STREQ(port, L"USB007");
        RegCloseKey(key);
    }
    SetupDiDestroyDeviceInfoList(set);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(printsetup::RemoveFakeDevice(device.instanceId()));
    // The second removal has to fail, which proves that the first one really took the device away.
    EXPECT_FALSE(printsetup::RemoveFakeDevice(device.instanceId()));
}

TEST_F(PrintSetupSystemTest, DriverUpdateNamesTheMatchingDevices)
{
    printsetup::ScopedFakeDevice a(GUID_DEVCLASS_PRINTER, kDeviceBase, {L"USBPRINT\\BrivaneKV-A1234"}, L"USB007");
    // This device is present, but its id is not in the INF. The update has to tell that apart from
    // an id that no device has.
    printsetup::ScopedFakeDevice other(GUID_DEVCLASS_IMAGE, kDeviceBase, {L"USB\\OTHER"}, L"");
    ASSERT_TRUE(a.ok() && other.ok());
    EXPECT_EQ(printsetup::InfModelForHardwareId(inf_, L"usbprint\\brivanekv-a1234"), L"Brivane KV-A");
    // Case does not matter, but the whole id has to match: the beginning of a listed id finds no
    // model.
    EXPECT_EQ(printsetup::InfModelForHardwareId(inf_, L"USBPRINT\\BrivaneKV"), L"");

    // KV-B is in the INF but not plugged in; USB\OTHER is plugged in but not in the INF. Both
    // fail, each with its own error, and the name of the first device is still empty afterwards,
    // so the name seen later can come only from Devrenew.exe.
    EXPECT_EQ(printsetup::UpdateDeviceDriver(L"USBPRINT\\BrivaneKV-B5678", inf_), static_cast<DWORD>(ERROR_NO_SUCH_DEVINST));
    EXPECT_EQ(printsetup::UpdateDeviceDriver(L"USB\\OTHER", inf_), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(printsetup::FakeDeviceFriendlyName(a.instanceId()), L"");

    const std::wstring program = CopyProgram(folder_, L"Devrenew.exe");
    EXPECT_EQ(RunProgram(L"\"" + program + L"\" \"USBPRINT\\BrivaneKV-A1234\" \"" + inf_ + L"\""), 0u);
    EXPECT_EQ(printsetup::FakeDeviceFriendlyName(a.instanceId()), L"Brivane KV-A");
    EXPECT_EQ(printsetup::FakeDeviceFriendlyName(other.instanceId()), L"");
    // Without the INF argument the program refuses the call.
    EXPECT_EQ(RunProgram(L"\"" + program + L"\" \"USBPRINT\\BrivaneKV-A1234\""), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// By hand, a printer is plugged in with the tool: as the system's USB port monitor does, it adds the
// printer's port, so the set-up interface can put the queue there.
TEST_F(PrintSetupSystemTest, ToolPlugsInAPrinterWithItsPort)
{
    constexpr wchar_t kToolPort[] = L"KVTOOL01";
    // Clears a port left by a run that was broken off. Usually there is none, so the result is not
    // checked.
    printsetup::DeleteLocalPort(kToolPort);
    const std::wstring tool = L"\"" + JoinPath(ProgramDir(), L"kv_fake_device.exe") + L"\"";
    ASSERT_EQ(RunProgram(tool + L" add printer " + kDeviceBase + L" " + kToolPort + L" USBPRINT\\BrivaneKV-A1234"), 0u);
    const std::vector<PortInfo> ports = EnumLocalPorts();
    EXPECT_TRUE(std::any_of(ports.begin(), ports.end(), [&](const PortInfo& port) { return port.name == kToolPort; }));
    {
        // The inner block deletes the queue before the port is deleted below, so no queue is still
        // using the port by then.
        printertest::QueueCleanup queue({L"Brivane KV-A"});
        EXPECT_EQ(printsetup::InstallPrinterQueue(Request(L"Brivane KV-A", kToolPort)), 0u);
    }
    // Exactly one device was added. Its removal leaves the port in place, which is why the port
    // has to be deleted separately and why that deletion is expected to succeed.
    EXPECT_EQ(printsetup::RemoveFakeDevices(kDeviceBase), 1);
    EXPECT_TRUE(printsetup::DeleteLocalPort(kToolPort));
}

}  // namespace
