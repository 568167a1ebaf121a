// DLL: argument slots from the PARAMETER pairs, the two calling conventions, the result in
// EXITCODE and the write-back into existing variables.
#include <gtest/gtest.h>

#include "actions_fixture.h"
#include "dll_action.h"
#include "program_actions.h"
#include "test_support.h"

using namespace actionstest;

namespace {

class DllActionTest : public ActionsTest {
protected:
    // Runs one DLL action on the given library. The path goes through the variable LIB, so FILE is
    // expanded on the way. CALL is the last section, so the lines in keys become part of it.
    std::wstring RunDll(const std::wstring& library, const std::wstring& keys)
    {
        Set(L"LIB", StandIn(library.c_str()));
        return Run(L"[MAIN]\nDLL=CALL\n[CALL]\nFILE=%LIB%\nFUNC=DriverFileInstaller\n" + keys);
    }
};

TEST_F(DllActionTest, SlotsFromParameterValues)
{
    Set(L"NUM", L"0x20");
    // Numbers are read with their C prefixes: 0x10 is 16, 010 is 8 and 12 is 12. A known type uses
    // two values and fills one slot, while an unknown word uses one value and leaves an empty
    // slot. Types are case sensitive, so dword,5,DWORD,7 gives two empty slots and then 7. A type
    // at the end with no value also leaves its slot empty.
    struct Case {
        std::vector<std::wstring> values;
        std::vector<SlotType> types;
        std::vector<DWORD> numbers;
    } cases[] = {
        {{L"DWORD", L"0x10", L"DWORD", L"010", L"DWORD", L"12"},
         {SlotType::Dword, SlotType::Dword, SlotType::Dword},
         {16, 8, 12}},
        {{L"LPDWORD", L"%NUM%"}, {SlotType::DwordPointer}, {32}},
        {{L"dword", L"5", L"DWORD", L"7"}, {SlotType::None, SlotType::None, SlotType::Dword}, {0, 0, 7}},
        {{L"X", L"DWORD", L"3"}, {SlotType::None, SlotType::Dword}, {0, 3}},
        {{L"X", L"DWORD"}, {SlotType::None, SlotType::None}, {0, 0}},
    };
    for (const Case& c : cases) {
        DllSlot slots[kDllSlots];
        FillDllSlots(engine_, c.values, slots);
        for (size_t i = 0; i < c.types.size(); ++i) {
            EXPECT_EQ(slots[i].type, c.types[i]) << c.values[0] << " slot " << i;
            EXPECT_EQ(slots[i].value, c.numbers[i]) << c.values[0] << " slot " << i;
        }
        for (size_t i = c.types.size(); i < kDllSlots; ++i)
            EXPECT_EQ(DllSlotArgument(slots[i]), 0u) << "unfilled slots pass 0";
    }
}

TEST_F(DllActionTest, TextSlotKeepsTheExpandedTextAndIsBounded)
{
    Set(L"T", L"hello");
    DllSlot slots[kDllSlots];
    // The slot keeps both forms: text is what the library receives, raw is what the write-back
    // takes the variable's name from. The argument points into the slot itself, so the slots must
    // outlive the call.
    FillDllSlots(engine_, {L"LPSTR", L"%T% world"}, slots);
    EXPECT_EQ(slots[0].type, SlotType::Text);
    EXPECT_STREQ(slots[0].text, L"hello world");
    EXPECT_EQ(slots[0].raw, L"%T% world");
    EXPECT_EQ(DllSlotArgument(slots[0]), reinterpret_cast<DWORD_PTR>(slots[0].text));

    enginetest::LogCapture log;
    const std::wstring longText(300, L'z');
    // Of the 300 characters the first 259 are kept and the cut is logged; the slot is still
    // filled.
    FillDllSlots(engine_, {L"LPSTR", longText}, slots);
    EXPECT_EQ(std::wstring(slots[0].text), longText.substr(0, 259));
    EXPECT_TRUE(log.Contains(L"DoDLL ERROR.STR_PARM is too long."));
}

TEST_F(DllActionTest, StdcallWithANumberAndATextWritesTheTextBack)
{
    Set(L"OUT", L"abc");
    // The library receives 16 and "abc", so the result is 16 + 3 = 19, and the text it leaves in
    // the buffer replaces OUT.
    RunDll(L"kv_driver_stdcall.dll", L"TYPE=STDCALL\nPARAMETER=DWORD,0x10,LPSTR,%OUT%\n");
    EXPECT_EQ(Var(L"EXITCODE"), L"19") << "16 plus the length of the text passed";
    EXPECT_EQ(Var(L"OUT"), L"seen:abc:16");
}

TEST_F(DllActionTest, CdeclPassesEightSlotsAndWritesPointersBack)
{
    Set(L"N", L"1");
    Set(L"TEXT", L"start");
    // An empty TYPE must act like cdecl. The variables are not reset between the two passes, so
    // TEXT gains "-done" twice. N is 15 after both, three times the 5 passed, and the result is 5
    // less 1.
    for (const wchar_t* type : {L"", L"cdecl"}) {
        RunDll(L"kv_driver_cdecl.dll", std::wstring(L"TYPE=") + type + L"\nPARAMETER=DWORD,5,LPDWORD,%N%,LPSTR,%TEXT%\n");
        EXPECT_EQ(Var(L"EXITCODE"), L"4") << "slots 3 to 7 were passed as 0; type " << type;
        EXPECT_EQ(Var(L"N"), L"15");
    }
    EXPECT_EQ(Var(L"TEXT"), L"start-done-done");
}

TEST_F(DllActionTest, ResultIsSignedAndUndefinedVariablesAreNotCreated)
{
    // The driver returns its first number less 1, so 0 gives -1, which an unsigned reading would
    // turn into 4294967295.
    RunDll(L"kv_driver_cdecl.dll", L"PARAMETER=DWORD,0,LPDWORD,%NEWVAR%,LPSTR,%NEWTEXT%\n");
    EXPECT_EQ(Var(L"EXITCODE"), L"-1");
    EXPECT_FALSE(Defined(L"NEWVAR"));
    EXPECT_FALSE(Defined(L"NEWTEXT"));
}

TEST_F(DllActionTest, WriteBackOnlyForReferencesToVariables)
{
    Set(L"N", L"2");
    // The raw text %N%x loses its first and last character and leaves the name N%. No such
    // variable exists yet, so the 12 the driver writes is dropped; once N% is defined below, the
    // same call stores it there.
    RunDll(L"kv_driver_cdecl.dll", L"PARAMETER=DWORD,4,LPDWORD,%N%x,LPSTR,plain\n");
    EXPECT_EQ(Var(L"EXITCODE"), L"3");
    EXPECT_EQ(Var(L"N"), L"2") << "the name is the raw text without its first and last character: N%";
    EXPECT_FALSE(Defined(L"PLAIN"));
    Set(L"N%", L"old");
    RunDll(L"kv_driver_cdecl.dll", L"PARAMETER=DWORD,4,LPDWORD,%N%x\n");
    EXPECT_EQ(Var(L"N%"), L"12");
}

TEST_F(DllActionTest, NothingIsCalledForAnOddNumberOfValues)
{
    Set(L"EXITCODE", L"unchanged");
    Set(L"N", L"1");
    // The first pair is complete, but LPDWORD has no value, and that stops the whole call.
    // EXITCODE keeps its old text instead of becoming 4.
    RunDll(L"kv_driver_cdecl.dll", L"PARAMETER=DWORD,5,LPDWORD\n");
    EXPECT_EQ(Var(L"EXITCODE"), L"unchanged");
    EXPECT_EQ(Var(L"N"), L"1");
}

TEST_F(DllActionTest, ConventionsThatMakeNoCall)
{
    enginetest::LogCapture log;
    Set(L"N", L"1");
    RunDll(L"kv_driver_cdecl.dll", L"TYPE=PASCAL\nPARAMETER=DWORD,5,LPDWORD,%N%\n");
    EXPECT_TRUE(log.Contains(L"Bad calling convension "));
    EXPECT_EQ(Var(L"EXITCODE"), L"0");
    EXPECT_EQ(Var(L"N"), L"1") << "no call was made";

    // Set to a text the action would not produce, so the 0 below shows that EXITCODE was written
    // although no call was made.
    Set(L"EXITCODE", L"x");
    RunDll(L"kv_driver_stdcall.dll", L"TYPE=stdcall\n");
    EXPECT_EQ(Var(L"EXITCODE"), L"0") << "STDCALL without arguments makes no call";
}

TEST_F(DllActionTest, MissingLibraryOrExportChangesNothing)
{
    enginetest::LogCapture log;
    // Unlike a refused convention, which writes 0, a library or function that can't be found
    // leaves EXITCODE as it was.
    Set(L"EXITCODE", L"unchanged");
    // A FILE value whose file is missing stays as written under the region rule: a plain path here.
    const std::wstring missing = StandIn(L"kv_missing_library.dll");
    Run(L"[MAIN]\nDLL=CALL\n[CALL]\nFILE=" + missing + L"\nFUNC=DriverFileInstaller\nPARAMETER=DWORD,1,DWORD,2\n");
    EXPECT_TRUE(log.Contains(missing + L" is not found."));
    Set(L"LIB", StandIn(L"UnZip.dll"));
    Run(L"[MAIN]\nDLL=CALL\n[CALL]\nFILE=%LIB%\nFUNC=InstallNow\nPARAMETER=DWORD,1\n");
    EXPECT_TRUE(log.Contains(L"InstallNow's address not found."));
    EXPECT_EQ(Var(L"EXITCODE"), L"unchanged");
}

}  // namespace

namespace {

// A library named without a full path is the source folder's file, never one of the current
// folder or found through the search order.
TEST_F(DllActionTest, RelativeLibraryIsTheSourceFoldersFile)
{
    // Two different libraries get the same file name, one in each folder, so the result tells
    // which was loaded: 7 is the cdecl driver's answer to 8.
    testsupport::TempDir source(L"kvsource"), current(L"kvcurrent");
    ASSERT_TRUE(CopyFileW(StandIn(L"kv_driver_cdecl.dll").c_str(), source.file(L"kvdriver.dll").c_str(), FALSE));
    ASSERT_TRUE(CopyFileW(StandIn(L"UnZip.dll").c_str(), current.file(L"kvdriver.dll").c_str(), FALSE));
    Set(L"SRC", source.path());
    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(current.path().c_str()));
    Run(L"[MAIN]\nDLL=CALL\n[CALL]\nFILE=kvdriver.dll\nFUNC=DriverFileInstaller\nPARAMETER=DWORD,8\n");
    // Restored before the temporary folders go, since Windows won't remove a folder that is a
    // process's current directory.
    SetCurrentDirectoryW(before);
    EXPECT_EQ(Var(L"EXITCODE"), L"7") << "the source folder's driver library answered";
}

}  // namespace
