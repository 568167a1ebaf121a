// LET, DECRYPT, GET_HKCU, URLENCODE, CALC, GETSTRING_FROMLIST, RMBACKSLASH and DELETEREG, with the
// registry checked in both views of the WoW64 prefix.
#include <gtest/gtest.h>

#include "action_dispatch.h"
#include "engine_fixture.h"
#include "scratch_key.h"
#include "ini_cache.h"
#include "macro_expand.h"
#include "script_engine.h"
#include "variable_actions.h"
#include "variables.h"
#include "win_handles.h"

using enginetest::LogCapture;
using enginetest::UniqueName;

namespace {

// Runs small ini scripts through the real script engine and checks the variables, log lines and
// HKLM values they leave behind. SetUp registers the handlers and gives the test its own registry
// path, which scripts reach as %K%; Run writes the script file, drops the cached copy and executes
// one section. Read and KeyExists then look at a single registry view, so a test can show both
// where a value went and where it did not. TearDown removes the path from both views. A few tests
// call the text and arithmetic helpers directly.
class VariableActionsTest : public ::testing::Test {
protected:
    // The handlers have to be registered before a script is run. Storing the unique path in K lets
    // a script line such as @%K%;DW@ address this test's key without spelling it out.
    void SetUp() override
    {
        RegisterVariableActions();
        script_ = dir_.file(L"Kelvor4.ini");
        key_ = L"SOFTWARE\\KvEngineTest\\" + UniqueName(L"let");
        engine_.Variables().SetString(L"K", key_);
    }
    void TearDown() override
    {
        // Both views are cleared because a line with an x64 part writes to the 64-bit key and
        // other lines to the 32-bit one. Results are ignored, so the call also works when a key
        // does not exist; LetRegistryReferenceTable relies on this between its rows.
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            RegDeleteTreeKey(view, key_);
        }
    }
    static void RegDeleteTreeKey(REGSAM view, const std::wstring& path)
    {
        win::UniqueKey key;
        // RegDeleteTreeW with a null sub-key empties the opened key but leaves the key itself.
        // That has to come first, since RegDeleteKeyExW refuses a key that still has sub-keys.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS | view, key.put()) == ERROR_SUCCESS)
            RegDeleteTreeW(key.get(), nullptr);
        // The handle is closed before the delete, because a deleted key lingers until its last
        // open handle is gone.
        key.reset();
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), view, 0);
    }
    // Replaces the whole script with the given text and executes one section of it, MAIN by
    // default. Variables and registry values survive from one call to the next, so a test can set
    // up with one script and act with a second.
    std::wstring Run(const std::wstring& sections, const std::wstring& section = L"MAIN")
    {
        testsupport::WriteUtf16Ini(script_, sections);
        // Successive calls reuse one file path, so without clearing the cache a second script
        // could be answered from the sections of the first.
        engine_.IniCache().Clear();
        return ExecuteAction(engine_, script_, section);
    }
    // Reads a value in one view: type and raw bytes; false when it does not exist.
    static bool Read(REGSAM view, const std::wstring& path, const wchar_t* name, DWORD& type, std::string& data)
    {
        win::UniqueKey key;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, key.put()) != ERROR_SUCCESS)
            return false;
        BYTE buffer[4096];
        // On input this is the room in the buffer, on return the size of the value. A value above
        // 4096 bytes makes the query fail and therefore reads as missing.
        DWORD bytes = sizeof buffer;
        if (RegQueryValueExW(key.get(), name, nullptr, &type, buffer, &bytes) != ERROR_SUCCESS)
            return false;
        data.assign(reinterpret_cast<char*>(buffer), bytes);
        return true;
    }
    // Any failure to open counts as absence, a denied access included.
    static bool KeyExists(REGSAM view, const std::wstring& path)
    {
        win::UniqueKey key;
        return RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ | view, key.put()) == ERROR_SUCCESS;
    }
    // Builds the bytes the registry holds for a text: UTF-16 units plus the terminating NUL, and a
    // second NUL for a multi-string. "hello" gives 6 units or 12 bytes; "one", NUL, "two" with
    // multi set gives 9 units or 18 bytes.
    static std::string Wide(const std::wstring& text, bool multi = false)
    {
        std::wstring withNul = text + L'\0';
        if (multi)
            withNul += L'\0';
        return std::string(reinterpret_cast<const char*>(withNul.data()), withNul.size() * 2);
    }
    testsupport::TempDir dir_;
    std::wstring script_;
    std::wstring key_;
    CScriptEngine engine_;
};

// The number's bytes in memory order, for comparison with the raw data from Read; 16 becomes 10 00
// 00 00 in hexadecimal.
std::string Dword(DWORD value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

}  // namespace

TEST_F(VariableActionsTest, LetSetsAndDeletesVariables)
{
    engine_.Variables().SetString(L"A", L"old");
    engine_.Variables().SetString(L"SRC", L"D:\\");
    // Four kinds of line: a name without a value deletes, an unquoted comma ends the value that is
    // stored, a key without percent signs is ignored, and quotes keep a comma inside the value.
    Run(L"[MAIN]\nLET=P\n[P]\n%A%\n%B%=%SRC%setup.exe,ignored\nC=not a variable line\n%D%=\"quoted, with comma\"\n");
    EXPECT_FALSE(engine_.Variables().IsDefined(L"A"));
    EXPECT_EQ(L"", engine_.Variables().GetString(L"A"));  // reading recreates it empty
    EXPECT_TRUE(engine_.Variables().IsDefined(L"A"));
    EXPECT_EQ(L"D:\\setup.exe", engine_.Variables().GetString(L"B"));
    EXPECT_FALSE(engine_.Variables().IsDefined(L"C"));
    EXPECT_EQ(L"quoted, with comma", engine_.Variables().GetString(L"D"));
}

// Variables that double each other level by level: the first level whose expansion would pass the
// limit is not set (its line is logged), the levels below it see an undefined name, and the
// lines after it still run.
TEST_F(VariableActionsTest, LetOfAnExpansionPastTheLimitSetsNothing)
{
    LogCapture log;
    // The chain starts with 4 characters at V26 and doubles at each lower number, so V25 has 8 and
    // V24 has 16.
    std::wstring section = L"[MAIN]\nLET=P\n[P]\n%V26%=abcd\n";
    // Lines are added from V25 down to V0 because LET works through them in order and each one
    // needs the variable above it to be set already.
    for (int level = 25; level >= 0; --level) {
        const std::wstring below = L"%V" + std::to_wstring(level + 1) + L"%";
        section += L"%V" + std::to_wstring(level) + L"%=" + below + below + L"\n";
    }
    Run(section + L"%AFTER%=done\n");
    size_t length = 4;
    int level = 26;
    // Walks down the levels that still fit and stops with level at the first whose length would
    // exceed kMaxExpansionChars.
    for (; level >= 0 && length <= kMaxExpansionChars; --level, length *= 2)
        EXPECT_EQ(length, engine_.Variables().GetString(L"V" + std::to_wstring(level)).size()) << level;
    // The checks below also look at level - 1, so the failing level must be at least 1.
    ASSERT_GE(level, 1) << "the chain never passed the limit";
    const std::wstring failed = L"V" + std::to_wstring(level), above = L"%V" + std::to_wstring(level + 1) + L"%";
    EXPECT_FALSE(engine_.Variables().IsDefined(failed));
    // 8007007a is the HRESULT form of ERROR_INSUFFICIENT_BUFFER. The logged text is the unexpanded
    // value, which keeps it short enough to compare.
    EXPECT_TRUE(log.Contains(L"MacroExpand failed:8007007a:" + above + above)) << log.Text().substr(0, 400);
    // An undefined name stays in the text as written, so the next level holds the two references
    // themselves instead of a doubled value.
    EXPECT_EQ(L"%" + failed + L"%%" + failed + L"%", engine_.Variables().GetString(L"V" + std::to_wstring(level - 1)));
    EXPECT_EQ(L"done", engine_.Variables().GetString(L"AFTER"));
}

TEST_F(VariableActionsTest, LetWritesRegistryValuesInTheNamedView)
{
    // Covers the type words and the view part together. The type word is matched without regard to
    // case (sz), while the view part is not: X64 lands in the default view. "hello" is no type
    // word, so that line stores its first value as text.
    Run(L"[MAIN]\nLET=P\n[P]\n@%K%;DW@=DWORD,0x10\n@%K%;LIST;x64@=MULTI_SZ,\"one|two\"\n@%K%;UPPER;X64@=up\n"
        L"@%K%;TEXT@=hello,world\n@%K%;Q@=qword,0x100000000\n@%K%;SZ@=sz,typed\n");
    DWORD type = 0;
    std::string data;
    ASSERT_TRUE(Read(KEY_WOW64_32KEY, key_, L"DW", type, data));
    EXPECT_EQ(REG_DWORD, type);
    EXPECT_EQ(Dword(16), data);
    EXPECT_FALSE(Read(KEY_WOW64_64KEY, key_, L"DW", type, data));

    ASSERT_TRUE(Read(KEY_WOW64_64KEY, key_, L"LIST", type, data));
    EXPECT_EQ(REG_MULTI_SZ, type);
    // The explicit length of 7 keeps the NUL between the two items; a plain literal would end at
    // "one". The '|' of the script is the item separator.
    EXPECT_EQ(Wide(std::wstring(L"one\0two", 7), true), data);
    EXPECT_FALSE(Read(KEY_WOW64_32KEY, key_, L"LIST", type, data));

    ASSERT_TRUE(Read(KEY_WOW64_32KEY, key_, L"UPPER", type, data));
    EXPECT_FALSE(Read(KEY_WOW64_64KEY, key_, L"UPPER", type, data));

    ASSERT_TRUE(Read(KEY_WOW64_32KEY, key_, L"TEXT", type, data));
    EXPECT_EQ(REG_SZ, type);
    EXPECT_EQ(Wide(L"hello"), data);

    ASSERT_TRUE(Read(KEY_WOW64_32KEY, key_, L"Q", type, data));
    EXPECT_EQ(REG_QWORD, type);
    const unsigned long long q = 0x100000000ULL;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&q), 8), data);

    ASSERT_TRUE(Read(KEY_WOW64_32KEY, key_, L"SZ", type, data));
    EXPECT_EQ(Wide(L"typed"), data);
    // The same @path;name@ form reads a value back when used as a macro: a DWORD comes back in
    // decimal, 0x10 as 16, and a multi-string is joined with '|' again.
    EXPECT_EQ(L"16", engine_.ExpandMacro(L"@%K%;DW@"));
    EXPECT_EQ(L"one|two", engine_.ExpandMacro(L"@%K%;LIST;x64@"));
}

TEST_F(VariableActionsTest, LetDeletesValuesAndKeysInTheNamedView)
{
    // Prepares sub in both views and one in the 32-bit view, so that each later deletion can be
    // checked against a neighbour that has to survive it.
    Run(L"[MAIN]\nLET=W\n[W]\n@%K%\\sub;V;x64@=64\n@%K%\\sub;V@=32\n@%K%\\sub;W@=w\n@%K%\\one;V@=1\n");
    ASSERT_TRUE(KeyExists(KEY_WOW64_64KEY, key_ + L"\\sub"));
    ASSERT_TRUE(KeyExists(KEY_WOW64_32KEY, key_ + L"\\sub"));
    // Without a value, two parts delete the named value W, and a single part deletes the whole
    // key. V beside W must stay.
    Run(L"[MAIN]\nLET=D\n[D]\n@%K%\\sub;W@\n@%K%\\one@\n");
    DWORD type;
    std::string data;
    EXPECT_FALSE(Read(KEY_WOW64_32KEY, key_ + L"\\sub", L"W", type, data));
    EXPECT_TRUE(Read(KEY_WOW64_32KEY, key_ + L"\\sub", L"V", type, data));
    EXPECT_FALSE(KeyExists(KEY_WOW64_32KEY, key_ + L"\\one"));
    // An empty part ends the list as in every other list: one part, the key in the default view.
    Run(L"[MAIN]\nLET=D\n[D]\n@%K%\\sub;;x64@\n");
    EXPECT_FALSE(KeyExists(KEY_WOW64_32KEY, key_ + L"\\sub"));
    EXPECT_TRUE(KeyExists(KEY_WOW64_64KEY, key_ + L"\\sub"));
    // Four or more parts name a key only when part two is empty (an expansion to nothing).
    Run(L"[MAIN]\nLET=D\n[D]\n@%K%\\sub;named;x64;more@\n");
    EXPECT_TRUE(KeyExists(KEY_WOW64_64KEY, key_ + L"\\sub"));
    engine_.Variables().SetString(L"NOTHING", L"");
    // The reference is split before %NOTHING% is expanded, so the empty part does not end the list
    // here. Four parts remain with part two empty, and the key goes from the view named in part
    // three.
    Run(L"[MAIN]\nLET=D\n[D]\n@%K%\\sub;%NOTHING%;x64;more@\n");
    EXPECT_FALSE(KeyExists(KEY_WOW64_64KEY, key_ + L"\\sub"));
}

// The reference of a registry line is a list like every other: blanks around parts, quotes and
// bracket runs as in any value list, each part expanded after the split.
TEST_F(VariableActionsTest, LetRegistryReferenceTable)
{
    engine_.Variables().SetString(L"NOTHING", L"");
    engine_.Variables().SetString(L"SEMI", L"a;b");
    // One script line with the single view, name, type and raw bytes it has to produce.
    struct Row {
        const wchar_t* line;
        REGSAM view;
        const wchar_t* name;  // nullptr: nothing is written in either view
        DWORD type;
        std::string data;
    };
    // The SEMI row shows the order of work: the split sees %SEMI%, and the ';' that appears on
    // expansion stays part of the name a;b. The quoted row reaches the same kind of name through
    // quotes. An expansion to nothing as part two addresses the unnamed value, and four parts with
    // a value write nothing.
    const Row rows[] = {
        {L"@%K%;DW@=DWORD,0x10", KEY_WOW64_32KEY, L"DW", REG_DWORD, Dword(16)},
        {L"@%K%;LIST;x64@=MULTI_SZ,\"one|two\"", KEY_WOW64_64KEY, L"LIST", REG_MULTI_SZ,
         Wide(std::wstring(L"one\0two", 7), true)},
        {L"@%K%;UPPER;X64@=up", KEY_WOW64_32KEY, L"UPPER", REG_SZ, Wide(L"up")},
        {L"@%K%;TEXT@=hello,world", KEY_WOW64_32KEY, L"TEXT", REG_SZ, Wide(L"hello")},
        {L"@%K%;%NOTHING%@=unnamed", KEY_WOW64_32KEY, L"", REG_SZ, Wide(L"unnamed")},
        {L"@ %K% ;  SPACED  ; x64 @=s", KEY_WOW64_64KEY, L"SPACED", REG_SZ, Wide(L"s")},
        {L"@%K%;\"semi;colon\"@=q", KEY_WOW64_32KEY, L"semi;colon", REG_SZ, Wide(L"q")},
        {L"@%K%;%SEMI%@=run", KEY_WOW64_32KEY, L"a;b", REG_SZ, Wide(L"run")},
        {L"@%K%;FOUR;x64;more@=v", KEY_WOW64_64KEY, nullptr, 0, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(row.line)));
        // Each row starts without the key in either view; otherwise a key left by the previous row
        // would spoil the KeyExists checks.
        TearDown();
        Run(std::wstring(L"[MAIN]\nLET=P\n[P]\n") + row.line + L"\n");
        DWORD type = 0;
        std::string data;
        if (!row.name) {
            EXPECT_FALSE(KeyExists(KEY_WOW64_32KEY, key_));
            EXPECT_FALSE(KeyExists(KEY_WOW64_64KEY, key_));
            continue;
        }
        ASSERT_TRUE(Read(row.view, key_, row.name, type, data));
        EXPECT_EQ(row.type, type);
        EXPECT_EQ(row.data, data);
        // The key itself must be missing in the other view, which is stricter than checking that
        // the value is absent there.
        const REGSAM other = row.view == KEY_WOW64_32KEY ? KEY_WOW64_64KEY : KEY_WOW64_32KEY;
        EXPECT_FALSE(KeyExists(other, key_)) << "written in one view only";
    }
}

TEST_F(VariableActionsTest, OverlongListIsRefusedNotCut)
{
    engine_.Variables().SetString(L"LONG", std::wstring(1100, L'x'));
    // The 1100-character list leaves no value in either view, not even a shortened one, and the
    // short list after it is still written.
    Run(L"[MAIN]\nLET=P\n[P]\n@%K%;L@=MULTI_SZ,%LONG%\n@%K%;L;x64@=MULTI_SZ,%LONG%\n@%K%;OK@=MULTI_SZ,a|b\n");
    DWORD type;
    std::string data;
    EXPECT_FALSE(Read(KEY_WOW64_32KEY, key_, L"L", type, data));
    EXPECT_FALSE(Read(KEY_WOW64_64KEY, key_, L"L", type, data));
    EXPECT_TRUE(Read(KEY_WOW64_32KEY, key_, L"OK", type, data));
}

TEST_F(VariableActionsTest, CalcTable)
{
    // The expected text is what the variable holds afterwards, so a result of 65535 appears as
    // DIV_ZERO.
    struct Case { const wchar_t* expression; const wchar_t* expected; };
    // 2+3*4 is (2+3)*4 = 20. 7/0+1 continues from 65535 to 65536, since '+' does not stop the
    // evaluation, whereas 7/0/2 stops at the second '/'. 4294967295 is clamped to 2147483647
    // first, and adding 2 wraps to -2147483647.
    const Case cases[] = {
        // left to right, no precedence; division by 0 and the number 65535 both read DIV_ZERO
        {L"2+3*4", L"20"},        {L"7/0", L"DIV_ZERO"},     {L"7/0+1", L"65536"},  {L"10%3", L"1"},
        {L"7/0/2", L"DIV_ZERO"},  {L"65535", L"DIV_ZERO"},   {L"65536-1", L"DIV_ZERO"}, {L"9%0", L"DIV_ZERO"},
        {L" 1 + 0x10 ", L"17"},   {L"", L"0"},               {L"65535+1", L"65536"},
        // a '/' or '%' read while the running value is 65535 stops there
        {L"65535/1+7", L"DIV_ZERO"}, {L"1+65534%2*9", L"DIV_ZERO"}, {L"65535*2", L"131070"},
        // signed 32 bits
        {L"0-1", L"-1"},          {L"0-7", L"-7"},           {L"0-7/2", L"-3"},     {L"0-7%2", L"-1"},
        {L"0-7*0-3", L"-3"},      {L"5-10/5", L"-1"},
        // wrap-around, and numbers beyond 32 bits clamped as wcstol clamps them
        {L"2147483647+1", L"-2147483648"}, {L"0-2147483647-1-1", L"2147483647"},
        {L"4294967295+2", L"-2147483647"}, {L"65536*65536", L"0"}, {L"0-2147483648", L"-2147483647"},
    };
    for (const Case& c : cases) {
        // The quotes keep the outer blanks, and they make the empty expression a present but empty
        // value, which evaluates to 0 instead of leaving R alone.
        Run(std::wstring(L"[MAIN]\nCALC=P\n[P]\n%R%=\"") + c.expression + L"\"\n");
        EXPECT_EQ(c.expected, engine_.Variables().GetString(L"R")) << c.expression;
    }
}

// INT32_MIN / -1 has no 32-bit result and traps on x86 when divided in 32 bits; here it has to
// come back as INT32_MIN. Division truncates towards zero, so -7/2 is -3 with remainder -1.
TEST(CalcOperator, WrapsAroundAndNeverTraps)
{
    struct Case { int32_t value; wchar_t op; int32_t number; int32_t expected; };
    const Case cases[] = {
        {INT32_MIN, L'/', -1, INT32_MIN}, {INT32_MIN, L'%', -1, 0},          {INT32_MIN, L'*', -1, INT32_MIN},
        {INT32_MAX, L'+', 1, INT32_MIN},  {INT32_MIN, L'-', 1, INT32_MAX},   {-7, L'/', 2, -3},
        {-7, L'%', 2, -1},                {7, L'/', -2, -3},                 {7, L'/', 0, kCalcDivisionByZero},
        {-7, L'%', 0, kCalcDivisionByZero},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ApplyCalcOperator(c.value, c.op, c.number)) << c.value << ' ' << char(c.op) << ' ' << c.number;
}

TEST_F(VariableActionsTest, CalcWithoutAValueLeavesTheVariable)
{
    engine_.Variables().SetString(L"BARE", L"before");
    engine_.Variables().SetString(L"EMPTY", L"before");
    // A key on its own and a key followed by '=' with nothing behind it both count as having no
    // value. Neither ends the section, so AFTER is still computed.
    Run(L"[MAIN]\nCALC=P\n[P]\n%BARE%\nEMPTY=\nAFTER=1+1\n");
    EXPECT_EQ(L"before", engine_.Variables().GetString(L"BARE"));
    EXPECT_EQ(L"before", engine_.Variables().GetString(L"EMPTY"));
    EXPECT_EQ(L"2", engine_.Variables().GetString(L"AFTER"));
}

TEST_F(VariableActionsTest, CalcNamesInstallTimeAndLongExpressions)
{
    engine_.Variables().SetString(L"INSTALLTIME_MIN", L"10");
    engine_.Variables().SetString(L"X", L"4");
    // 5+5 equals INSTALLTIME_MIN, so 5 is added and 15 is stored, with the name matched in lower
    // case. %X% is replaced before the calculation, giving 4*2. The 300 digits exceed the
    // expression limit.
    Run(L"[MAIN]\nCALC=P\n[P]\nPLAIN=%X%*2\ninstalltime_max=5+5\n%LONGER%=" + std::wstring(300, L'1') + L"\nAFTER=1\n");
    EXPECT_EQ(L"8", engine_.Variables().GetString(L"PLAIN"));
    EXPECT_EQ(L"15", engine_.Variables().GetString(L"INSTALLTIME_MAX"));
    EXPECT_FALSE(engine_.Variables().IsDefined(L"LONGER"));
    EXPECT_FALSE(engine_.Variables().IsDefined(L"AFTER"));  // a long expression ends the section
}

TEST_F(VariableActionsTest, UrlEncode)
{
    // The script writes a quote inside a quoted value as \" and the handler receives a plain
    // quote. The 600-character value is over the limit of 511 and gives an empty variable, not a
    // cut one.
    Run(L"[MAIN]\nURLENCODE=P\n[P]\n%U%=\"a b,\\\"c\\\"<d>\"\n%E%\nNOPERCENT=x\n%L%=" + std::wstring(600, L'x') + L"\n");
    EXPECT_EQ(L"a+b%2c&quot;c&quot;&lt;d&gt;", engine_.Variables().GetString(L"U"));
    EXPECT_FALSE(engine_.Variables().IsDefined(L"E"));
    EXPECT_FALSE(engine_.Variables().IsDefined(L"NOPERCENT"));
    EXPECT_EQ(L"", engine_.Variables().GetString(L"L"));
    EXPECT_EQ(511u, UrlEncodeText(std::wstring(511, L'x')).size());
    // Six characters of &quot; after 509 would make 515, so the piece is dropped whole and 509
    // remain.
    EXPECT_EQ(509u, UrlEncodeText(std::wstring(509, L'x') + L"\"").size());  // the replacement does not fit
}

TEST_F(VariableActionsTest, DecryptUnscramblesAndKeepsTheResultSecret)
{
    const std::wstring plain = L"p@ss word";
    // Scrambling twice with one key restores the text, so the same function prepares the input
    // that DECRYPT has to undo.
    const std::wstring scrambled = ScrambleText(plain, kDefaultDecryptKey);
    EXPECT_EQ(plain, ScrambleText(scrambled, kDefaultDecryptKey));
    // The scrambled text reaches the script through a variable because its characters are
    // arbitrary; as an expansion it is inserted after the line has been split.
    engine_.Variables().SetString(L"SCRAMBLED", scrambled);
    LogCapture log;
    // LOG runs after DECRYPT in the same section, so it expands PW when the name is already marked
    // secret and has to print the mask.
    Run(L"[MAIN]\nDECRYPT=P\nLOG=secret is %PW%\n[P]\n%PW%=%SCRAMBLED%\n");
    EXPECT_EQ(plain, engine_.Variables().GetString(L"PW"));
    EXPECT_TRUE(engine_.Variables().IsSecret(L"PW"));
    EXPECT_TRUE(log.Contains(L"secret is ********")) << log.Text();
    EXPECT_FALSE(log.Contains(plain));
}

TEST_F(VariableActionsTest, DecryptKeyIsASettingOfTheLauncherIni)
{
    enginetest::RecorderWindow window;
    testsupport::WriteUtf16Ini(script_, L"[KELVOR]\nSCRIPT=NONE\nDECRYPT_KEY=0x0101\n");
    engine_.NotifyInterfaceIdle();
    // GetDecryptKey reads from the engine's own ini path, so the engine is started on this file
    // first, and the run has to end before the script is replaced.
    ASSERT_TRUE(engine_.Start(script_, window.hwnd(), nullptr, L""));
    ASSERT_TRUE(window.WaitFor(0x46A, 5000));
    ASSERT_TRUE(engine_.WaitForThreadEnd(5000));
    engine_.Stop();
    EXPECT_EQ(0x0101, GetDecryptKey(engine_));
    engine_.Variables().SetString(L"S", ScrambleText(L"abc", 0x0101));
    // The setting is repeated because DECRYPT reads it again from the file; without it the default
    // key would apply. With 0x0101, 'a' (0x61) is stored as 0x160 and turns back into 0x61.
    testsupport::WriteUtf16Ini(script_, L"[KELVOR]\nDECRYPT_KEY=0x0101\n[MAIN]\nDECRYPT=P\n[P]\n%PW%=%S%\n");
    // This test writes the file itself instead of using Run, so it has to clear the cache too.
    engine_.IniCache().Clear();
    ExecuteAction(engine_, script_, L"MAIN");
    EXPECT_EQ(L"abc", engine_.Variables().GetString(L"PW"));
}

TEST_F(VariableActionsTest, GetHkcuReadsTheUsersValue)
{
    const testsupport::ScratchKey scratch(L"Hkcu");
    const std::wstring path = scratch.path();
    win::UniqueKey key;
    ASSERT_EQ(ERROR_SUCCESS,
              RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, key.put(), nullptr));
    const wchar_t text[] = L"user value";
    RegSetValueExW(key.get(), L"NAME", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    const DWORD number = 42;
    RegSetValueExW(key.get(), L"NUM", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    key.reset();
    // RETURN is given once with percent signs and once without; both name the variable. The third
    // section points at a missing key, which must still define its variable, as empty text.
    Run(L"[MAIN]\nGET_HKCU=A\nGET_HKCU=B\nGET_HKCU=C\n[A]\nFILE=" + path + L"\nKEY=NAME\nRETURN=%OUT_A%\n[B]\nFILE=" +
        path + L"\nKEY=NUM\nRETURN=OUT_B\n[C]\nFILE=" + path + L"\\missing\nKEY=NAME\nRETURN=OUT_C\n");
    EXPECT_EQ(L"user value", engine_.Variables().GetString(L"OUT_A"));
    EXPECT_EQ(L"42", engine_.Variables().GetString(L"OUT_B"));
    EXPECT_TRUE(engine_.Variables().IsDefined(L"OUT_C"));
    EXPECT_EQ(L"", engine_.Variables().GetString(L"OUT_C"));
}

TEST_F(VariableActionsTest, ListElementAndBackslash)
{
    engine_.Variables().SetString(L"NONE", L"before");
    // The index counts from 0, so 2 picks z. RMBACKSLASH puts its result in a variable of its own
    // name, and a path without a trailing backslash passes unchanged.
    Run(L"[MAIN]\nGETSTRING_FROMLIST=PICK,\"x,y,z\",2\nGETSTRING_FROMLIST=NONE,\"x,y\",5\nRMBACKSLASH=C:\\dir\\\n"
        L"RMBACKSLASH=C:\\dir\n");
    EXPECT_EQ(L"z", engine_.Variables().GetString(L"PICK"));
    EXPECT_EQ(L"before", engine_.Variables().GetString(L"NONE")) << "an index outside the list changes nothing";
    EXPECT_EQ(L"C:\\dir", engine_.Variables().GetString(L"RMBACKSLASH"));
    Run(L"[MAIN]\nRMBACKSLASH=D:\\\n");
    EXPECT_EQ(L"D:", engine_.Variables().GetString(L"RMBACKSLASH"));
}

TEST_F(VariableActionsTest, DeleteRegRemovesOneLevelOfSubKeys)
{
    // Two sub-keys show that the deletion goes on after the first, and the x64 value creates a
    // twin key that has to survive.
    Run(L"[MAIN]\nLET=W\n[W]\n@%K%\\a;V@=1\n@%K%\\b;V@=1\n@%K%;V@=1\n@%K%;V;x64@=1\n");
    Run(L"[MAIN]\nDELETEREG=%K%\n");
    EXPECT_FALSE(KeyExists(KEY_WOW64_32KEY, key_));
    EXPECT_TRUE(KeyExists(KEY_WOW64_64KEY, key_));  // the default view only
}

TEST_F(VariableActionsTest, DeleteRegStopsAtADeeperTree)
{
    Run(L"[MAIN]\nLET=W\n[W]\n@%K%\\a\\deep;V@=1\n");
    LogCapture log;
    // The sub-key a cannot be deleted while deep exists, so both failure messages appear, the tree
    // stays, and the next action of the section still runs.
    Run(L"[MAIN]\nDELETEREG=%K%\nLOG=after-deletereg\n");
    EXPECT_TRUE(log.Contains(L"Delete One Log Registry failed.")) << log.Text();
    EXPECT_TRUE(log.Contains(L"Delete All Log Registry failed."));
    EXPECT_TRUE(log.Contains(L"after-deletereg"));
    EXPECT_TRUE(KeyExists(KEY_WOW64_32KEY, key_ + L"\\a\\deep"));
}
