// The variable store: names, numbers, and the save and load of the rerun section.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "ini_cache.h"
#include "variables.h"


TEST(Variables, NamesAreCaseInsensitiveAndReadingEntersUnknownNames)
{
    // Names are stored upper-cased, so "src", "SRC" and "Src" all reach one entry.
    KV4VARMACRO store;
    store.SetString(L"src", L"D:\\");
    EXPECT_EQ(L"D:\\", store.GetString(L"SRC"));
    // The order matters here: IsDefined only looks, while GetString on the next line enters the
    // name with an empty value, which is why the second IsDefined gives true.
    EXPECT_FALSE(store.IsDefined(L"NOSUCH"));
    EXPECT_EQ(L"", store.GetString(L"nosuch"));
    EXPECT_TRUE(store.IsDefined(L"NOSUCH"));
    store.Delete(L"Src");
    EXPECT_FALSE(store.IsDefined(L"SRC"));
}

TEST(Variables, NumbersAreWrittenSignedAndReadInBaseZero)
{
    KV4VARMACRO store;
    struct Case { const wchar_t* text; DWORD asUnsigned; int asSigned; };
    // Both readers go through wcstoul in base 0. "010" is octal and gives 8, "-1" wraps to
    // 0xFFFFFFFF and comes back as -1 after the cast to int, "7abc" stops at the first character
    // that is no digit, and an empty text gives 0.
    const Case cases[] = {
        {L"", 0, 0}, {L"12", 12, 12}, {L"0x10", 16, 16}, {L"010", 8, 8}, {L"-1", 0xFFFFFFFF, -1}, {L"7abc", 7, 7},
    };
    for (const Case& c : cases) {
        store.SetString(L"N", c.text);
        EXPECT_EQ(c.asUnsigned, store.GetUInt(L"N")) << c.text;
        EXPECT_EQ(c.asSigned, store.GetInt(L"n")) << c.text;
    }
    store.SetInt(L"N", -5);
    EXPECT_EQ(L"-5", store.GetString(L"N"));
}

TEST(Variables, RerunEscapesRoundTrip)
{
    // The values ending in a backslash take the special escape: "D:\" is written as "D:\B",
    // because a doubled backslash would stand right before the closing quote of the INI entry.
    const wchar_t* values[] = {L"plain", L"a\nb\rc", L"C:\\Temp\\x", L"D:\\", L"\\\\server\\share\\", L"", L"x\\"};
    for (const wchar_t* value : values)
        EXPECT_EQ(value, UnescapeRerunValue(EscapeRerunValue(value))) << value;
    EXPECT_EQ(L"a\\nb\\\\c", EscapeRerunValue(L"a\nb\\c"));
    // A single backslash at the very end has no partner to decode and is dropped.
    EXPECT_EQ(L"ab", UnescapeRerunValue(L"ab\\"));
}

TEST(Variables, SaveAndLoadKeepEveryValue)
{
    testsupport::TempDir dir;
    const std::wstring file = dir.file(L"sub\\rerun.ini");  // the folder is created on save
    KV4VARMACRO store;
    struct Case { const wchar_t* name; const wchar_t* value; };
    // These values mix quotes, line breaks and backslashes, which the escape and the quoting must
    // handle together. BOTH_SLASHES, a\'b"c\, is first escaped to a\\'b"c\B; as it holds a double
    // quote it then goes between single quotes, and its own single quote gets one more backslash.
    const Case cases[] = {
        {L"PLAIN", L"hello world"},  {L"DRIVE", L"D:\\"},          {L"PATH", L"C:\\Program Files\\X"},
        {L"QUOTED", L"say \"hi\""},  {L"SINGLE", L"it's"},        {L"EMPTY", L""},
        {L"LINES", L"one\ntwo\r"},   {L"COMMA", L"a,b;c"},        {L"UNC", L"\\\\srv\\share\\"},
        {L"BOTH", L"say \"it's\""}, {L"BOTH_EDGES", L"'\"x\"'"},  {L"BOTH_SLASHES", L"a\\'b\"c\\"},
        {L"BOTH_LINES", L"it's\r\n\"two\"\\\\'"},
    };
    for (const Case& c : cases)
        store.SetString(c.name, c.value);
    // An entry without a name cannot be written as a key, so SaveSection leaves it out and the
    // loaded store must not have it.
    store.SetString(L"", L"nameless");
    ASSERT_TRUE(store.SaveSection(L"VARIABLE", file));

    KV4VARMACRO loaded;
    // LoadSection swaps in a whole new table rather than merging, so a variable set before the
    // load must be gone afterwards.
    loaded.SetString(L"STALE", L"1");
    ASSERT_TRUE(loaded.LoadSection(file, L"VARIABLE"));
    for (const Case& c : cases)
        EXPECT_EQ(c.value, loaded.GetString(c.name)) << c.name;
    EXPECT_FALSE(loaded.IsDefined(L"STALE"));
    EXPECT_FALSE(loaded.IsDefined(L""));
    EXPECT_EQ(sizeof cases / sizeof cases[0], loaded.Count() - 0);
}

TEST(Variables, DoubleQuotedValueIsWrittenBetweenSingleQuotes)
{
    testsupport::TempDir dir;
    const std::wstring file = dir.file(L"rerun.ini");
    KV4VARMACRO store;
    store.SetString(L"Q", L"say \"hi\"");
    ASSERT_TRUE(store.SaveSection(L"VARIABLE", file));
    const std::wstring text = testsupport::ReadUtf16(file);
    EXPECT_EQ(wchar_t(0xFEFF), text[0]);  // the loader reads UTF-16 only
    EXPECT_NE(std::wstring::npos, text.find(L"Q='say \"hi\"'")) << text;
}

TEST(Variables, SecretsNeverReachTheRerunFile)
{
    testsupport::TempDir dir;
    const std::wstring file = dir.file(L"rerun.ini");
    KV4VARMACRO store;
    // PXPSD is left out by its name alone and needs no MarkSecret; DECRYPTED is left out only
    // because it is marked below, in another case than it was set.
    store.SetString(L"PXPSD", L"proxy-secret");
    store.SetString(L"PLAIN", L"visible");
    store.SetString(L"DECRYPTED", L"decrypted-secret");
    store.MarkSecret(L"decrypted");
    ASSERT_TRUE(store.SaveSection(L"VARIABLE", file));
    const std::string bytes = testsupport::ReadBytes(file);
    const std::wstring wide = testsupport::ReadUtf16(file);
    // The file is searched both as raw bytes and as UTF-16 text, so a secret would be found in
    // either encoding.
    for (const char* secret : {"proxy-secret", "decrypted-secret"}) {
        EXPECT_EQ(std::string::npos, bytes.find(secret));
        EXPECT_EQ(std::wstring::npos, wide.find(std::wstring(secret, secret + strlen(secret))));
    }
    KV4VARMACRO loaded;
    ASSERT_TRUE(loaded.LoadSection(file, L"VARIABLE"));
    EXPECT_EQ(L"visible", loaded.GetString(L"PLAIN"));
    EXPECT_FALSE(loaded.IsDefined(L"PXPSD"));
}

TEST(Variables, LoadWithoutFileOrSectionKeepsTheStore)
{
    testsupport::TempDir dir;
    KV4VARMACRO store;
    store.SetString(L"KEEP", L"1");
    EXPECT_FALSE(store.LoadSection(dir.file(L"missing.ini"), L"VARIABLE"));
    // This file exists but has no VARIABLE section, which must fail just like a missing file and
    // leave KEEP in place.
    testsupport::WriteUtf16Ini(dir.file(L"other.ini"), L"[BEGIN]\nRERUN=X\n");
    EXPECT_FALSE(store.LoadSection(dir.file(L"other.ini"), L"VARIABLE"));
    EXPECT_EQ(L"1", store.GetString(L"KEEP"));
}

TEST(Variables, LoadUpperCasesNamesAndLaterDuplicatesWin)
{
    testsupport::TempDir dir;
    // Both spellings become the key NAME, and the later line overwrites the earlier one. A key
    // with nothing after the equals sign still defines its variable, with an empty value.
    testsupport::WriteUtf16Ini(dir.file(L"r.ini"), L"[VARIABLE]\nname=\"first\"\nNAME=\"second\"\nnovalue=\n");
    KV4VARMACRO store;
    ASSERT_TRUE(store.LoadSection(dir.file(L"r.ini"), L"VARIABLE"));
    EXPECT_EQ(L"second", store.GetString(L"NAME"));
    EXPECT_TRUE(store.IsDefined(L"NOVALUE"));
}
