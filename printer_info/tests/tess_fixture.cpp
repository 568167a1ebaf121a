/*
 * Connects each test with the library and with the printer simulator, both loaded as DLLs from the
 * program's folder. SetUp loads them, looks up their exports, clears the simulator and directs the
 * log to the test's own directory. The test body then calls the library through the bound
 * pointers, and the helpers turn what the simulator recorded into strings and bytes to compare.
 * TearDown asks the simulator for leftovers before the DLLs are released, because the functions it
 * calls live in them.
 */
#include "tess_fixture.h"

namespace {
// The type of fn decides the signature, and nothing checks it against the DLL at run time. The
// cast goes by way of void* because GetProcAddress returns an unrelated function pointer type.
template <typename Fn>
void bind(HMODULE module, const char* name, Fn& fn)
{
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    ASSERT_NE(nullptr, reinterpret_cast<void*>(fn)) << name;
}
}  // namespace

void TesslineTest::SetUp()
{
    std::wstring bin = testsupport::ProgramDir();
    norrow_ = LoadLibraryW((bin + L"\\QalvoNorrow.dll").c_str());
    ASSERT_NE(nullptr, norrow_);
    tessline_ = LoadLibraryW((bin + L"\\Tessline.dll").c_str());
    ASSERT_NE(nullptr, tessline_);
    bind(tessline_, "tessQueryPLIType", queryPliType_);
    bind(tessline_, "tessQueryEncryptType", queryEncryptType_);
    bind(tessline_, "tessQueryAuthType", queryAuthType_);
    bind(tessline_, "tessGetPLI", getPli_);
    bind(tessline_, "tessPLIUnobfuscate", unobfuscate_);
    bind(tessline_, "tessPliGetCapabilities", getCapabilities_);
    bind(tessline_, "tessPliSendQuestionnaireData", sendQuestionnaire_);
    bind(tessline_, "tessPLIFreeRecord", freeRecord_);
    bind(tessline_, "tessPLIFreeHint", freeHint_);
    bind(tessline_, "tessFreePLIType", freePliType_);
    bind(tessline_, "tessPliFreeCapabilities", freeCapabilities_);
    bind(norrow_, "simReset", simReset_);
    bind(norrow_, "simSet", simSet_);
    bind(norrow_, "simCommandCount", simCommandCount_);
    bind(norrow_, "simCommandAt", simCommandAt_);
    bind(norrow_, "simOutstandingResponses", simOutstanding_);
    bind(norrow_, "simOpenHandles", simOpenHandles_);
    bind(norrow_, "simLastQuestionnaire", simLastQuestionnaire_);
    bind(norrow_, "simLastAddress", simLastAddress_);
    // Clears the simulator before the test body runs, so that its records and settings hold
    // nothing from an earlier test.
    simReset_();
    std::wstring env = L"*," + dir_.file(L"tess.log");
    SetEnvironmentVariableW(L"BRIVANE_ZK_OSTREL_COMLIB_LOGGING", env.c_str());
}

// Every response handed out came back, and every transport handle was terminated.
void TesslineTest::TearDown()
{
    // TearDown also runs when SetUp stopped at a failed ASSERT, so the pointers and module handles
    // may still be null here.
    if (simOutstanding_) {
        EXPECT_EQ(0, simOutstanding_());
    }
    if (simOpenHandles_) {
        EXPECT_EQ(0, simOpenHandles_());
    }
    // A null value removes the variable, so the log setting does not reach later tests in the same
    // process.
    SetEnvironmentVariableW(L"BRIVANE_ZK_OSTREL_COMLIB_LOGGING", nullptr);
    if (tessline_)
        FreeLibrary(tessline_);
    if (norrow_)
        FreeLibrary(norrow_);
}

std::vector<std::wstring> TesslineTest::commands() const
{
    std::vector<std::wstring> out;
    for (int i = 0; i < simCommandCount_(); ++i) {
        // The first call, without a buffer, only asks for the size. The second fills the string,
        // and the resize cuts it at the terminating null.
        std::wstring line(static_cast<size_t>(simCommandAt_(i, nullptr, 0)), L'\0');
        simCommandAt_(i, &line[0], static_cast<unsigned>(line.size()));
        line.resize(wcslen(line.c_str()));
        out.push_back(line);
    }
    return out;
}

std::vector<std::wstring> TesslineTest::operations() const
{
    std::vector<std::wstring> out;
    for (const std::wstring& line : commands())
        out.push_back(line.substr(0, line.find(L' ')));
    return out;
}

std::string TesslineTest::logText() const
{
    return testsupport::ReadBytes(dir_.file(L"tess.log"));
}

std::vector<uint8_t> TesslineTest::lastQuestionnaire() const
{
    int size = simLastQuestionnaire_(nullptr, 0);
    // A negative size means there is no questionnaire, which the caller sees as an empty vector.
    if (size < 0)
        return {};
    std::vector<uint8_t> body(static_cast<size_t>(size));
    simLastQuestionnaire_(body.data(), static_cast<unsigned>(body.size()));
    return body;
}

TessComConf TesslineTest::network() const
{
    // Zeroing the structure leaves the optional parts, such as the retry settings, switched off
    // until a test sets them.
    TessComConf conf = {};
    conf.type_and_flags = 4;
    wcscpy(conf.address, L"192.0.2.10");
    return conf;
}

TessComConf TesslineTest::usb() const
{
    TessComConf conf = {};
    conf.type_and_flags = 5;
    wcscpy(conf.address, L"USB001");
    return conf;
}
