// Fixture of the end-to-end tests: Tessline.dll and the simulated printer of QalvoNorrow.dll,
// loaded from beside the test program, with a per-test log file.
#pragma once
#include <gtest/gtest.h>

#include <windows.h>
#include <string>
#include <vector>

#include "qalvo_norrow.h"
#include "tessline.h"
#include "test_support.h"

// GoogleTest builds a new object for each test, so pointers, handles and log directory are not
// shared between tests. The pointers are null until SetUp has bound them, and dir_ lasts until
// after TearDown.
class TesslineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A refused setting marks the test as failed, but the ASSERT returns only from this helper and
    // the test body goes on.
    void set(const wchar_t* key, const wchar_t* value) { ASSERT_EQ(1, simSet_(key, value)) << "unknown setting"; }
    std::vector<std::wstring> commands() const;
    std::vector<std::wstring> operations() const;  // "service/Operation" of each command
    std::string logText() const;
    std::vector<uint8_t> lastQuestionnaire() const;
    TessComConf network() const;  // type 4, no pre-check by default
    TessComConf usb() const;      // type 5, pre-checked

    // Both handles are owned by the fixture and released in TearDown; no bound pointer may be used
    // after that.
    HMODULE tessline_ = nullptr;
    HMODULE norrow_ = nullptr;
    // Taking the types from the declarations in tessline.h makes these pointers follow any change
    // of signature there, so that unsuitable calls fail to compile.
    decltype(&tessQueryPLIType) queryPliType_ = nullptr;
    decltype(&tessQueryEncryptType) queryEncryptType_ = nullptr;
    decltype(&tessQueryAuthType) queryAuthType_ = nullptr;
    decltype(&tessGetPLI) getPli_ = nullptr;
    decltype(&tessPLIUnobfuscate) unobfuscate_ = nullptr;
    decltype(&tessPliGetCapabilities) getCapabilities_ = nullptr;
    decltype(&tessPliSendQuestionnaireData) sendQuestionnaire_ = nullptr;
    decltype(&tessPLIFreeRecord) freeRecord_ = nullptr;
    decltype(&tessPLIFreeHint) freeHint_ = nullptr;
    decltype(&tessFreePLIType) freePliType_ = nullptr;
    decltype(&tessPliFreeCapabilities) freeCapabilities_ = nullptr;
    SimResetFn simReset_ = nullptr;
    SimSetFn simSet_ = nullptr;
    SimCountFn simCommandCount_ = nullptr;
    SimCommandAtFn simCommandAt_ = nullptr;
    SimCountFn simOutstanding_ = nullptr;
    SimCountFn simOpenHandles_ = nullptr;
    SimBytesFn simLastQuestionnaire_ = nullptr;
    SimAddressFn simLastAddress_ = nullptr;
    // Holds tess.log, the file that SetUp names in the environment and logText reads back.
    testsupport::TempDir dir_{L"tesse2e"};
};
