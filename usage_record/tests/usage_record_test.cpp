// ZorvikRecord end to end: the real DLL, the Velhub stand-in in the system folder, records and
// saved zrk files checked with an independent MD5/RC4, time zones in child processes.
#include <gtest/gtest.h>

#include <windows.h>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "record_api.h"
#include "record_check.h"
#include "reference_crypto.h"
#include "test_support.h"
#include "velhub_script.h"
#include "win_handles.h"

using namespace recordtest;
using recordcheck::Element;
using testsupport::TempDir;

namespace {

// Must equal the key in suite_id.cpp, or the library would read a store these tests did not write.
constexpr wchar_t kSuiteKey[] = L"Software\\Brivane\\ZORVIK";
constexpr char kGuid[] = "{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}";

// Returns void because the ASSERT macros need that; a failure ends this helper and not its caller.
// The byte count includes the terminating NUL, as REG_SZ data should.
void SetSuiteGuid(const std::wstring& value)
{
    win::UniqueKey key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, kSuiteKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                                             key.put(), nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key.get(), L"guid", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                            static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t))));
}

void RemoveSuiteStore()
{
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kSuiteKey);
}

// Widens char by char, which is right for ASCII text only.
std::wstring Wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

// Keeps the low word, the language identifier: LCID 0x0409 gives "1033".
std::string Locale()
{
    return std::to_string(GetSystemDefaultLCID() & 0xFFFF);
}

// Directories are skipped, which also drops "." and ".."; a folder that can't be searched counts
// as 0.
int FileCount(const std::wstring& folder)
{
    int count = 0;
    WIN32_FIND_DATAW fd;
    win::UniqueFind find(FindFirstFileW(testsupport::JoinPath(folder, L"*").c_str(), &fd));
    if (!find)
        return 0;
    do {
        if (!(fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            ++count;
    } while (FindNextFileW(find.get(), &fd));
    return count;
}

// Checks what every record holds and returns the deciphered payload.
std::string CheckRecord(const std::string& text, const char* root, const char* payloadElement)
{
    recordcheck::ParsedRecord record = recordcheck::Parse(text, root, payloadElement);
    // ASSERT can't be used in a function that returns a value, hence the EXPECT followed by an
    // early return with a text that equals no payload in these tests.
    EXPECT_TRUE(record.wellFormed) << record.error << "\n" << text;
    if (!record.wellFormed)
        return "(not well formed)";
    EXPECT_EQ(reference::Md5HexUpper(record.inner), record.sum) << "SUM must be the MD5 of the inner text";
    EXPECT_EQ("6.7", Element(record.inner, "Version"));
    EXPECT_EQ(Locale(), Element(record.inner, "Locale"));
    EXPECT_EQ(0u, record.inner.find("<Version>")) << "Version comes first";
    // The XOR fallback would decipher too, so the method is pinned to show that RC4 really ran.
    EXPECT_EQ("R", record.payloadMethod);
    bool ok = false;
    std::string payload = recordcheck::DecipherPayload(record, ok);
    EXPECT_TRUE(ok);
    return payload;
}

// Gives each test a fresh output folder, the scripted Velhub library in the system folder and a
// known identifier in the registry; tests that alter the last two rely on the next SetUp to
// restore them.
class UsageRecord : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here skips the test body, so tests may call through Api() without
        // checking the pointers.
        ASSERT_TRUE(Api().complete) << "ZorvikRecord.dll or one of its exports is missing";
        ASSERT_TRUE(InstallVelhub());
        SetSuiteGuid(Wide(kGuid));
    }
    void TearDown() override { RemoveSuiteStore(); }

    VelhubScript velhub;
    TempDir out{L"zrk"};
};

}  // namespace

// Follows one printer from scripted answers to saved file, then checks the values, the element
// order and the port handling.
TEST_F(UsageRecord, PrinterRecordIsSavedWithChecksumAndDecipherablePayload)
{
    PrinterAnswers answers;
    velhub.SetPort("USB001", answers);
    PLIdataContextW context = WideContext(out.path());

    ASSERT_EQ(1, Api().getPliW(&context, L"USB001"));

    std::string text = testsupport::ReadBytes(TodaysRecordFile(out.path(), L"USB001"));
    ASSERT_FALSE(text.empty()) << "no file USB001_yymmdd.zrk";
    EXPECT_EQ(std::string::npos, text.find('\0')) << "the file holds the record up to its NUL only";
    EXPECT_EQ(answers.pli, CheckRecord(text, "BrivaneZKPrinter", "PLI"));
    recordcheck::ParsedRecord record = recordcheck::Parse(text, "BrivaneZKPrinter", "PLI");
    // W, then major, minor, build, service pack major and minor, and osNumber, as WideContext sets
    // them.
    EXPECT_EQ("W.10.0.19045.1.2.3", Element(record.inner, "OSVersion"));
    EXPECT_EQ(answers.model, Element(record.inner, "DeviceID"));
    EXPECT_EQ(answers.serial, Element(record.inner, "SN"));
    EXPECT_EQ(answers.romVersion, Element(record.inner, "ROMVER"));
    EXPECT_EQ(kGuid, Element(record.inner, "ID"));
    // Element order of the inner text.
    std::vector<const char*> order = {"<Version>", "<OSVersion>", "<Date>", "<Locale>", "<Printer><DeviceID>",
                                      "<SN>", "<ROMVER>", "<ID>", "<PLI C=", "</Printer>"};
    // Each tag must start no earlier than the one before it; "<Printer><DeviceID>" also proves
    // that those two are adjacent.
    size_t last = 0;
    for (const char* tag : order) {
        size_t at = record.inner.find(tag);
        ASSERT_NE(std::string::npos, at) << tag;
        EXPECT_GE(at, last) << tag;
        last = at;
    }
    EXPECT_TRUE(record.inner.size() >= 10 && record.inner.compare(record.inner.size() - 10, 10, "</Printer>") == 0);
    EXPECT_EQ(1, velhub.Counter("Opened"));
    EXPECT_EQ(1, velhub.Counter("Closed"));
    EXPECT_EQ(20, velhub.Counter("LastMode"));
}

TEST_F(UsageRecord, ChangedInnerCharacterNoLongerMatchesTheSum)
{
    velhub.SetPort("USB001", PrinterAnswers{});
    PLIdataContextW context = WideContext(out.path());
    NewRomBuffer* rom = Api().getNewRomW(&context, L"USB001");
    ASSERT_NE(nullptr, rom);
    ASSERT_NE(NEWROM_FAILED, rom);
    char* text = Api().makePliW(&context, rom);
    GlobalFree(rom);
    ASSERT_NE(nullptr, text);
    // Parse keeps copies in std::string members, so the record can be freed straight after.
    recordcheck::ParsedRecord record = recordcheck::Parse(text, "BrivaneZKPrinter", "PLI");
    GlobalFree(text);
    ASSERT_TRUE(record.wellFormed);
    ASSERT_EQ(reference::Md5HexUpper(record.inner), record.sum);
    std::string changed = record.inner;
    // + 4 steps over "<SN>" to the first character of the serial, whose lowest bit is flipped.
    changed[changed.find("<SN>") + 4] ^= 1;
    EXPECT_NE(reference::Md5HexUpper(changed), record.sum);
}

// Null means the port didn't open, Failed that a required query gave no answer, and Good that the
// record goes on without an optional one. Of the four queries, just the ROM version may fail
// without stopping the record.
TEST_F(UsageRecord, VelhubFailuresGiveTheirResultsAndNoFile)
{
    struct Case {
        const char* name;
        void (*change)(PrinterAnswers&);
        enum { Null, Failed, Good } rom;
    } cases[] = {
        {"port does not open", [](PrinterAnswers& a) { a.opens = false; }, Case::Null},
        {"PLI query fails", [](PrinterAnswers& a) { a.hasPli = false; }, Case::Failed},
        {"model query fails", [](PrinterAnswers& a) { a.hasModel = false; }, Case::Failed},
        {"serial query fails", [](PrinterAnswers& a) { a.hasSerial = false; }, Case::Failed},
        {"ROM version query fails", [](PrinterAnswers& a) { a.hasRomVersion = false; }, Case::Good},
    };
    int port = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new port name per case, USB010 to USB014, keeps one case's file from satisfying
        // another's check.
        std::string name = "USB0" + std::to_string(port++);
        PrinterAnswers answers;
        c.change(answers);
        velhub.SetPort(name, answers);
        int opened = velhub.Counter("Opened");
        PLIdataContextW context = WideContext(out.path());
        NewRomBuffer* rom = Api().getNewRomW(&context, Wide(name).c_str());
        if (c.rom == Case::Null) {
            EXPECT_EQ(nullptr, rom);
        } else if (c.rom == Case::Failed) {
            EXPECT_EQ(NEWROM_FAILED, rom);
        }
        if (c.rom == Case::Good) {
            ASSERT_NE(nullptr, rom);
            ASSERT_NE(NEWROM_FAILED, rom);
            EXPECT_STREQ("", rom->romVersion);
            EXPECT_EQ(answers.pli, rom->pli);
            GlobalFree(rom);
        }
        // Reads the port again by itself, the second of the two openings counted below.
        int result = Api().getPliW(&context, Wide(name).c_str());
        std::wstring file = TodaysRecordFile(out.path(), Wide(name));
        if (c.rom == Case::Good) {
            EXPECT_EQ(1, result);
            EXPECT_EQ("", Element(testsupport::ReadBytes(file), "ROMVER"));
        } else {
            EXPECT_EQ(0, result);
            EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(file.c_str()));
        }
        EXPECT_EQ(velhub.Counter("Opened"), velhub.Counter("Closed")) << "every open port is closed";
        // When the port can't be opened the count must not move; otherwise getNewRomW and getPliW
        // add one each.
        EXPECT_EQ(c.rom == Case::Null ? opened : opened + 2, velhub.Counter("Opened"));
    }
}

// Three situations in turn: no library, one without all its functions, and one placed where the
// loader must not look.
TEST_F(UsageRecord, MissingOrIncompleteVelhubGivesNull)
{
    velhub.SetPort("USB001", PrinterAnswers{});
    PLIdataContextW context = WideContext(out.path());
    ASSERT_TRUE(RemoveVelhub());
    EXPECT_EQ(nullptr, Api().getNewRomW(&context, L"USB001"));
    EXPECT_EQ(0, Api().getPliW(&context, L"USB001"));
    ASSERT_TRUE(InstallVelhub(true));  // lacks vhGetMID
    EXPECT_EQ(nullptr, Api().getNewRomW(&context, L"USB001"));
    EXPECT_EQ(0, velhub.Counter("Opened")) << "nothing is opened without all six functions";
    // A Velhub planted in the caller's current folder is never taken.
    ASSERT_TRUE(RemoveVelhub());
    TempDir planted(L"velhubcwd");
    ASSERT_TRUE(PlaceVelhubIn(planted.path()));
    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    ASSERT_TRUE(SetCurrentDirectoryW(planted.path().c_str()));
    NewRomBuffer* rom = Api().getNewRomW(&context, L"USB001");
    // The old folder is restored before the result is checked and before planted goes out of
    // scope, since Windows won't remove a process's current folder.
    SetCurrentDirectoryW(before);
    EXPECT_EQ(nullptr, rom);
    ASSERT_TRUE(InstallVelhub());
    EXPECT_EQ(0, FileCount(out.path()));
}

// The port-utility library beside the calling program comes before the system folder's.
TEST_F(UsageRecord, VelhubBesideTheProgramIsTakenFirst)
{
    velhub.SetPort("USB001", PrinterAnswers{});
    PLIdataContextW context = WideContext(out.path());
    // The two copies differ so that the result tells which one was loaded: the incomplete one
    // would give null.
    ASSERT_TRUE(InstallVelhub(true));  // the system folder's copy lacks vhGetMID
    ASSERT_TRUE(PlaceVelhubIn(testsupport::ProgramDir()));
    NewRomBuffer* rom = Api().getNewRomW(&context, L"USB001");
    // Cleanup comes before the checks, so the copy beside the program is gone whatever they show.
    ASSERT_TRUE(RemoveVelhubFrom(testsupport::ProgramDir()));
    ASSERT_TRUE(InstallVelhub());
    EXPECT_NE(nullptr, rom);
    EXPECT_NE(NEWROM_FAILED, rom);
    EXPECT_EQ(1, velhub.Counter("Opened"));
    // EXPECT doesn't stop the test, so the pointer may still be null or the failure marker here.
    if (rom && rom != NEWROM_FAILED)
        GlobalFree(rom);
}

// Each call has exactly one null argument, so the refusal can be traced to it.
TEST_F(UsageRecord, NullArgumentsAreRefused)
{
    PLIdataContextW wide = WideContext(out.path());
    PLIdataContextA ansi = AnsiContext("C:\\");
    NewRomBuffer rom = {};
    EXPECT_EQ(nullptr, Api().getNewRomW(nullptr, L"USB001"));
    EXPECT_EQ(nullptr, Api().getNewRomW(&wide, nullptr));
    EXPECT_EQ(nullptr, Api().getNewRomA(nullptr, "USB001"));
    EXPECT_EQ(nullptr, Api().getNewRomA(&ansi, nullptr));
    EXPECT_EQ(nullptr, Api().makePliW(nullptr, &rom));
    EXPECT_EQ(nullptr, Api().makePliW(&wide, nullptr));
    EXPECT_EQ(nullptr, Api().makeNpliW(&wide, nullptr));
    EXPECT_EQ(nullptr, Api().makeNpliA(nullptr, "x"));
    EXPECT_EQ(0, Api().saveW(&wide, nullptr, "x"));
    EXPECT_EQ(0, Api().saveW(&wide, L"USB001", nullptr));
    EXPECT_EQ(0, Api().saveA(nullptr, "USB001", "x"));
    EXPECT_EQ(0, Api().getPliW(&wide, nullptr));
    EXPECT_EQ(0, Api().getPliA(nullptr, "USB001"));
    EXPECT_EQ(0, FileCount(out.path()));
}

// Takes both record kinds through the ANSI exports; version numbers that differ from the wide
// context's show that the converted values arrive.
TEST_F(UsageRecord, AnsiFormsConvertTheContext)
{
    PrinterAnswers answers;
    velhub.SetPort("USB002", answers);
    std::string folder(out.path().begin(), out.path().end());
    PLIdataContextA context = AnsiContext(folder);

    ASSERT_EQ(1, Api().getPliA(&context, "USB002"));
    std::string text = testsupport::ReadBytes(TodaysRecordFile(out.path(), L"USB002"));
    EXPECT_EQ(answers.pli, CheckRecord(text, "BrivaneZKPrinter", "PLI"));
    EXPECT_EQ("W.6.1.7601.1.0.48", Element(text, "OSVersion"));

    char* app = Api().makeNpliA(&context, "application usage: 3 scans");
    ASSERT_NE(nullptr, app);
    std::string appText = app;
    EXPECT_EQ("application usage: 3 scans", CheckRecord(appText, "BrivaneZK2Application", "Encrypted"));
    EXPECT_EQ(std::string::npos, appText.find("<Printer>"));
    EXPECT_EQ(kGuid, Element(appText, "ID"));
    EXPECT_EQ(1, Api().saveA(&context, "APP", app));
    GlobalFree(app);
    EXPECT_EQ(appText, testsupport::ReadBytes(TodaysRecordFile(out.path(), L"APP")));
}

// Feeds markup through the printer answers and the registry value. A raw "</ID>" would end the
// element early; escaped, it stays text, and the checksum still holds because it covers the
// escaped form.
TEST_F(UsageRecord, PrinterAndRegistryTextsAreEscaped)
{
    PrinterAnswers answers;
    answers.model = "PX<7>&\"Pro\"";
    answers.serial = "S'1";
    velhub.SetPort("USB003", answers);
    SetSuiteGuid(L"</ID><Injected/>");
    PLIdataContextW context = WideContext(out.path());
    ASSERT_EQ(1, Api().getPliW(&context, L"USB003"));
    std::string text = testsupport::ReadBytes(TodaysRecordFile(out.path(), L"USB003"));
    EXPECT_EQ(answers.pli, CheckRecord(text, "BrivaneZKPrinter", "PLI"));
    EXPECT_EQ("PX&lt;7&gt;&amp;&quot;Pro&quot;", Element(text, "DeviceID"));
    EXPECT_EQ("S&apos;1", Element(text, "SN"));
    EXPECT_EQ("&lt;/ID&gt;&lt;Injected/&gt;", Element(text, "ID"));
    EXPECT_EQ(std::string::npos, text.find("<Injected/>"));
}

TEST_F(UsageRecord, IdElementCarriesTheGuidAsUtf8)
{
    // U+00E9 becomes the two bytes C3 A9 and U+4E2D the three bytes E4 B8 AD.
    SetSuiteGuid(L"{\u00e9\u4e2d}");
    PLIdataContextW context = WideContext(out.path());
    char* text = Api().makeNpliW(&context, "x");
    ASSERT_NE(nullptr, text);
    std::string record = text;
    GlobalFree(text);
    EXPECT_EQ("x", CheckRecord(record, "BrivaneZK2Application", "Encrypted"));
    EXPECT_EQ("{\xC3\xA9\xE4\xB8\xAD}", Element(record, "ID"));
}

TEST_F(UsageRecord, WithoutSuiteStoreTheIdElementIsEmpty)
{
    // Undoes the registry value that SetUp wrote; a missing store must give an empty element, not
    // a failed record.
    RemoveSuiteStore();
    PLIdataContextW context = WideContext(out.path());
    char* text = Api().makeNpliW(&context, "x");
    ASSERT_NE(nullptr, text);
    std::string record = text;
    GlobalFree(text);
    EXPECT_EQ("x", CheckRecord(record, "BrivaneZK2Application", "Encrypted"));
    size_t at = record.find("<ID></ID>");
    EXPECT_NE(std::string::npos, at);
    EXPECT_EQ(std::string::npos, record.find("<ID>", at + 1)) << "one ID element only";
}

// Three sizes around the limits: 12000 bytes make 24000 digits and fit; 16383 make 32766, under
// the cipher's limit of 32768 but with too little room left for the other elements; 16384 make
// 32768 and are refused by the cipher itself.
TEST_F(UsageRecord, PayloadSizeLimits)
{
    std::string big;
    for (int i = 0; i < 12000; ++i)
        big += static_cast<char>('A' + i % 26);
    PrinterAnswers answers;
    answers.pli = big;
    velhub.SetPort("USB004", answers);
    answers.pli = std::string(16383, 'P');  // fits the buffer, but its hex cannot fit the record
    velhub.SetPort("USB005", answers);
    PLIdataContextW context = WideContext(out.path());

    ASSERT_EQ(1, Api().getPliW(&context, L"USB004"));
    std::string text = testsupport::ReadBytes(TodaysRecordFile(out.path(), L"USB004"));
    EXPECT_EQ(big, CheckRecord(text, "BrivaneZKPrinter", "PLI"));

    NewRomBuffer* rom = Api().getNewRomW(&context, L"USB005");
    ASSERT_NE(nullptr, rom);
    ASSERT_NE(NEWROM_FAILED, rom);
    EXPECT_EQ(16383u, strlen(rom->pli));
    EXPECT_EQ(nullptr, Api().makePliW(&context, rom));
    GlobalFree(rom);
    EXPECT_EQ(0, Api().getPliW(&context, L"USB005"));
    EXPECT_EQ(nullptr, Api().makeNpliW(&context, std::string(16384, 'T').c_str()));
    EXPECT_EQ(1, FileCount(out.path()));
}

TEST_F(UsageRecord, SaveReplacesOlderFileAndRefusesUnsafeNames)
{
    PLIdataContextW context = WideContext(out.path());
    std::wstring file = TodaysRecordFile(out.path(), L"USB001");
    // The old text is 24 characters and the new one 6, so leftover bytes would show if the file
    // weren't truncated.
    ASSERT_TRUE(testsupport::WriteBytes(file, "older and longer content", 24));
    EXPECT_EQ(1, Api().saveW(&context, L"USB001", "<new/>"));
    EXPECT_EQ("<new/>", testsupport::ReadBytes(file));

    TempDir outside(L"zrkout");
    // Names that climb out, name a subfolder, drive or device, or are empty must all be refused
    // before a file appears.
    const wchar_t* refused[] = {L"..\\escape", L"sub\\x", L"a/b", L"C:evil", L"CON", L"nul", L"LPT1.x", L"..", L""};
    for (const wchar_t* name : refused)
        EXPECT_EQ(0, Api().saveW(&context, name, "<x/>")) << testing::PrintToString(std::wstring(name));
    EXPECT_EQ(1, FileCount(out.path()));

    // The folder is not created on demand, so opening the file fails.
    PLIdataContextW missing = WideContext(out.file(L"no-such-folder"));
    EXPECT_EQ(0, Api().saveW(&missing, L"USB001", "<x/>"));
    // A separator and 230 characters, then 18 more for "\USB001_yymmdd.zrk", make 249, so a temp
    // folder path of 12 or more characters takes the total past 260.
    PLIdataContextW longFolder = WideContext(out.path() + L"\\" + std::wstring(230, L'f'));
    EXPECT_EQ(0, Api().saveW(&longFolder, L"USB001", "<x/>")) << "paths over 260 characters are refused";
}

// Wine takes the zone from the TZ of the process's Unix environment when the process starts
// (a TZ set on the Windows side for a child is not honoured), so ctest runs this test once per
// zone with TZ set; the plain run checks whatever zone the machine has.
namespace {

struct ZoneCase {
    const wchar_t* tz;
    std::vector<std::string> offsets;  // standard and, where the zone has one, daylight offset
};

// Zones east and west of UTC, with whole and half hours; where daylight saving exists both offsets
// are accepted, so the test holds all year.
const ZoneCase kZones[] = {
    {L"UTC", {"+00:00"}},
    {L"Asia/Kolkata", {"+05:30"}},
    {L"America/St_Johns", {"-03:30", "-02:30"}},
    {L"Australia/Sydney", {"+10:00", "+11:00"}},
    {L"America/New_York", {"-05:00", "-04:00"}},
};

// Unset, empty or longer than 127 characters gives an empty text, which matches no row of the
// table.
std::wstring ProcessZone()
{
    wchar_t tz[128] = {};
    DWORD n = GetEnvironmentVariableW(L"TZ", tz, 128);
    return n > 0 && n < 128 ? tz : L"";
}

// FILETIME counts 100-nanosecond units, 600,000,000 to the minute; seconds are cut off by the
// division.
ULONGLONG Minutes(const SYSTEMTIME& t)
{
    FILETIME ft;
    SystemTimeToFileTime(&t, &ft);
    return ((ULONGLONG(ft.dwHighDateTime) << 32) | ft.dwLowDateTime) / 600000000ULL;
}

// The instant the Date text names, in UTC minutes: local time minus the offset.
long long UtcMinutesOf(const std::string& date)
{
    SYSTEMTIME t = {};
    int y, mo, d, h, mi, s, oh, om;
    char sign;
    // All nine fields must parse. "2026-01-09T07:05:03+05:30" gives an offset of 330 minutes and
    // so 01:35 UTC on the same day; -1 falls below any present time and fails the caller's lower
    // bound.
    if (sscanf(date.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c%2d:%2d", &y, &mo, &d, &h, &mi, &s, &sign, &oh, &om) != 9)
        return -1;
    t.wYear = y; t.wMonth = mo; t.wDay = d; t.wHour = h; t.wMinute = mi; t.wSecond = s;
    long long offset = (oh * 60 + om) * (sign == '-' ? -1 : 1);
    return static_cast<long long>(Minutes(t)) - offset;
}

}  // namespace

// Uses an application record, so it needs neither a port nor the fixture; the ID element is not
// checked.
TEST(UsageRecordZone, DateCarriesTheOffsetOfTheProcessZone)
{
    ASSERT_TRUE(Api().complete);
    TempDir out(L"zrkzone");
    std::wstring zone = ProcessZone();
    SCOPED_TRACE(testing::PrintToString(zone));
    PLIdataContextW context = WideContext(out.path());
    SYSTEMTIME before, after;
    GetSystemTime(&before);
    char* text = Api().makeNpliW(&context, "usage in this zone");
    GetSystemTime(&after);
    ASSERT_NE(nullptr, text);
    std::string record = text;
    ASSERT_EQ(1, Api().saveW(&context, L"ZONE", text));
    GlobalFree(text);
    EXPECT_EQ(record, testsupport::ReadBytes(TodaysRecordFile(out.path(), L"ZONE")));
    EXPECT_EQ("usage in this zone", CheckRecord(record, "BrivaneZK2Application", "Encrypted"));

    std::string date = Element(record, "Date");
    // 19 characters of date and time plus 6 of offset.
    ASSERT_EQ(25u, date.size()) << date;
    for (const auto& known : kZones) {
        // A zone outside the table skips the offset check and relies on the comparison with UTC
        // below.
        if (zone != known.tz)
            continue;
        bool listed = false;
        for (const auto& o : known.offsets)
            listed = listed || o == date.substr(19);
        EXPECT_TRUE(listed) << date;
    }
    // Local time minus the offset is now: the offset includes daylight saving time.
    long long utc = UtcMinutesOf(date);
    // Whole minutes are compared, with one minute of slack on either side. An offset without
    // daylight saving in summer would be 60 minutes off for New York and fail.
    EXPECT_GE(utc, static_cast<long long>(Minutes(before)) - 1) << date;
    EXPECT_LE(utc, static_cast<long long>(Minutes(after)) + 1) << date;
}
