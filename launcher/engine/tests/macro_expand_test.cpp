// Value expansion: INI, registry (both views) and variable references, escapes, and the wrappers.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "macro_expand.h"
#include "registry_helpers.h"
#include "script_engine.h"
#include "variables.h"
#include "win_handles.h"

using enginetest::UniqueName;

namespace {

class ExpandTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ini_ = dir_.file(L"ref.ini");
        // The file itself holds single backslashes in MULTI and PATH and a doubled one in ESC,
        // since the C++ literal halves them. The escape rules are applied when a value is read
        // through a reference.
        testsupport::WriteUtf16Ini(ini_, L"[S]\nKEY=value\nMULTI=two\\nlines\nPATH=C:\\Temp\nESC=a\\\\b\nFALLBACK=fb\n");
        engine_.Variables().SetString(L"SRC", L"D:\\media");
        engine_.Variables().SetString(L"INI", ini_);
        engine_.Variables().SetString(L"NAME", L"KEY");
        // INDIRECT holds the text of another reference, and E is defined but empty, which must
        // expand to nothing, unlike an undefined name, which stays as written.
        engine_.Variables().SetString(L"INDIRECT", L"%SRC%");
        engine_.Variables().SetString(L"E", L"");
    }
    testsupport::TempDir dir_;
    std::wstring ini_;
    CScriptEngine engine_;
};

}  // namespace

TEST_F(ExpandTest, VariableAndIniReferences)
{
    struct Case { std::wstring text; std::wstring expected; };
    // An INI reference has the form file;section;key with an optional second key, which is read
    // when the first is missing. Variables inside the backquotes are expanded even if the
    // reference then fails, which is why the unresolved rows show the full path of the INI file.
    // PATH loses its backslash because \T is no known escape and only the T is kept.
    const Case cases[] = {
        {L"%src%\\setup.exe", L"D:\\media\\setup.exe"},
        {L"%SRC%", L"D:\\media"},
        {L"%NOSUCH%", L"%NOSUCH%"},
        {L"100%", L"100%"},
        {L"50% of %SRC%", L"50% of %SRC%"},  // the lone sign pairs with the next one
        {L"%%", L"%%"},
        {L"a%E%b", L"ab"},
        {L"%INDIRECT%", L"%SRC%"},  // a value is not expanded again
        {L"`%INI%;S;KEY`", L"value"},
        {L"[`%INI%;s;%NAME%`]", L"[value]"},
        {L"`%INI%;S;NOKEY;FALLBACK`", L"fb"},
        {L"`%INI%;S;NOKEY;NOKEY2`", L"`" + ini_ + L";S;NOKEY;NOKEY2`"},
        {L"`%INI%;S;MULTI`", L"two\nlines"},
        {L"`%INI%;S;PATH`", L"C:Temp"},
        {L"`%INI%;S;ESC`", L"a\\b"},
        {L"`unterminated;S;KEY", L"`unterminated;S;KEY"},
        {L"`%INI%;S`", L"`" + ini_ + L";S`"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, engine_.ExpandMacro(c.text)) << c.text;
    // Expanding an unknown name must not define it; GetVariableMacroChar, tested below, does.
    EXPECT_FALSE(engine_.Variables().IsDefined(L"NOSUCH"));
}

TEST(ExpandEscapes, Rules)
{
    // A backslash before n or N gives a line break and a doubled one gives a single backslash.
    // Before another character, or at the end of the text, it is dropped.
    EXPECT_EQ(L"a\nb", ExpandEscapes(L"a\\nb"));
    EXPECT_EQ(L"a\nb", ExpandEscapes(L"a\\Nb"));
    EXPECT_EQ(L"a\\b", ExpandEscapes(L"a\\\\b"));
    EXPECT_EQ(L"ab", ExpandEscapes(L"a\\b"));
    EXPECT_EQ(L"ab", ExpandEscapes(L"ab\\"));
}

namespace {

// A test key under HKEY_LOCAL_MACHINE that is removed again at the end of the scope. The process
// needs the right to write there.
struct ScopedHklmKey {
    explicit ScopedHklmKey(const std::wstring& name) : path(L"SOFTWARE\\KvEngineTest\\" + name) {}
    ~ScopedHklmKey()
    {
        // The two views keep separate copies of the key, so each one is deleted by itself.
        // Deleting a view that was never written just fails, and that result is not needed.
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) {
            RegDeleteKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), view, 0);
        }
    }
    void Write(REGSAM view, const wchar_t* name, DWORD type, const void* data, DWORD bytes) const
    {
        win::UniqueKey key;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE | view,
                                                 nullptr, key.put(), nullptr));
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.get(), name, 0, type, static_cast<const BYTE*>(data), bytes));
    }
    void WriteText(REGSAM view, const wchar_t* name, const std::wstring& text) const
    {
        // The registry counts bytes and the terminator belongs to the text: "x" is stored as 4
        // bytes.
        Write(view, name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2));
    }
    std::wstring path;
};

}  // namespace

TEST_F(ExpandTest, RegistryReferencesReadTheViewTheyName)
{
    ScopedHklmKey key(UniqueName(L"expand"));
    key.WriteText(KEY_WOW64_32KEY, L"V", L"thirty-two");
    key.WriteText(KEY_WOW64_64KEY, L"V", L"sixty-four");
    key.WriteText(KEY_WOW64_64KEY, L"ONLY64", L"x");
    // The literal adds its own terminator after the written one. The data thus ends with the two
    // zeros that REG_MULTI_SZ requires.
    const wchar_t multi[] = L"a\0b\0c\0";
    key.Write(KEY_WOW64_32KEY, L"M", REG_MULTI_SZ, multi, sizeof multi);
    // Stored as 0xFFFFFFFE and expected back as "-2", so a DWORD is shown as a signed number.
    const DWORD minusTwo = static_cast<DWORD>(-2);
    key.Write(KEY_WOW64_32KEY, L"D", REG_DWORD, &minusTwo, sizeof minusTwo);
    const DWORD empty = 0;
    key.Write(KEY_WOW64_32KEY, L"B", REG_BINARY, &empty, sizeof empty);
    engine_.Variables().SetString(L"K", key.path);

    struct Case { std::wstring text; std::wstring expected; };
    // Only the exact lower-case "x64" selects the 64-bit view; "X64" and other words read the
    // 32-bit one. There is no fallback between the views, so ONLY64 without x64 stays unresolved.
    const Case cases[] = {
        {L"@%K%;V@", L"thirty-two"},
        {L"@%K%;V;x64@", L"sixty-four"},
        {L"@%K%;V;X64@", L"thirty-two"},
        {L"@%K%;V;other@", L"thirty-two"},
        {L"@%K%;ONLY64@", L"@%K%;ONLY64@"},
        {L"@%K%;ONLY64;x64@", L"x"},
        {L"@%K%;M@", L"a|b|c"},
        {L"@%K%;D@", L"-2"},
        {L"@%K%;B@", L""},  // exists, but of a type without text
        {L"@%K%;MISSING@", L"@%K%;MISSING@"},
        {L"@%K%@", L"@%K%@"},
        {L"mail@host", L"mail@host"},
        {L"[@%K%;V@]", L"[thirty-two]"},
    };
    for (const Case& c : cases) {
        std::wstring expected = c.expected;
        // an unresolved reference keeps its text; the variable pass then expands %K% inside it
        for (size_t at; (at = expected.find(L"%K%")) != std::wstring::npos;)
            expected.replace(at, 3, key.path);
        EXPECT_EQ(expected, engine_.ExpandMacro(c.text)) << c.text;
    }
}

TEST_F(ExpandTest, WrappersCopyBoundedAndLogFailures)
{
    enginetest::LogCapture log;
    wchar_t buffer[8];
    EXPECT_EQ(0u, MacroExpand(buffer, L"%NAME%", 8));
    EXPECT_STREQ(L"KEY", buffer);
    // D:\media has 8 characters and needs 9 with its terminator, so 7 of them are kept and the
    // code for an insufficient buffer is returned. A size of 0 is an invalid argument instead.
    EXPECT_EQ(0x8007007Au, MacroExpand(buffer, L"%SRC%", 8));
    EXPECT_STREQ(L"D:\\medi", buffer);
    EXPECT_EQ(0x80070057u, MacroExpand(buffer, L"x", 0));
    // The log line carries the source text, not the expanded value.
    EXPECT_TRUE(log.Contains(L"MacroExpand failed:8007007a:%SRC%")) << log.Text();

    wchar_t* heap = nullptr;
    // The result is allocated on the process heap and belongs to the caller, who releases it with
    // HeapFree.
    ASSERT_EQ(0u, MacroExpandEx(&heap, L"<%SRC%>"));
    EXPECT_STREQ(L"<D:\\media>", heap);
    HeapFree(GetProcessHeap(), 0, heap);
    ExpandedText record{};
    ASSERT_EQ(0u, MacroExpandEx(L"%NAME%", &record));
    EXPECT_STREQ(L"KEY", record.buffer);
    // The length counts the terminator: three characters and one zero.
    EXPECT_EQ(4u, record.length);
    HeapFree(GetProcessHeap(), 0, record.buffer);

    wchar_t* value = nullptr;
    // Reading an undefined variable this way succeeds with an empty text and defines the variable
    // as a side effect.
    ASSERT_EQ(0u, GetVariableMacroChar(&value, L"NOSUCH2"));
    EXPECT_STREQ(L"", value);
    HeapFree(GetProcessHeap(), 0, value);
    EXPECT_TRUE(engine_.Variables().IsDefined(L"NOSUCH2"));
    EXPECT_TRUE(SetVariableMacroInt(L"count", -3));
    EXPECT_EQ(L"-3", GetVariableMacroChar(std::wstring(L"COUNT")));
    // The stored text "-3" comes back as an unsigned value, so -3 reads as 0xFFFFFFFD.
    EXPECT_EQ(0xFFFFFFFDu, GetVariableMacroInt(L"COUNT"));
}

// A result past the limit (here one character past it, through the variable pass or through the
// parts of an INI reference) fails everywhere with its log line and gives no value; one that
// reaches the limit exactly is whole.
TEST_F(ExpandTest, ExpansionPastTheLimitGivesNoValue)
{
    // HALF twice fills the limit exactly, which works only while the limit is an even number. OVER
    // twice goes two characters past it, and HALF twice with an x goes one past.
    engine_.Variables().SetString(L"HALF", std::wstring(kMaxExpansionChars / 2, L'h'));
    engine_.Variables().SetString(L"OVER", std::wstring(kMaxExpansionChars / 2 + 1, L'o'));
    std::wstring whole;
    ASSERT_TRUE(engine_.ExpandMacro(L"%HALF%%HALF%", whole));
    EXPECT_EQ(kMaxExpansionChars, whole.size());

    for (const std::wstring source : {L"%OVER%%OVER%", L"`%INI%;S;%OVER%%OVER%`", L"%HALF%%HALF%x"}) {
        enginetest::LogCapture log;
        std::wstring out = L"stale";
        EXPECT_FALSE(engine_.ExpandMacro(source, out)) << source;
        EXPECT_EQ(L"", out) << source;
        EXPECT_EQ(L"", engine_.ExpandMacro(source)) << source;
        wchar_t buffer[8] = L"stale";
        EXPECT_EQ(kExpansionTooLong, MacroExpand(buffer, source.c_str(), 8)) << source;
        // A result that is merely too long for the buffer leaves its cut text there, but one past
        // the limit leaves an empty text.
        EXPECT_STREQ(L"", buffer);
        // The value 1 is a marker that is never dereferenced or freed. It shows that a failing
        // call sets the pointer to null, so a caller does not free a leftover address.
        wchar_t* heap = reinterpret_cast<wchar_t*>(1);
        EXPECT_EQ(kExpansionTooLong, MacroExpandEx(&heap, source.c_str())) << source;
        EXPECT_EQ(nullptr, heap);
        ExpandedText record{reinterpret_cast<wchar_t*>(1), 9};
        EXPECT_EQ(kExpansionTooLong, MacroExpandEx(source.c_str(), &record)) << source;
        EXPECT_EQ(nullptr, record.buffer);
        EXPECT_EQ(0u, record.length);
        // The prefixes differ in "Fail" and "failed", so the exact wording of each log line is
        // fixed here.
        for (const wchar_t* line : {L"MacroExpand failed:8007007a:", L"MacroExpandEx Fail:8007007a:",
                                    L"MacroExpandEx failed:8007007a:"})
            EXPECT_TRUE(log.Contains(line + source)) << line << source;
    }
}

TEST_F(ExpandTest, LogExpansionMasksSecrets)
{
    engine_.Variables().SetString(L"PXPSD", L"hunter2");
    engine_.Variables().SetString(L"PLAIN", L"ok");
    EXPECT_EQ(L"hunter2", engine_.ExpandMacro(L"%PXPSD%"));
    // The lower-case spelling is masked as well, while an ordinary variable next to it is still
    // expanded.
    EXPECT_EQ(std::wstring(L"p=") + kSecretMask + L" ok", engine_.ExpandMacroForLog(L"p=%pxpsd% %PLAIN%"));
    enginetest::LogCapture log;
    // Log expands the references itself, with the mask. A caller has to pass the reference and not
    // a value it has already expanded, since the name is what shows that the value is secret.
    engine_.Log(L"password %PXPSD%");
    EXPECT_TRUE(log.Contains(L"password ********"));
    EXPECT_FALSE(log.Contains(L"hunter2"));
}

TEST(EngineAccess, GlobalPointerFollowsTheEngine)
{
    // This holds only while no other engine is alive; the fixtures above destroy theirs at the end
    // of each test.
    EXPECT_EQ(nullptr, GetScriptEngine());
    wchar_t buffer[8];
    // Without an engine the call fails even for a text that contains no reference.
    EXPECT_NE(0u, MacroExpand(buffer, L"x", 8));
    {
        CScriptEngine engine;
        EXPECT_EQ(&engine, GetScriptEngine());
    }
    EXPECT_EQ(nullptr, GetScriptEngine());
}
