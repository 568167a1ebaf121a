// Settings read without code: the simulated printer's settings file named by the environment,
// and the security setting beside Tessline.dll (missing or malformed gives a clear result).
#include "tess_fixture.h"

#include <fstream>

namespace {

// Fn cannot be deduced, so callers name it with decltype of the declared function and the
// signature follows the header. The step through void* avoids compiler warnings about casting
// between function types. An unknown name gives null.
template <typename Fn>
Fn bindExport(HMODULE module, const char* name)
{
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

TEST(SimulatedPrinterSettings, FileNamedByTheEnvironment)
{
    testsupport::TempDir dir(L"tesssim");
    std::string ini = "[printer]\r\nagreement_type=typeC\r\nsupport_data_format=bin\r\nauth_type=<none>\r\n";
    std::wstring path = dir.file(L"printer.ini");
    ASSERT_TRUE(testsupport::WriteBytes(path, ini.data(), ini.size()));
    // Set before the library is loaded, so the path is in place whenever the library looks for it.
    SetEnvironmentVariableW(L"QALVO_NORROW_SIM", path.c_str());
    HMODULE tess = LoadLibraryW((testsupport::ProgramDir() + L"\\Tessline.dll").c_str());
    ASSERT_NE(nullptr, tess);
    auto getCaps = bindExport<decltype(&tessPliGetCapabilities)>(tess, "tessPliGetCapabilities");
    auto freeCaps = bindExport<decltype(&tessPliFreeCapabilities)>(tess, "tessPliFreeCapabilities");
    TessComConf conf = {};
    conf.type_and_flags = 4;
    wcscpy(conf.address, L"192.0.2.20");
    TessPliCapabilities caps;
    ASSERT_EQ(0, getCaps(&conf, &caps));
    EXPECT_STREQ(L"typeC", caps.agreement_type);
    EXPECT_EQ(nullptr, caps.auth_type);
    ASSERT_EQ(1, caps.support_data_format.count);
    // The format comes back in capitals, bin as BIN, while the agreement type above keeps its
    // spelling.
    EXPECT_STREQ(L"BIN", caps.support_data_format.items[0]);
    // Must come before FreeLibrary, because the releasing function is itself code inside the
    // library.
    freeCaps(&caps);
    SetEnvironmentVariableW(L"QALVO_NORROW_SIM", nullptr);
    FreeLibrary(tess);
}

// A copy of the library in a folder of its own finds no security setting beside it.
class SecuritySetting : public TesslineTest {
protected:
    // Points three of the fixture's function pointers at the copy, so later calls through them use
    // its folder. A null iniText leaves that folder without ormisec.ini. The setting is written
    // before the load so that it is there from the start.
    void loadCopy(const std::string* iniText)
    {
        std::wstring copy = dir_.file(L"Tessline.dll");
        ASSERT_TRUE(CopyFileW((testsupport::ProgramDir() + L"\\Tessline.dll").c_str(), copy.c_str(), FALSE));
        if (iniText) {
            ASSERT_TRUE(testsupport::WriteBytes(dir_.file(L"ormisec.ini"), iniText->data(), iniText->size()));
        }
        // The full path matters: a bare Tessline.dll could return a module of that name that is
        // already loaded.
        copy_ = LoadLibraryW(copy.c_str());
        ASSERT_NE(nullptr, copy_);
        getPli_ = bindExport<decltype(&tessGetPLI)>(copy_, "tessGetPLI");
        freeRecord_ = bindExport<decltype(&tessPLIFreeRecord)>(copy_, "tessPLIFreeRecord");
        sendQuestionnaire_ = bindExport<decltype(&tessPliSendQuestionnaireData)>(copy_, "tessPliSendQuestionnaireData");
    }
    // The copy is unloaded last, so the pointers bound to it stay valid while the fixture cleans
    // up. The handle is null if no copy was loaded.
    void TearDown() override
    {
        TesslineTest::TearDown();
        if (copy_)
            FreeLibrary(copy_);
    }
    // Record and hints start out empty because they are released whatever the result is, and the
    // tests here expect failures.
    int read(const wchar_t* password)
    {
        TessComConf conf = network();
        TessPLIRecord record = {};
        TessPLIHint* hints = nullptr;
        int count = 0;
        int rc = getPli_(&conf, password, L"xml", &record, &hints, &count);
        freeRecord_(&record);
        freeHint_(hints);
        return rc;
    }
    HMODULE copy_ = nullptr;
};

TEST_F(SecuritySetting, MissingSettingIsAClearFailure)
{
    loadCopy(nullptr);
    EXPECT_EQ(14, read(L"pw=1"));  // the authentication cannot be prepared
    EXPECT_EQ(8, read(L""));       // the block checksums cannot be checked
    TessComConf conf = network();
    TessPLIRecord body = {3, const_cast<char*>("abc"), const_cast<wchar_t*>(L"F")};
    // Sending fails with the same 8 as reading without a password, and the empty questionnaire
    // below shows that the body was held back.
    EXPECT_EQ(8, sendQuestionnaire_(&conf, L"", &body));
    EXPECT_TRUE(lastQuestionnaire().empty());
    EXPECT_NE(std::string::npos, logText().find("security setting file not found"));
}

TEST_F(SecuritySetting, MalformedSettingIsAClearFailure)
{
    std::string ini = testsupport::ReadBytes(testsupport::ProgramDir() + L"\\ormisec.ini");
    size_t at = ini.find("KeyIndex07=");
    ASSERT_NE(std::string::npos, at);
    // Replaces the entry from its key up to the carriage return, keeping the line end and the
    // other settings. Of the new numbers 99 is out of range and 1 is valid, so there is one cause
    // of failure.
    ini.replace(at, ini.find('\r', at) - at, "KeyIndex07=99,1");
    loadCopy(&ini);
    EXPECT_EQ(14, read(L"pw=1"));
    // The result 14 is the same as for a missing file, so the log text is what tells the two
    // apart.
    EXPECT_NE(std::string::npos, logText().find("KeyIndex07 must be two row numbers below 16"));
}
