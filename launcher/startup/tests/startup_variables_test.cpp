// The start-up variables as the engine's start computes them in this (Windows 7, English) prefix.
#include <gtest/gtest.h>

#include <shlobj.h>

#include <string>

#include "cd_const.h"
#include "items_fixture.h"
#include "medium_engine.h"
#include "start_ini.h"
#include "startup_variables.h"
#include "machine_table.h"
#include "scratch_key.h"
#include "win_handles.h"
#include "wine_prefix.h"

using svtest::MediumEngine;

namespace {

// Base ini shared by the tests. Some patch a copy by searching for exact texts such as "LANGID=9"
// or "LANGUAGE=English,German"; if one of these were missing, find would give npos and replace
// would throw, so the helper's wording and these searches must change together.
const std::wstring kLauncherIni = startuptest::StartLauncherIni(L"UCD1");

// Replaces the seam's connection query with a fixed "not connected". The flags are an out
// parameter and are cleared too, so the caller reads no indeterminate value.
BOOL Offline(DWORD* flags)
{
    *flags = 0;
    return FALSE;
}

std::wstring Hex(DWORD value, const wchar_t* format)
{
    wchar_t text[16];
    swprintf(text, 16, format, value);
    return text;
}

// Asks the shell for the expected path instead of hard-coding it, as the user's folders differ
// between prefixes. The buffer starts zeroed, so a failed call gives an empty string; that is why
// the folder test also checks that APPDATA is not empty.
std::wstring Folder(int id)
{
    wchar_t path[MAX_PATH] = {};
    SHGetFolderPathW(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

// Fixture with one medium and engine per test. The product information sits behind a process-wide
// holder, so it is freed before and after each test to keep one test's document from showing up in
// the next.
class StartVariablesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeProductInfo(GetProductHolder());
        m.WriteLauncherIni(kLauncherIni);
        // Each message file names both languages in its own tongue, so the folder for either
        // choice of language holds a message.ini.
        m.WriteMessageFile(L"English", L"[STRING]\nEnglish=English\nGerman=German\n");
        m.WriteMessageFile(L"German", L"[STRING]\nEnglish=Englisch\nGerman=Deutsch\n");
    }
    void TearDown() override { FreeProductInfo(GetProductHolder()); }

    // The hook has to be in place before the engine starts, since the variables are computed
    // during the start. Files a test needs on the medium must therefore be written before this
    // call.
    void Start()
    {
        m.host.initVariables = [](CScriptEngine& engine) { InitEngineVariables(engine); };
        m.Start();
    }

    // Creates the missing parent folders first, taking the path up to its last backslash. The
    // ASSERT leaves just this helper on failure; the calling test goes on and reports the failure
    // at its end.
    void WriteFile(const std::wstring& relative, const std::string& bytes)
    {
        const std::wstring path = m.medium.file(relative);
        SHCreateDirectoryExW(nullptr, path.substr(0, path.rfind(L'\\')).c_str(), nullptr);
        ASSERT_TRUE(testsupport::WriteBytes(path, bytes.data(), bytes.size()));
    }

    MediumEngine m;
};

TEST_F(StartVariablesTest, MediumSystemAndLanguage)
{
    // The capture is set up before the start so that it covers the lines written while the
    // variables are computed.
    enginetest::LogCapture log;
    Start();
    const std::wstring src = m.medium.path();
    EXPECT_EQ(src, m.Var(L"SRC"));
    EXPECT_EQ(m.ini, m.Var(L"INI"));
    EXPECT_EQ(L"WinVista7", m.Var(L"OS"));
    EXPECT_EQ(L"6", m.Var(L"OS_MAJOR"));
    EXPECT_EQ(L"1", m.Var(L"OS_MINOR"));
    EXPECT_EQ(L"7601", m.Var(L"OS_BUILD"));
    EXPECT_EQ(L"1", m.Var(L"SP_MAJOR"));
    EXPECT_EQ(L"0", m.Var(L"SP_MINOR"));
    EXPECT_EQ(L"0", m.Var(L"SERVEROS"));
    EXPECT_EQ(L"x64", m.Var(L"ARCHITECTURE"));
    // The list LANGUAGE=English,German has two entries; SELECTED_LANG below is the zero-based
    // position of the chosen one.
    EXPECT_EQ(L"2", m.Var(L"NUM_OF_LANG"));
    EXPECT_EQ(L"0", m.Var(L"SELECTED_LANG"));
    EXPECT_EQ(L"English", m.Var(L"LANG"));
    EXPECT_EQ(L"\"English\",\"German\"", m.Var(L"LANGUAGE_LIST"));
    EXPECT_EQ(src + L"\\res\\message\\English\\message.ini", m.Var(L"MESSAGE"));
    // 0x0409 splits into primary language 0x0409 & 0x3FF = 9 and sub-language 0x0409 >> 10 = 1,
    // which is the SUB_LANGID expected further down.
    EXPECT_EQ(L"9", m.Var(L"PRIMARY_LANGID"));
    EXPECT_EQ(L"eula_en.txt", m.Var(L"EULA"));
    EXPECT_EQ(L"EN", m.Var(L"ZKSLANG"));
    EXPECT_EQ(L"america", m.Var(L"RESIDENCE"));
    // For a left-to-right language the variable does not exist at all, rather than being "0";
    // scripts can test for its presence.
    EXPECT_FALSE(m.Defined(L"RTLREADING"));
    EXPECT_EQ(L"0409", m.Var(L"USERLANGID"));
    EXPECT_EQ(L"0409", m.Var(L"KELVORLANGID_LARGE"));
    EXPECT_EQ(L"0409", m.Var(L"KELVORLANGID_SMALL"));
    EXPECT_EQ(L"0409", m.Var(L"UILANGID"));
    EXPECT_EQ(L"0409", m.Var(L"DEFAULTUILANGID"));
    EXPECT_EQ(L"0409", m.Var(L"SYSTEMLOCAL"));
    EXPECT_EQ(L"1", m.Var(L"PROXY_XML"));
    EXPECT_EQ(L"0", m.Var(L"DOTNET_PREINSTALLED"));
    EXPECT_EQ(L"1", m.Var(L"SUB_LANGID"));
    EXPECT_TRUE(log.Contains(L"  MUI is:0409")) << log.Text();
    EXPECT_TRUE(log.Contains(L"  FixedLang:English"));
    for (const wchar_t* line : {L"  GetUserDefaultLangID:0409", L"  RESIDENCE:america", L"  GetUserDefaultUILanguage:0409",
                                L"  GetSystemDefaultUILanguage:0409", L"  GetSystemDefaultLangID:0409"})
        EXPECT_TRUE(log.Contains(line)) << line;
}

// The walk through the preferred UI languages is logged; the system's UI language that a system
// before Vista offers instead is tried without those lines.
TEST_F(StartVariablesTest, OnlyThePreferredLanguageWalkIsLogged)
{
    struct Case {
        const wchar_t* osName;
        bool walkLogged;
    };
    // Both systems must end with the same language and id. The log alone tells the two routes
    // apart, so the walk's lines are expected for the first name and must be absent for the
    // second.
    for (const Case& c : {Case{L"WinVista7", true}, Case{L"Win7Classic", false}}) {
        // A medium of its own per case, because the system's name comes from the ini and has to be
        // written before the engine starts.
        MediumEngine medium;
        std::wstring ini = kLauncherIni;
        // 14 is the length of "NAME=WinVista7": five characters up to the equals sign and nine for
        // the name.
        ini.replace(ini.find(L"NAME=WinVista7"), 14, std::wstring(L"NAME=") + c.osName);
        medium.WriteLauncherIni(ini);
        enginetest::LogCapture log;
        medium.host.initVariables = [](CScriptEngine& engine) { InitEngineVariables(engine); };
        medium.Start();
        EXPECT_EQ(c.osName, medium.Var(L"OS"));
        EXPECT_EQ(L"English", medium.Var(L"LANG")) << c.osName;
        EXPECT_EQ(L"0409", medium.Var(L"KELVORLANGID_LARGE")) << c.osName;
        EXPECT_EQ(c.walkLogged, log.Contains(L"LANG:0409:0")) << c.osName << "\n" << log.Text();
        EXPECT_EQ(c.walkLogged, log.Contains(L"CHANGED:0409")) << c.osName;
        EXPECT_TRUE(log.Contains(L"  MUI is:0409")) << c.osName;
    }
}

TEST_F(StartVariablesTest, ScreenFoldersAndRights)
{
    FILETIME start;
    // Taken before the start; together with the time read at the end it brackets the installation
    // stamp, which cannot be predicted exactly.
    GetSystemTimeAsFileTime(&start);
    Start();
    const std::wstring src = m.medium.path();
    EXPECT_EQ(std::to_wstring(GetSystemMetrics(SM_CXSCREEN)), m.Var(L"SCREENWIDTH"));
    EXPECT_EQ(std::to_wstring(GetSystemMetrics(SM_CYSCREEN)), m.Var(L"SCREENHEIGHT"));
    EXPECT_EQ(L"96", m.Var(L"DPI"));
    EXPECT_EQ(L"0", m.Var(L"MAINWINDOW"));
    EXPECT_EQ(src + L"\\res\\bitmap", m.Var(L"BITMAP"));
    EXPECT_EQ(src + L"\\res\\screen", m.Var(L"SCREEN"));
    EXPECT_EQ(L"C:\\Program Files (x86)", m.Var(L"PROGRAMFILES"));
    EXPECT_EQ(L"C:\\Program Files (x86)\\Brivane", m.Var(L"INSTALL_PATH"));
    EXPECT_EQ(Folder(CSIDL_COMMON_PROGRAMS), m.Var(L"PROGRAMS"));
    EXPECT_EQ(Folder(CSIDL_COMMON_DESKTOPDIRECTORY), m.Var(L"DESKTOP"));
    EXPECT_EQ(Folder(CSIDL_APPDATA), m.Var(L"APPDATA"));
    EXPECT_EQ(Folder(CSIDL_COMMON_APPDATA), m.Var(L"COMMON_APPDATA"));
    EXPECT_FALSE(m.Var(L"APPDATA").empty());
    EXPECT_EQ(L"VOL_UNKNOWN", m.Var(L"VOLUMELABEL")) << "drive C of the prefix has no label";
    // The volume label is the last part of the parameter key, so an unlabelled drive still gets a
    // usable key name.
    EXPECT_EQ(L"SOFTWARE\\BRIVANE\\KELVOR4\\VOL_UNKNOWN", m.Var(L"PARAM_REG"));
    EXPECT_EQ(L"C:\\windows\\system32", m.Var(L"SYSTEM"));
    EXPECT_EQ(L"C:", m.Var(L"SYSDRIVE"));
    EXPECT_EQ(L"C:", m.Var(L"DRIVELETTER"));
    EXPECT_EQ(L"C:\\windows", m.Var(L"WINDOWS"));
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    // GetTempPathW returns the path with a trailing backslash, while the variable holds it without
    // one; the last character is cut off before comparing.
    EXPECT_EQ(std::wstring(temp).substr(0, wcslen(temp) - 1), m.Var(L"TEMP"));
    EXPECT_EQ(L"1", m.Var(L"ADMIN"));
    EXPECT_EQ(L"0", m.Var(L"REBOOT"));
    EXPECT_EQ(L"0", m.Var(L"REBOOTDRV"));
    EXPECT_EQ(L"0", m.Var(L"REBOOT_RUN"));
    FILETIME end;
    GetSystemTimeAsFileTime(&end);
    // Joins the two halves of a FILETIME into one 64-bit count, so that the times compare as
    // numbers: high 1 and low 0 give 4294967296.
    const auto count = [](const FILETIME& t) { return (ULONGLONG(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    // The variable is the decimal text of that 64-bit count. A text that does not begin with a
    // number makes stoull throw, which fails the test as well.
    const ULONGLONG stamp = std::stoull(m.Var(L"KV_INSTDATE"));
    EXPECT_LE(count(start), stamp);
    EXPECT_GE(count(end), stamp);
}

TEST_F(StartVariablesTest, WithoutDocumentTheLauncherWorksOffline)
{
    enginetest::LogCapture log;
    // The driver's setup program is present, so the ONLINEFLAG of 1 below is due to the absent
    // document. With a document and the same program the flag is 0, as the first row of the next
    // test shows.
    WriteFile(L"Driver\\DRVSETUP\\SETUP.EXE", "program");
    Start();
    EXPECT_EQ(L"1", m.Var(L"NO_WEBCONECTED"));
    EXPECT_EQ(L"1", m.Var(L"ONLINEFLAG"));
    EXPECT_TRUE(log.Contains(L"CDC FALSE"));
    EXPECT_FALSE(m.Defined(L"CDTYPE"));
    // Without a document there is no product name, and the key ends in the blank that would
    // separate it from the maker's name.
    EXPECT_EQ(L"SOFTWARE\\BRIVANE\\KELVOR4\\InstalledDevice\\Brivane ", m.Var(L"INSTALLED_DEVICE_REG"));
    // The two blanks are the ones on either side of the empty product name.
    EXPECT_EQ(L"Brivane  Installer", m.Var(L"INSTPRN"));
}

TEST_F(StartVariablesTest, DocumentAndDriverSetupProgram)
{
    struct Case {
        bool driverSetup;
        bool connected;
        const wchar_t* onlineFlag;
        const wchar_t* noConnection;
    };
    // With a document present the two flags are independent: ONLINEFLAG is 1 when the setup
    // program is missing, NO_WEBCONECTED is 1 when there is no connection. Each row differs from
    // the first in a single input.
    const Case cases[] = {
        {true, true, L"0", L"0"},
        {false, true, L"1", L"0"},
        {true, false, L"0", L"1"},
    };
    for (const Case& c : cases) {
        MediumEngine medium;
        medium.WriteLauncherIni(kLauncherIni);
        const std::string document = itemstest::DiscDocument();
        const std::wstring path = medium.medium.file(L"CDC\\medium.xml");
        SHCreateDirectoryExW(nullptr, medium.medium.file(L"CDC").c_str(), nullptr);
        testsupport::WriteBytes(path, document.data(), document.size());
        if (c.driverSetup) {
            SHCreateDirectoryExW(nullptr, medium.medium.file(L"Driver\\DRVSETUP").c_str(), nullptr);
            // Seven bytes are the letters of "program" without the terminating NUL. The content is
            // arbitrary, the test needs a file at this place.
            testsupport::WriteBytes(medium.medium.file(L"Driver\\DRVSETUP\\SETUP.EXE"), "program", 7);
        }
        // Scoped to the row and set before the start, so the start's connection query meets the
        // replacement in the unconnected row and the other rows keep the seam's own function.
        MachineSeam::Override machine;
        if (!c.connected)
            machine->internetGetConnectedState = Offline;
        medium.host.initVariables = [](CScriptEngine& engine) { InitEngineVariables(engine); };
        medium.Start();
        EXPECT_EQ(c.onlineFlag, medium.Var(L"ONLINEFLAG")) << c.driverSetup << c.connected;
        EXPECT_EQ(c.noConnection, medium.Var(L"NO_WEBCONECTED")) << c.driverSetup << c.connected;
        // This value arrives with the document: in the test without one the variable is undefined,
        // although the ini is the same.
        EXPECT_EQ(L"USCD", medium.Var(L"CDTYPE"));
        EXPECT_EQ(L"XY-100 series Printer", medium.Var(L"NAME"));
        EXPECT_EQ(L"SOFTWARE\\BRIVANE\\KELVOR4\\InstalledDevice\\Brivane XY-100 series Printer",
                  medium.Var(L"INSTALLED_DEVICE_REG"));
        EXPECT_EQ(L"Brivane XY-100 series Printer Installer", medium.Var(L"INSTPRN"));
        // SetUp and TearDown run once around the whole loop, so the product information has to be
        // freed here for each row.
        FreeProductInfo(GetProductHolder());
    }
}

TEST_F(StartVariablesTest, NoServedLanguageFallsBackByMediumType)
{
    struct Case {
        const wchar_t* cdType;
        const wchar_t* language;
    };
    // The prefix's UI language is 0409, and the patched ini lists primary languages 12 and 7 at
    // most for its two entries, so no entry fits and the medium type decides.
    for (const Case& c : {Case{L"JCD1", L"Japanese"}, Case{L"UCD1", L"English"}}) {
        MediumEngine medium;
        std::wstring ini = startuptest::StartLauncherIni(c.cdType);
        ini.replace(ini.find(L"LANGID=9"), 8, L"LANGID=12");  // French instead of English
        medium.WriteLauncherIni(ini);
        medium.host.initVariables = [](CScriptEngine& engine) { InitEngineVariables(engine); };
        medium.Start();
        EXPECT_EQ(c.language, medium.Var(L"LANG")) << c.cdType;
        // The index stays 0 even when the chosen name is not in the list, as with Japanese here;
        // SELECTED_LANG then does not point at the entry that LANG names.
        EXPECT_EQ(L"0", medium.Var(L"SELECTED_LANG"));
        EXPECT_EQ(L"0409", medium.Var(L"KELVORLANGID_LARGE"));
        // The path follows the chosen name, so it leads to the Japanese folder although the list
        // has no such language.
        EXPECT_EQ(medium.medium.path() + L"\\res\\message\\" + c.language + L"\\message.ini", medium.Var(L"MESSAGE"));
    }
}

TEST(StartVariablesOnDrive, VolumeLabelNamesTheParameterKey)
{
    struct Case {
        const wchar_t* label;
        const wchar_t* name;
    };
    // A blank in the label becomes an underscore, and an empty label gives the same name as an
    // unlabelled drive C.
    for (const Case& c : {Case{L"MY DISC", L"MY_DISC"}, Case{L"", L"VOL_UNKNOWN"}}) {
        testsupport::TestDrive drive(DRIVE_CDROM, c.label);
        ASSERT_TRUE(drive.ready());
        const std::wstring medium = drive.root() + L"medium";
        ASSERT_TRUE(CreateDirectoryW(medium.c_str(), nullptr));
        testsupport::WriteUtf16Ini(medium + L"\\Kelvor4.ini", kLauncherIni);
        enginetest::TestEngineHost host;
        host.initVariables = [](CScriptEngine& e) { InitEngineVariables(e); };
        CScriptEngine engine;
        ASSERT_TRUE(engine.Start(medium + L"\\Kelvor4.ini", nullptr, nullptr, L""));
        // The variables are read after the stop: the engine object keeps them until it is
        // destroyed.
        engine.Stop();
        EXPECT_EQ(medium, engine.Variables().GetString(L"SRC"));
        EXPECT_EQ(c.name, engine.Variables().GetString(L"VOLUMELABEL"));
        EXPECT_EQ(std::wstring(L"SOFTWARE\\BRIVANE\\KELVOR4\\") + c.name, engine.Variables().GetString(L"PARAM_REG"));
    }
}

// HKEY_LOCAL_MACHINE of this process redirected into a scratch key for the life of the object.
class MachineRootInScratchKey {
public:
    // The key must be open before the override, which needs its handle. EXPECT is used because a
    // constructor cannot contain the return that ASSERT brings with it.
    MachineRootInScratchKey()
    {
        EXPECT_EQ(ERROR_SUCCESS, RegCreateKeyExW(scratch_.root(), scratch_.path().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                                 nullptr, root_.put(), nullptr));
        EXPECT_EQ(ERROR_SUCCESS, RegOverridePredefKey(HKEY_LOCAL_MACHINE, root_.get()));
    }
    // A null key restores the real root. The body runs before the members are destroyed, so the
    // redirection ends while the scratch key is still open.
    ~MachineRootInScratchKey() { RegOverridePredefKey(HKEY_LOCAL_MACHINE, nullptr); }
    HKEY get() const { return root_.get(); }

private:
    // Declared before root_ because the key is created under it; in destruction the order reverses
    // and the handle is closed before the scratch key goes.
    testsupport::ScratchKey scratch_{L"DotNet"};
    win::UniqueKey root_;
};

TEST(StartVariablesDotNet, InstallValueOneUnderFullOrClient)
{
    struct Case {
        const wchar_t* edition;  // null: no framework key at all
        DWORD type;
        DWORD value;
        const wchar_t* preinstalled;
    };
    // The flag counts when it is a REG_DWORD of exactly 1 under either edition; 0, 2 and a text
    // "1" all give "0".
    const Case cases[] = {
        {nullptr, REG_DWORD, 0, L"0"},
        {L"Full", REG_DWORD, 1, L"1"},
        {L"Client", REG_DWORD, 1, L"1"},
        {L"Full", REG_DWORD, 0, L"0"},
        {L"Full", REG_DWORD, 2, L"0"},
        {L"Client", REG_SZ, 1, L"0"},  // a text is no install flag
    };
    for (const Case& c : cases) {
        // A fresh root for each row, so an edition written by one row cannot satisfy the next.
        MachineRootInScratchKey machine;
        if (c.edition != nullptr) {
            const std::wstring key = std::wstring(L"SOFTWARE\\Microsoft\\NET Framework Setup\\NDP\\v4\\") + c.edition;
            win::UniqueKey framework;
            // RegCreateKeyExW also creates the missing parents, so the whole path appears in one
            // call.
            ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(machine.get(), key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                                     framework.put(), nullptr));
            const std::wstring text = std::to_wstring(c.value);
            const BYTE* data = c.type == REG_DWORD ? reinterpret_cast<const BYTE*>(&c.value)
                                                   : reinterpret_cast<const BYTE*>(text.c_str());
            // The size of a REG_SZ includes its terminating NUL: "1" is two characters, hence four
            // bytes.
            const DWORD bytes = c.type == REG_DWORD ? sizeof c.value : DWORD((text.size() + 1) * sizeof(wchar_t));
            ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(framework.get(), L"Install", 0, c.type, data, bytes));
        }
        MediumEngine m;
        // Called directly, without starting the engine, so that the redirected registry serves
        // just this one computation.
        SetDotNetVariable(m.engine);
        EXPECT_EQ(c.preinstalled, m.Var(L"DOTNET_PREINSTALLED"))
            << (c.edition ? c.edition : L"none") << " type " << c.type << " value " << c.value;
    }
}

TEST_F(StartVariablesTest, ArabicReadsRightToLeft)
{
    std::wstring ini = kLauncherIni;
    // 23 is the length of "LANGUAGE=English,German". The Arabic section gets primary language 9 so
    // that the prefix's 0409 selects it; the reading direction therefore follows the language's
    // name and not its id.
    ini.replace(ini.find(L"LANGUAGE=English,German"), 23, L"LANGUAGE=Arabic,German\n[Arabic]\nLANGID=9");
    m.WriteLauncherIni(ini);
    Start();
    EXPECT_EQ(L"Arabic", m.Var(L"LANG"));
    EXPECT_EQ(L"1", m.Var(L"RTLREADING"));
}

}  // namespace
