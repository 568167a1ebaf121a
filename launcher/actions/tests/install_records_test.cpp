// Install records: names, dates, the four-per-month store and the XML report.
#include <gtest/gtest.h>
#include <windows.h>
#include <map>
#include <string>
#include <vector>
#include "install_records.h"
#include "scratch_key.h"
#include "test_support.h"

namespace {

using namespace install_log;

// Fields without a parameter, such as the day of the week and the milliseconds, stay zero.
SYSTEMTIME Date(WORD year, WORD month, WORD day, WORD hour = 0, WORD minute = 0, WORD second = 0)
{
    SYSTEMTIME t{};
    t.wYear = year;
    t.wMonth = month;
    t.wDay = day;
    t.wHour = hour;
    t.wMinute = minute;
    t.wSecond = second;
    return t;
}

// A complete record with fixed values. The marker goes in as INSTALLEDITEM and comes out at index
// 8, where the store tests look to tell records apart.
Record SampleRecord(const std::wstring& marker)
{
    std::map<std::wstring, std::wstring> variables = {
        {L"CDTYPE", L"CD1"}, {L"DEVID", L"DEV-9"}, {L"DPI", L"96"}, {L"RESIDENCE", L"JP"},
        {L"UREG_DONE", L"1"}, {L"SELECT_METHOD", L"USB"}, {L"INSTALLEDITEM", marker},
        {L"FAILSTEP", L"0"}, {L"LANFAIL", L"0"}, {L"INSTALLFLOW", L"STD"}, {L"SYSTEMLOCAL", L"1041"},
        {L"UILANGID", L"1041"}, {L"DEFAULTUILANGID", L"1033"}};
    // The lookup uses the map's operator[], so a name that is not in the table gives an empty text
    // instead of failing.
    return GatherRecord([&](const wchar_t* name) { return variables[name]; }, L"1920x1080",
                        L"2024-05-01T10:00:00+09:00");
}

TEST(InstallRecords, KeyNames)
{
    const std::wstring app = ApplicationKeyName(L"DEV42", L"CDTYPE7");
    EXPECT_EQ(L"KELVOR_DEV42_CDTYPE7", app);
    // The year's last two digits and the month follow the key name without a separator: CDTYPE7 in
    // May 2024 ends as CDTYPE72405, and December 1999 gives 9912. The day has no influence.
    EXPECT_EQ(L"KELVOR_DEV42_CDTYPE72405", MonthKeyName(app, Date(2024, 5, 31)));
    EXPECT_EQ(L"KELVOR_X_Y9912", MonthKeyName(L"KELVOR_X_Y", Date(1999, 12, 1)));
}

// The bias is in minutes as Windows counts it: UTC minus local time. Its sign is therefore the
// opposite of the one in the text.
struct DateCase {
    long bias;
    const wchar_t* text;
};

class InstallDate : public ::testing::TestWithParam<DateCase> {};

TEST_P(InstallDate, LocalTimeWithItsOffset)
{
    EXPECT_EQ(GetParam().text, FormatInstallDate(Date(2024, 7, 1, 9, 5, 3), GetParam().bias));
}

// The half-hour zones check that hours and minutes are split correctly: -330 becomes +05:30 and
// 210 becomes -03:30. The local time itself stays 09:05:03 in every case, as the offset is
// appended and not added.
INSTANTIATE_TEST_SUITE_P(Zones, InstallDate,
                         ::testing::Values(DateCase{0, L"2024-07-01T09:05:03+00:00"},
                                           DateCase{-540, L"2024-07-01T09:05:03+09:00"},
                                           DateCase{-330, L"2024-07-01T09:05:03+05:30"},
                                           DateCase{210, L"2024-07-01T09:05:03-03:30"},
                                           DateCase{-120, L"2024-07-01T09:05:03+02:00"},
                                           DateCase{240, L"2024-07-01T09:05:03-04:00"}));

// The offset written now names the same instant as the local time: daylight saving time included.
TEST(InstallRecords, CurrentDateMatchesTheClock)
{
    // UTC is taken before and after the call, so the formatted instant has to lie between the two
    // readings, however long the call took.
    SYSTEMTIME utcBefore, utcAfter;
    GetSystemTime(&utcBefore);
    const std::wstring text = CurrentInstallDate();
    GetSystemTime(&utcAfter);
    // Nineteen characters of date and time plus six of offset, as in +09:00.
    ASSERT_EQ(25u, text.size()) << text;
    int y, mo, d, h, mi, s, oh, om;
    wchar_t sign;
    ASSERT_EQ(9, swscanf(text.c_str(), L"%4d-%2d-%2dT%2d:%2d:%2d%lc%2d:%2d", &y, &mo, &d, &h, &mi, &s, &sign, &oh, &om));
    SYSTEMTIME local = Date(static_cast<WORD>(y), static_cast<WORD>(mo), static_cast<WORD>(d), static_cast<WORD>(h),
                            static_cast<WORD>(mi), static_cast<WORD>(s));
    FILETIME localFile, before, after;
    SystemTimeToFileTime(&local, &localFile);
    SystemTimeToFileTime(&utcBefore, &before);
    SystemTimeToFileTime(&utcAfter, &after);
    // A FILETIME counts units of 100 nanoseconds, so dividing by ten million gives whole seconds.
    // Both halves are joined into 64 bits first.
    auto seconds = [](const FILETIME& f) {
        return static_cast<long long>((static_cast<unsigned long long>(f.dwHighDateTime) << 32 | f.dwLowDateTime) /
                                      10000000ULL);
    };
    const long long offset = (sign == L'+' ? 1 : -1) * (oh * 3600LL + om * 60LL);
    // Subtracting the offset turns local time back into UTC: 10:00 at +09:00 is 01:00 UTC. An
    // offset without daylight saving time would miss the clock by an hour.
    const long long instant = seconds(localFile) - offset;
    // One second of slack on both sides, because the text holds no fractions and the clock
    // readings are cut to whole seconds.
    EXPECT_GE(instant, seconds(before) - 1);
    EXPECT_LE(instant, seconds(after) + 1);
}

TEST(InstallRecords, RecordValuesInWritingOrder)
{
    const Record record = SampleRecord(L"DRIVER");
    const std::vector<std::wstring> names = {L"CDN", L"DEVID", L"DPI", L"RESIDENCE", L"UREG_DONE", L"SCREENSIZE",
                                             L"SELECT_METHOD", L"INSTALLDATE", L"INSTALLITEM", L"FAILSTEP",
                                             L"LANFAIL", L"INSTALLFLOW", L"SYSTEMLOCAL", L"UILANGID",
                                             L"DEFAULTUILANGID"};
    // Asserted before the loop, which indexes both lists with the same number.
    ASSERT_EQ(names.size(), record.size());
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(names[i], record[i].first);
    EXPECT_EQ(L"CD1", record[0].second) << "CDN comes from CDTYPE";
    EXPECT_EQ(L"1920x1080", record[5].second);
    EXPECT_EQ(L"2024-05-01T10:00:00+09:00", record[7].second);
    EXPECT_EQ(L"DRIVER", record[8].second) << "INSTALLITEM comes from INSTALLEDITEM";
}

TEST(InstallRecords, FourPerMonthThenNothing)
{
    testsupport::ScratchKey scratch(L"records");
    const std::wstring app = scratch.Sub(L"KELVOR_D_C");
    for (int expected = 0; expected < kRecordsPerMonth; ++expected) {
        // Starts at -1, which is no record number, so the comparison below fails if the number is
        // not filled in.
        int number = -1;
        ASSERT_EQ(StoreResult::Stored, StoreRecord(scratch.root(), app, L"KELVOR_D_C2405",
                                                   SampleRecord(std::to_wstring(expected)), &number));
        EXPECT_EQ(expected, number);
    }
    // The month holds numbers 0 to 3. The fifth record is turned away with a result of its own, so
    // a caller can tell a full month from a registry error.
    EXPECT_EQ(StoreResult::MonthFull,
              StoreRecord(scratch.root(), app, L"KELVOR_D_C2405", SampleRecord(L"fifth")));
    const std::vector<Record> month = ReadMonthRecords(scratch.root(), app + L"\\KELVOR_D_C2405");
    ASSERT_EQ(4u, month.size());
    // The markers 0 to 3 come back in the order of storing, which also shows that the refused
    // fifth record replaced none of them.
    for (size_t i = 0; i < month.size(); ++i)
        EXPECT_EQ(std::to_wstring(i), month[i][8].second);
}

TEST(InstallRecords, NewMonthDeletesTheOldOne)
{
    testsupport::ScratchKey scratch(L"records");
    const std::wstring app = scratch.Sub(L"KELVOR_D_C");
    ASSERT_EQ(StoreResult::Stored, StoreRecord(scratch.root(), app, L"KELVOR_D_C2404", SampleRecord(L"april")));
    // Two records in the old month, so its removal has to cope with more than one sub-key.
    ASSERT_EQ(StoreResult::Stored, StoreRecord(scratch.root(), app, L"KELVOR_D_C2404", SampleRecord(L"april2")));
    int number = -1;
    ASSERT_EQ(StoreResult::Stored, StoreRecord(scratch.root(), app, L"KELVOR_D_C2405", SampleRecord(L"may"), &number));
    // Numbering starts again at 0 and does not continue from the two records of April.
    EXPECT_EQ(0, number);
    EXPECT_FALSE(scratch.Exists(L"KELVOR_D_C\\KELVOR_D_C2404"));
    EXPECT_TRUE(scratch.Exists(L"KELVOR_D_C\\KELVOR_D_C2405\\0"));
}

// A gap left by a deleted record is filled; the records that are there stay as they are.
TEST(InstallRecords, GapIsFilledFirst)
{
    testsupport::ScratchKey scratch(L"records");
    const std::wstring app = scratch.Sub(L"KELVOR_D_C");
    ASSERT_EQ(StoreResult::Stored, StoreRecord(scratch.root(), app, L"M", SampleRecord(L"a")));
    ASSERT_EQ(StoreResult::Stored, StoreRecord(scratch.root(), app, L"M", SampleRecord(L"b")));
    // Leaves the month with record 1 alone. Numbering by the count of records would pick 1 next
    // and overwrite "b"; looking for the first free number picks 0.
    ASSERT_TRUE(DeleteKeyWithSubKeys(scratch.root(), app + L"\\M\\0"));
    int number = -1;
    ASSERT_EQ(StoreResult::Stored, StoreRecord(scratch.root(), app, L"M", SampleRecord(L"c"), &number));
    EXPECT_EQ(0, number);
    const std::vector<Record> month = ReadMonthRecords(scratch.root(), app + L"\\M");
    ASSERT_EQ(2u, month.size()) << "record 1 was not overwritten";
    // Reading goes by number and not by age, so the newest record comes first after it has filled
    // the gap.
    EXPECT_EQ(L"c", month[0][8].second);
    EXPECT_EQ(L"b", month[1][8].second);
}

TEST(InstallRecords, XmlReportEscapesEveryValue)
{
    // Holds all five characters that XML reserves. The ampersand has to be replaced first or in a
    // single pass, otherwise the & of &lt; would itself be escaped.
    Record record = SampleRecord(L"Driver & Tools <v2> \"fast\" 'x'");
    const std::wstring xml = BuildInstallLogXml({record});
    // Position 0 means that the text starts with exactly this. The report uses element names and
    // an order of its own: DevID comes before CDN, and InstallMethod before FAILSTEP, unlike in
    // the record.
    EXPECT_EQ(0u, xml.find(L"<Application Name=\"KELVOR\"><Install><DevID>DEV-9</DevID><CDN>CD1</CDN>"
                           L"<FontSize>96</FontSize><RES>JP</RES><UserRegist>1</UserRegist>"
                           L"<ScreenSize>1920x1080</ScreenSize><SetupMethod>USB</SetupMethod>"
                           L"<InstallDate>2024-05-01T10:00:00+09:00</InstallDate>"
                           L"<InstalledItem>Driver &amp; Tools &lt;v2&gt; &quot;fast&quot; &apos;x&apos;"
                           L"</InstalledItem><InstallMethod>STD</InstallMethod><FAILSTEP>0</FAILSTEP>"
                           L"<LANFAIL>0</LANFAIL><SYSTEMLOCALE>1041</SYSTEMLOCALE><UILANGID>1041</UILANGID>"
                           L"<DEFAULTUILANGID>1033</DEFAULTUILANGID></Install></Application>"))
        << xml;
    // Without records the outer element is still written, so the result stays well-formed XML.
    EXPECT_EQ(L"<Application Name=\"KELVOR\"></Application>", BuildInstallLogXml({}));
}

TEST(InstallRecords, MissingMonthAndMissingValuesReadEmpty)
{
    testsupport::ScratchKey scratch(L"records");
    EXPECT_TRUE(ReadMonthRecords(scratch.root(), scratch.Sub(L"none")).empty());
    HKEY key = nullptr;
    // A record made by hand with DEVID as its one value, so every other value has to read as
    // empty.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, scratch.Sub(L"M\\0").c_str(), 0, nullptr, 0,
                                             KEY_WRITE, nullptr, &key, nullptr));
    const std::wstring longText(600, L'z');
    // The size is in bytes and includes the terminator: 601 characters of two bytes are 1202.
    RegSetValueExW(key, L"DEVID", 0, REG_SZ, reinterpret_cast<const BYTE*>(longText.c_str()),
                   static_cast<DWORD>((longText.size() + 1) * 2));
    RegCloseKey(key);
    const std::vector<Record> month = ReadMonthRecords(scratch.root(), scratch.Sub(L"M"));
    ASSERT_EQ(1u, month.size());
    EXPECT_EQ(L"", month[0][0].second) << "CDN missing";
    // The 600 characters are cut to 511, not dropped, and the record itself still counts.
    EXPECT_EQ(511u, month[0][1].second.size()) << "a value is read to at most 511 characters";
}

TEST(InstallRecords, DeleteKeyWithSubKeysEnds)
{
    testsupport::ScratchKey scratch(L"records");
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, scratch.Sub(L"K\\a\\deeper").c_str(), 0, nullptr, 0,
                                             KEY_WRITE, nullptr, &key, nullptr));
    RegCloseKey(key);
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, scratch.Sub(L"K\\b").c_str(), 0, nullptr, 0,
                                             KEY_WRITE, nullptr, &key, nullptr));
    RegCloseKey(key);
    // The function clears one level of sub-keys. "b" has none and goes, while "a" holds "deeper"
    // and stays, so K cannot be deleted either and the result is false.
    EXPECT_FALSE(DeleteKeyWithSubKeys(scratch.root(), scratch.Sub(L"K")))
        << "a sub-key with sub-keys of its own stays, and the call still returns";
    EXPECT_FALSE(scratch.Exists(L"K\\b"));
    EXPECT_TRUE(scratch.Exists(L"K\\a"));
    // Worked from the inside out: this removes "deeper" and then "a", which leaves K without
    // sub-keys for the last call.
    ASSERT_TRUE(DeleteKeyWithSubKeys(scratch.root(), scratch.Sub(L"K\\a")));
    EXPECT_TRUE(DeleteKeyWithSubKeys(scratch.root(), scratch.Sub(L"K")));
    EXPECT_FALSE(scratch.Exists(L"K"));
}

}  // namespace

namespace {

// Makes one report and keeps its result together with the lines it logged, so a test can check
// both after the call.
struct UsageLogRun {
    std::vector<std::wstring> log;
    bool result = false;
    UsageLogRun(const std::wstring& library, const std::wstring& month, const std::wstring& xml,
                const std::wstring& sourceFolder = L"")
    {
        result = ReportToUsageLog(library, sourceFolder, month, xml,
                                  [this](const std::wstring& line) { log.push_back(line); });
    }
};

TEST(InstallRecords, ReportGoesToTheUsageLogLibrary)
{
    // By full path, and by a name in the source folder.
    const std::wstring folder = testsupport::ProgramDir();
    // The source folder is passed in both rounds, but the bare name depends on it while the full
    // path already says where the library is.
    const std::wstring libraries[] = {testsupport::JoinPath(folder, L"kv_usage_log.dll"), L"kv_usage_log.dll"};
    for (const std::wstring& library : libraries) {
        const std::wstring kept = testsupport::JoinPath(folder, L"KELVOR_R_T2405.usagelog");
        // Removes what an earlier run may have left, so the content read below comes from this
        // call.
        DeleteFileW(kept.c_str());
        UsageLogRun run(library, L"KELVOR_R_T2405", L"<Application Name=\"KELVOR\"></Application>", folder);
        EXPECT_TRUE(run.result) << testing::PrintToString(library);
        EXPECT_TRUE(run.log.empty());
        // The library keeps what it was handed in a file named after the month: the caller's name
        // on the first line, then the XML.
        EXPECT_EQ(L"DruvexSetup\n<Application Name=\"KELVOR\"></Application>", testsupport::ReadUtf16(kept, true));
        DeleteFileW(kept.c_str());
    }
}

TEST(InstallRecords, UsageLogFailuresAreLogged)
{
    const std::wstring library = testsupport::JoinPath(testsupport::ProgramDir(), L"kv_usage_log.dll");
    // Makes the library refuse the report. The variable belongs to the process, so it is cleared
    // right after the call to keep later tests from being refused as well.
    SetEnvironmentVariableW(L"KV_USAGE_LOG_RESULT", L"0");
    UsageLogRun refused(library, L"KELVOR_F2405", L"<x/>");
    SetEnvironmentVariableW(L"KV_USAGE_LOG_RESULT", nullptr);
    DeleteFileW(testsupport::JoinPath(testsupport::ProgramDir(), L"KELVOR_F2405.usagelog").c_str());
    EXPECT_FALSE(refused.result);
    EXPECT_EQ(std::vector<std::wstring>{L"WriteAppInfo report"}, refused.log);

    // A library that loads but lacks the wanted function. The log line names the step that failed,
    // which sets this case apart from a refusal and from a failed load.
    UsageLogRun noExport(testsupport::JoinPath(testsupport::SystemDir(), L"version.dll"), L"M", L"<x/>");
    EXPECT_FALSE(noExport.result);
    EXPECT_EQ(std::vector<std::wstring>{L"GetProcAddress report"}, noExport.log);

    // A bare name is the source folder's file, never one found through the search order.
    testsupport::TempDir source(L"kvsource");
    // The source folder is empty, so the load has to fail. If the system's file had been found
    // instead, the log would show the missing function, as in the case before.
    UsageLogRun notInSource(L"version.dll", L"M", L"<x/>", source.path());
    EXPECT_FALSE(notInSource.result);
    ASSERT_EQ(1u, notInSource.log.size());
    EXPECT_NE(L"GetProcAddress report", notInSource.log[0]) << "the system's version.dll was loaded";

    UsageLogRun missing(testsupport::JoinPath(testsupport::ProgramDir(), L"no_such_usage_log.dll"), L"M", L"<x/>");
    EXPECT_FALSE(missing.result);
    ASSERT_EQ(1u, missing.log.size());
    EXPECT_FALSE(missing.log[0].empty()) << "the system's text for the error";
}

}  // namespace

// ---------------------------------------------------------------- SAVE_ZORVIKLOG

#include "script_window_fixture.h"
#include "engine_fixture.h"

namespace {

// Runs the script action against the real machine-wide key. The unique device name gives each test
// an application key of its own, which is deleted before and after.
class SaveZorvikLog : public actionstest::ScriptWindowTest {
protected:
    void SetUp() override
    {
        ScriptWindowTest::SetUp();
        device_ = enginetest::UniqueName(L"DEV");
        application_ = std::wstring(kInstalledLogPath) + L"\\KELVOR_" + device_ + L"_CD7";
        // The key is normally absent here, and the failure of the deletion is ignored.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, application_.c_str());
    }
    void TearDown() override
    {
        ScriptWindowTest::TearDown();
        // Deleted after the base teardown, so anything written to the key until then goes too.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, application_.c_str());
    }
    // LET runs first and sets the variables from section V; SAVE_ZORVIKLOG then reads them along
    // with the screen size and the library path of section Z. The device and CDTYPE values have to
    // match the key name built in SetUp, or the tests would look in the wrong place.
    void Save(const std::wstring& flag)
    {
        RunLines(L"LET=V\nSAVE_ZORVIKLOG=Z\n",
                 L"[V]\n%SAVE_ZRKLOG_FLAG%=" + flag + L"\n%DEVICEID%=" + device_ +
                     L"\n%CDTYPE%=CD7\n%DEVID%=D<1>\n%INSTALLEDITEM%=Driver & Tools\n[Z]\nSCREENSIZE=1024x768\nDLL=" +
                     testsupport::JoinPath(testsupport::ProgramDir(), L"kv_usage_log.dll") + L"\n",
                 L"CDTYPE=CD7\n");
    }
    // The month is taken from UTC, not local time: at 08:00 on 1 June in a zone of +09:00 it is
    // still 31 May in UTC, so the name ends in 2405.
    std::wstring MonthKey() const
    {
        SYSTEMTIME utc;
        GetSystemTime(&utc);
        return MonthKeyName(L"KELVOR_" + device_ + L"_CD7", utc);
    }
    std::wstring device_, application_;
};

TEST_F(SaveZorvikLog, StoresTheRecordAndReportsTheMonth)
{
    enginetest::LogCapture log;
    Save(L"1");
    const std::wstring month = MonthKey();
    // The month key lies below the application key, and its records are numbered sub-keys.
    const std::vector<Record> records = ReadMonthRecords(HKEY_LOCAL_MACHINE, application_ + L"\\" + month);
    ASSERT_EQ(1u, records.size());
    EXPECT_EQ(L"CD7", records[0][0].second);
    // The registry holds the raw text with its angle brackets. Escaping belongs to the report, as
    // the check on the kept file shows.
    EXPECT_EQ(L"D<1>", records[0][1].second);
    EXPECT_EQ(L"1024x768", records[0][5].second);
    EXPECT_EQ(L"Driver & Tools", records[0][8].second);
    EXPECT_TRUE(log.Contains(L"baseRegPath is " + application_));
    EXPECT_TRUE(log.Contains(L"szFileName is " + month));
    const std::wstring kept = testsupport::JoinPath(testsupport::ProgramDir(), month + L".usagelog");
    // Read before the file is deleted, and deleted before the checks, so a failing check does not
    // leave it behind.
    const std::wstring report = testsupport::ReadUtf16(kept, true);
    DeleteFileW(kept.c_str());
    // Compares the start and one later element instead of the whole text, because the report also
    // contains the current date.
    EXPECT_EQ(0u, report.find(L"DruvexSetup\n<Application Name=\"KELVOR\"><Install><DevID>D&lt;1&gt;</DevID>"));
    EXPECT_NE(std::wstring::npos, report.find(L"<InstalledItem>Driver &amp; Tools</InstalledItem>"));
}

TEST_F(SaveZorvikLog, FlagZeroStoresNothing)
{
    enginetest::LogCapture log;
    Save(L"0");
    EXPECT_TRUE(log.Contains(L"No need to save ZORVIK Log."));
    HKEY key = nullptr;
    // Not even the application key may exist: the flag has to be checked before anything is
    // created in the registry.
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExW(HKEY_LOCAL_MACHINE, application_.c_str(), 0, KEY_READ, &key));
}

}  // namespace
