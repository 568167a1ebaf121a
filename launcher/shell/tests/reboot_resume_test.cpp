// The pending-resume values, the start-up check, the checker's work folder and the RunOnce
// command lines.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>
#include <string>
#include <vector>
#include "machine_table.h"
#include "path_helpers.h"
#include "reboot_resume.h"
#include "resume_state.h"
#include "source_folder.h"
#include "text_convert.h"
#include "scratch_key.h"
#include "test_support.h"
#include "wine_prefix.h"

namespace {

using namespace shell;

// Both registry locations point into one scratch key, so a check run with these keys leaves the
// launcher's real pending values and records alone. The two roots are separate fields because the
// values and the records may live under different roots; here both are the current user's.
struct Fixture {
    testsupport::ScratchKey scratch{L"reboot"};
    testsupport::TempDir dir{L"kvresume"};
    ResumeKeys keys;
    std::vector<std::wstring> log;
    // The lambda holds this fixture's address, so a copied or moved Fixture would still log into
    // the old object's list.
    LogFn logger = [this](const std::wstring& line) { log.push_back(line); };

    Fixture()
    {
        keys.userRoot = HKEY_CURRENT_USER;
        // VolumeKeyExists spells this subkey name again, so the two must change together.
        keys.rebootInfoKey = scratch.Sub(L"UI_REBBTINFO");
        keys.recordRoot = HKEY_CURRENT_USER;
        keys.recordKey = scratch.Sub(L"Record");
    }

    // The file name is fixed: a second call in the same fixture overwrites the first file. Tests
    // that need two pending files write them themselves.
    std::wstring WriteCheckerIni(const std::wstring& serial)
    {
        const std::wstring ini = dir.file(L"DCDCheck.ini");
        testsupport::WriteUtf16(ini, L"[DRUVEX_ITF]\r\nRUN_VOLSERIAL=" + serial + L"\r\n");
        return ini;
    }

    // A pending resume consists of these two values under the volume's label: the flag and the
    // path of the saved file. A failed ASSERT leaves this helper only, and the calling test goes
    // on.
    void Pend(const std::wstring& label, const std::wstring& ini)
    {
        const DWORD one = 1;
        ASSERT_TRUE(SetRebootValue(keys, label, L"REBOOT_DRUVEX", REG_DWORD, &one, sizeof(one), logger));
        // The registry wants the size in bytes with the closing null: a path of 10 characters
        // gives (10 + 1) * 2 = 22.
        ASSERT_TRUE(SetRebootValue(keys, label, L"INIFILE", REG_SZ, ini.c_str(),
                                   static_cast<DWORD>((ini.size() + 1) * sizeof(wchar_t)), logger));
    }

    // The record's key is derived from the file's path, so records of different files stand side
    // by side. The variable A=1 and the procedure P2 are what the resume test looks for in the
    // decision.
    void Record(const std::wstring& file)
    {
        ASSERT_TRUE(
            resume::SaveRecord(keys.recordRoot, resume::RecordKey(keys.recordKey, file), file, {{L"A", L"1"}}, L"P2"));
    }

    bool VolumeKeyExists(const std::wstring& label) { return scratch.Exists(L"UI_REBBTINFO\\" + label); }
    bool RecordExists(const std::wstring& file)
    {
        resume::SavedRerun record;
        return resume::ReadRecord(keys.recordRoot, resume::RecordKey(keys.recordKey, file), record);
    }
};

// A record alone does not make a resume: without the volume's flag and INIFILE value the check
// answers no and leaves the record where it is.
TEST(RebootResume, NothingPendingLeavesEverything)
{
    Fixture f;
    f.Record(f.dir.file(L"x.ini"));
    const ResumeDecision d = CheckRebootResume(f.keys, L"DISC", L"1a2b", f.logger);
    EXPECT_FALSE(d.resume);
    EXPECT_TRUE(f.scratch.Exists(L"Record")) << "no pending resume: nothing to clean";
}

// The one combination that resumes: values pending for this label, the same serial in the saved
// file, and a record kept for exactly that file.
TEST(RebootResume, SameVolumeAndSavedFileResume)
{
    Fixture f;
    const std::wstring ini = f.WriteCheckerIni(L"1a2b");
    f.Pend(L"DISC", ini);
    f.Record(ini);
    const ResumeDecision d = CheckRebootResume(f.keys, L"DISC", L"1a2b", f.logger);
    EXPECT_TRUE(d.resume);
    EXPECT_EQ(ini, d.iniPath);
    EXPECT_TRUE(d.record.Holds(L"A", L"1"));
    EXPECT_TRUE(d.record.BeginsWith(L"P2"));
    EXPECT_FALSE(f.VolumeKeyExists(L"DISC")) << "a resume happens once";
    // Once the last volume's subkey is gone, the parent key goes too, and likewise the key that
    // holds the records.
    EXPECT_FALSE(f.scratch.Exists(L"UI_REBBTINFO"));
    EXPECT_FALSE(f.scratch.Exists(L"Record"));
}

// Each case breaks one condition of a resume. Another serial is an ordinary event and stays
// silent; a matching serial without the file's own record is logged.
struct RefusedCase {
    const char* name;
    // Written to the saved file and compared with the volume's serial, which is 1a2b in each case.
    const wchar_t* iniSerial;
    bool record;
    bool recordForOtherFile;  // that record belongs to another medium's pending resume: it stays
    bool logged;
};

class RebootResumeRefused : public ::testing::TestWithParam<RefusedCase> {};

// A refusal uses up the pending values just as a resume does, so the next start does not meet them
// again.
TEST_P(RebootResumeRefused, StartsNormallyAndDropsThePendingValues)
{
    const RefusedCase& c = GetParam();
    Fixture f;
    const std::wstring ini = f.WriteCheckerIni(c.iniSerial);
    f.Pend(L"DISC", ini);
    if (c.record)
        f.Record(c.recordForOtherFile ? f.dir.file(L"other.ini") : ini);
    const ResumeDecision d = CheckRebootResume(f.keys, L"DISC", L"1a2b", f.logger);
    EXPECT_FALSE(d.resume) << c.name;
    EXPECT_FALSE(f.VolumeKeyExists(L"DISC")) << c.name;
    EXPECT_FALSE(f.RecordExists(ini)) << c.name;
    // When no record was written for the other file, both sides are false; in the last case both
    // are true, since the refusal may remove only the record of the file it was pointed to.
    EXPECT_EQ(c.recordForOtherFile, f.RecordExists(f.dir.file(L"other.ini"))) << c.name;
    EXPECT_EQ(c.logged, !f.log.empty()) << c.name;
}

// The serials are compared as text with case: 1A2B and 1a2b are the same hexadecimal number, yet
// count as different volumes.
INSTANTIATE_TEST_SUITE_P(
    Cases, RebootResumeRefused,
    ::testing::Values(RefusedCase{"another_disc", L"ffff", true, false, false},
                      RefusedCase{"serial_case_differs", L"1A2B", true, false, false},
                      RefusedCase{"planted_without_record", L"1a2b", false, false, true},
                      RefusedCase{"record_of_another_file", L"1a2b", true, true, true}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// Both labels name the same file and no record exists, so the check for DISC refuses. It must
// still clear DISC alone; the parent key stays while OTHER has a subkey below it.
TEST(RebootResume, AnotherVolumesPendingResumeSurvives)
{
    Fixture f;
    const std::wstring ini = f.WriteCheckerIni(L"1a2b");
    f.Pend(L"DISC", ini);
    f.Pend(L"OTHER", ini);
    CheckRebootResume(f.keys, L"DISC", L"1a2b", f.logger);
    EXPECT_FALSE(f.VolumeKeyExists(L"DISC"));
    EXPECT_TRUE(f.VolumeKeyExists(L"OTHER"));
    DeleteRebootInfo(f.keys, L"OTHER");
    EXPECT_FALSE(f.scratch.Exists(L"UI_REBBTINFO"));
}

// Two media wait to be resumed, each with its own work folder: starting from one resumes it and
// leaves the other's values and record, which then resumes in its turn; the end of an ordinary run
// of one medium leaves the other's too.
TEST(RebootResume, EachMediumKeepsItsOwnRecord)
{
    Fixture f;
    const std::wstring disc = f.dir.file(L"disc.ini"), other = f.dir.file(L"other.ini");
    // Both files carry the same serial, so the label and the file path are all that keeps the two
    // media apart.
    for (const std::wstring& ini : {disc, other})
        testsupport::WriteUtf16(ini, L"[DRUVEX_ITF]\r\nRUN_VOLSERIAL=1a2b\r\n");
    f.Pend(L"DISC", disc);
    f.Record(disc);
    f.Pend(L"OTHER", other);
    f.Record(other);
    EXPECT_TRUE(CheckRebootResume(f.keys, L"DISC", L"1a2b", f.logger).resume);
    EXPECT_FALSE(f.RecordExists(disc));
    EXPECT_TRUE(f.RecordExists(other));
    EXPECT_TRUE(CheckRebootResume(f.keys, L"OTHER", L"1a2b", f.logger).resume) << "the other medium resumes too";
    EXPECT_FALSE(f.scratch.Exists(L"Record")) << "no record left, no records' key";

    // Both are set up again, because the two resumes above used everything up.
    f.Pend(L"DISC", disc);
    f.Record(disc);
    f.Pend(L"OTHER", other);
    f.Record(other);
    // The call gets a label but no path, so the link from the volume to its record is the INIFILE
    // value. It has to be read before the volume's key is deleted.
    DeleteRebootInfo(f.keys, L"DISC");
    EXPECT_FALSE(f.RecordExists(disc));
    EXPECT_TRUE(f.RecordExists(other));
    EXPECT_TRUE(CheckRebootResume(f.keys, L"OTHER", L"1a2b", f.logger).resume);
}

TEST(RebootResume, DeleteRebootInfoRemovesValuesAndRecord)
{
    Fixture f;
    const std::wstring ini = f.WriteCheckerIni(L"1");
    f.Pend(L"VOL_UNKNOWN", ini);
    const DWORD one = 1;
    // A value that Pend does not write: the whole key of the volume must go, not just the two
    // values of a pending resume.
    SetRebootValue(f.keys, L"VOL_UNKNOWN", L"REBOOT_RUN", REG_DWORD, &one, sizeof(one), f.logger);
    f.Record(ini);
    DeleteRebootInfo(f.keys, L"VOL_UNKNOWN");
    EXPECT_FALSE(f.VolumeKeyExists(L"VOL_UNKNOWN"));
    EXPECT_FALSE(f.scratch.Exists(L"Record"));
}

// Each parameter is quoted, put into a command line and split again by Windows' own parser, which
// must give back the same text.
class QuotedArgument : public ::testing::TestWithParam<std::wstring> {};

TEST_P(QuotedArgument, SplitsBackUnchanged)
{
    const std::wstring command = L"\"C:\\Program Files\\x.exe\" " + textconv::QuoteArgument(GetParam()) + L" tail";
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(command.c_str(), &count);
    ASSERT_NE(nullptr, args);
    // An empty argument needs its pair of quotes, or it would vanish and leave 2 parts instead of
    // 3.
    ASSERT_EQ(3, count) << command;
    EXPECT_EQ(GetParam(), args[1]) << command;
    EXPECT_STREQ(L"tail", args[2]);
    LocalFree(args);
}

// Backslashes need care where a quote follows, either one in the text or the closing one. Hence
// the paths with one and two trailing backslashes and the backslash directly before a quote.
INSTANTIATE_TEST_SUITE_P(Arguments, QuotedArgument,
                         ::testing::Values(L"D:\\", L"C:\\media\\disc", L"C:\\with space\\", L"C:\\two\\\\",
                                           L"a\"b", L"back\\\"quote", L"plain", L""));

// A drive root already ends in a backslash and must not get a second one; a plain folder needs one
// added.
TEST(RebootResume, CheckerStartsTheLauncherOfTheSourceFolder)
{
    EXPECT_EQ(L"D:\\Kelvor4.exe", CheckerLauncherPath(L"D:\\"));
    EXPECT_EQ(L"C:\\media\\disc\\Kelvor4.exe", CheckerLauncherPath(L"C:\\media\\disc"));
}

// The paths are filled in whether or not the files exist, so a test can hand over the name of a
// file that is missing.
struct Medium {
    std::wstring program, ini, resources;
};

// The checker program is written in either case, since without it nothing is prepared at all; the
// other two files are optional, to let their copies fail.
Medium WriteMedium(const testsupport::TempDir& dir, bool withIni, bool withResources)
{
    Medium m{dir.file(L"DCDCHK2.EXE"), dir.file(L"DCDCheck.ini"), dir.file(L"KvsetRes.Dll")};
    testsupport::WriteBytes(m.program, "MZ", 2);
    if (withIni) {
        // The text is ANSI without a byte order mark, with one byte above 7F, so a conversion that
        // treats it as plain ASCII or as UTF-8 would show. The size leaves out the closing null of
        // the literal.
        const char ansi[] = "[EXISTING]\r\nA=caf\xe9\r\n";
        testsupport::WriteBytes(m.ini, ansi, sizeof(ansi) - 1);
        // Files on a disc are read-only, and CopyFile carries that attribute over to the copy. The
        // prepared file must lose it before keys can be written.
        SetFileAttributesW(m.ini.c_str(), FILE_ATTRIBUTE_READONLY);
    }
    if (withResources)
        testsupport::WriteBytes(m.resources, "MZ", 2);
    return m;
}

// The default text tells a missing key from an empty value, which the check of RUN_VOLLABEL
// depends on. Values longer than 299 characters would be cut.
std::wstring IniValue(const std::wstring& ini, const wchar_t* section, const wchar_t* key)
{
    wchar_t value[300] = {};
    GetPrivateProfileStringW(section, key, L"<none>", value, 300, ini.c_str());
    return value;
}

TEST(RebootResume, CheckerWorkFolderIsFilled)
{
    Fixture f;
    testsupport::TempDir medium(L"kvmedium");
    const Medium m = WriteMedium(medium, true, true);
    // Neither work nor check exists yet, so the call has to make both levels. Being new, they give
    // an elevated launcher no foreign owner to refuse.
    const std::wstring rerun = f.dir.file(L"work\\check\\DCDCheck.ini");
    const CheckerIniValues values{L"D:\\Kelvor4.exe", L"SOFTWARE\\Brivane\\KELVOR4\\UI_REBBTINFO\\DISC",
                                  L"Printer 1", L"1a2b", L"VOL_UNKNOWN"};
    PreparedChecker prepared;
    ASSERT_TRUE(PrepareResumeChecker({m.program, m.ini, m.resources}, rerun, values, true, prepared, f.logger));
    EXPECT_EQ(f.dir.file(L"work\\check\\DCDCHK2.EXE"), prepared.program);
    EXPECT_EQ(rerun, prepared.ini);
    EXPECT_EQ("MZ", testsupport::ReadBytes(prepared.program));
    // The resource library changes its name on the way: KvsetRes.Dll on the medium becomes
    // DCDCRes.dll beside the checker.
    EXPECT_EQ("MZ", testsupport::ReadBytes(f.dir.file(L"work\\check\\DCDCRes.dll")));
    const std::string bytes = testsupport::ReadBytes(rerun);
    ASSERT_GE(bytes.size(), 2u);
    // The profile functions keep a file's encoding: without this mark they would write new keys in
    // the ANSI code page and lose characters it does not have.
    EXPECT_EQ("\xFF\xFE", bytes.substr(0, 2)) << "the rerun file written into it must be readable as UTF-16";
    EXPECT_EQ(0u, GetFileAttributesW(rerun.c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(L"caf\x00e9", IniValue(rerun, L"EXISTING", L"A")) << "the medium's keys survive the conversion";
    EXPECT_EQ(L"D:\\Kelvor4.exe", IniValue(rerun, L"DRUVEX_ITF", L"DRUVEX_PATH"));
    EXPECT_EQ(values.regPath, IniValue(rerun, L"DRUVEX_ITF", L"REG_PATH"));
    EXPECT_EQ(L"XR Raster Driver CD-ROM Druvex Setup", IniValue(rerun, L"DRUVEX_ITF", L"DRUVEX_MUTEX"));
    EXPECT_EQ(L"Printer 1", IniValue(rerun, L"DRUVEX_ITF", L"DRUVEX_PNAME"));
    EXPECT_EQ(L"1a2b", IniValue(rerun, L"DRUVEX_ITF", L"RUN_VOLSERIAL"));
    EXPECT_EQ(L"", IniValue(rerun, L"DRUVEX_ITF", L"RUN_VOLLABEL")) << "VOL_UNKNOWN is written empty";
    EXPECT_EQ(L"1", IniValue(rerun, L"REBOOT_REG", L"REBOOT_DRUVEX"));
    // INIFILE in this section names the copied library, whereas the registry value of the same
    // name holds the rerun file.
    EXPECT_EQ(f.dir.file(L"work\\check\\DCDCRes.dll"), IniValue(rerun, L"REBOOT_REG", L"INIFILE"));
    EXPECT_TRUE(f.log.empty());
}

// The medium's folder is empty. The missing program has to be noticed before the work folder is
// made, so a failed call leaves nothing behind.
TEST(RebootResume, MissingCheckerProgramPreparesNothing)
{
    Fixture f;
    testsupport::TempDir medium(L"kvmedium");
    PreparedChecker prepared;
    EXPECT_FALSE(PrepareResumeChecker({medium.file(L"DCDCHK2.EXE"), medium.file(L"DCDCheck.ini"),
                                       medium.file(L"KvsetRes.Dll")},
                                      f.dir.file(L"work\\DCDCheck.ini"), {}, true, prepared, f.logger));
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(f.dir.file(L"work").c_str()));
}

// Just the program is on the medium. The two failed copies do not end the call, and the keys still
// go into an INI file that is then created from nothing.
TEST(RebootResume, FailedCopiesAreLoggedAndTheRestGoesOn)
{
    Fixture f;
    testsupport::TempDir medium(L"kvmedium");
    const Medium m = WriteMedium(medium, false, false);
    PreparedChecker prepared;
    ASSERT_TRUE(PrepareResumeChecker({m.program, m.ini, m.resources}, f.dir.file(L"w\\DCDCheck.ini"),
                                     {L"D:\\Kelvor4.exe", L"R", L"", L"9", L"LBL"}, true, prepared, f.logger));
    ASSERT_GE(f.log.size(), 2u);
    // A position of 0 means that the line begins with this text. The error number after it is left
    // open. The order, INI file first and library second, is part of the check.
    EXPECT_EQ(0u, f.log[0].find(L"CopyFile Failure. " + f.dir.file(L"w\\DCDCheck.ini") + L"  error code = "));
    EXPECT_EQ(0u, f.log[1].find(L"CopyFile Failure. " + f.dir.file(L"w\\DCDCRes.dll") + L"  error code = "));
    EXPECT_EQ(L"LBL", IniValue(prepared.ini, L"DRUVEX_ITF", L"RUN_VOLLABEL"));
}

TEST(RebootResume, Utf16FilesStayAsTheyAre)
{
    testsupport::TempDir dir(L"kvresume");
    const std::wstring path = dir.file(L"u.ini");
    // The length is given because the text contains null bytes: mark, bracket, A and bracket are
    // four units of 2 bytes, 8 in all. Without it the string would end after the first 3 bytes.
    const std::string utf16("\xFF\xFE[\0A\0]\0", 8);
    testsupport::WriteBytes(path, utf16.data(), utf16.size());
    ASSERT_TRUE(MakeUtf16File(path));
    EXPECT_EQ(utf16, testsupport::ReadBytes(path));
    // UTF-8 with its own mark is converted: the bytes C3 A9 must come back as the single character
    // E9.
    const std::string utf8("\xEF\xBB\xBF[S]\r\nK=\xC3\xA9\r\n");
    testsupport::WriteBytes(path, utf8.data(), utf8.size());
    ASSERT_TRUE(MakeUtf16File(path));
    EXPECT_EQ(L"\x00e9", IniValue(path, L"S", L"K"));
}

// The owners the folder checks are shown: Wine keeps none and reports the prefix user for every
// file, so they come through the machine table; the folders asked about are recorded.
struct Owners {
    static inline const wchar_t* answer = nullptr;  // null: the owner cannot be read
    // Shared by the tests that install Owner, as a plain function has no object to record into;
    // each test has to clear it first.
    static inline std::vector<std::wstring> asked;
    static bool Owner(const wchar_t* path, std::wstring& sid)
    {
        // Recorded before the answer is chosen, so a question whose owner cannot be read counts as
        // well.
        asked.push_back(path);
        if (!answer)
            return false;
        sid = answer;
        return true;
    }
};

// Owners are compared as SID text, the form in which fileOwner hands them back.
constexpr wchar_t kAdministrators[] = L"S-1-5-32-544";
constexpr wchar_t kSystem[] = L"S-1-5-18";
constexpr wchar_t kSomeUser[] = L"S-1-5-21-1004336348-1177238915-682003330-1001";

struct OwnerCase {
    const char* name;
    const wchar_t* owner;
    bool used;
};

// Each test runs once for every kind of owner, with that owner reported for whatever folder is
// asked about.
class ProtectedFolder : public ::testing::TestWithParam<OwnerCase> {
protected:
    void SetUp() override
    {
        Owners::answer = GetParam().owner;
        Owners::asked.clear();
        machine_->fileOwner = Owners::Owner;
    }
    MachineSeam::Override machine_;
    testsupport::TempDir dir_{L"kvprotect"};
    std::vector<std::wstring> log_;
    LogFn logger_ = [this](const std::wstring& line) { log_.push_back(line); };
};

// An existing level below the base is someone's: used only when administrators or the system own
// it. The levels the call makes itself are not asked about.
TEST_P(ProtectedFolder, ExistingLevelIsUsedOnlyWhenAdministratorsOwnIt)
{
    const OwnerCase& c = GetParam();
    // Of the three levels only the first exists; Kelvor4 and Rerun are left for the call to make.
    ASSERT_TRUE(CreateDirectoryW(dir_.file(L"Brivane").c_str(), nullptr));
    const std::wstring folder = dir_.file(L"Brivane\\Kelvor4\\Rerun");
    EXPECT_EQ(c.used, CreateProtectedFolder(dir_.path(), folder, logger_)) << c.name;
    EXPECT_EQ(c.used, GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES) << c.name;
    // Exactly one question: neither the base nor the levels made during the call appear in the
    // list.
    EXPECT_EQ(std::vector<std::wstring>{dir_.file(L"Brivane")}, Owners::asked) << c.name;
    EXPECT_EQ(c.used, log_.empty()) << c.name;
    if (c.used) {
        Owners::asked.clear();
        EXPECT_TRUE(CreateProtectedFolder(dir_.path(), folder, logger_)) << c.name << ": made earlier, used again";
        // The three are Brivane, Kelvor4 and Rerun; the base is still left out.
        EXPECT_EQ(3u, Owners::asked.size()) << c.name << ": every level is asked about once it exists";
    }
}

// An elevated launcher uses an existing work folder of the checker only when administrators own
// it (the folder the script put it in is not asked about); any other launcher makes and uses its
// own.
TEST_P(ProtectedFolder, ExistingCheckerWorkFolder)
{
    const OwnerCase& c = GetParam();
    testsupport::TempDir medium(L"kvmedium");
    const Medium m = WriteMedium(medium, true, true);
    ASSERT_TRUE(CreateDirectoryW(dir_.file(L"check").c_str(), nullptr));
    // The elevated round comes first. The folder stays for the second round, which must succeed
    // whoever owns it and without asking.
    for (const bool elevated : {true, false}) {
        Owners::asked.clear();
        PreparedChecker prepared;
        const bool made = PrepareResumeChecker({m.program, m.ini, m.resources}, dir_.file(L"check\\DCDCheck.ini"),
                                               {}, elevated, prepared, logger_);
        EXPECT_EQ(elevated ? c.used : true, made) << c.name << (elevated ? " elevated" : " not elevated");
        EXPECT_EQ(elevated ? std::vector<std::wstring>{dir_.file(L"check")} : std::vector<std::wstring>{},
                  Owners::asked)
            << c.name;
        EXPECT_EQ(made, GetFileAttributesW(dir_.file(L"check\\DCDCHK2.EXE").c_str()) != INVALID_FILE_ATTRIBUTES)
            << c.name;
        // Without this the copy of an elevated round would still be there and could hide that the
        // second round made none.
        DeleteFileW(dir_.file(L"check\\DCDCHK2.EXE").c_str());
    }
}

INSTANTIATE_TEST_SUITE_P(Owners, ProtectedFolder,
                         ::testing::Values(OwnerCase{"administrators", kAdministrators, true},
                                           OwnerCase{"system", kSystem, true},
                                           OwnerCase{"a_user", kSomeUser, false},
                                           OwnerCase{"unreadable", nullptr, false}),
                         [](const ::testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.name); });

TEST(RebootResume, ProtectedFolderRefusesWhatIsNoFolderBelowItsBase)
{
    MachineSeam::Override machine;
    // Each folder seems to belong to administrators, so a refusal below can come only from the
    // path itself.
    machine->fileOwner = [](const wchar_t*, std::wstring& sid) {
        sid = kAdministrators;
        return true;
    };
    testsupport::TempDir dir(L"kvprotect");
    testsupport::WriteBytes(dir.file(L"file"), "x", 1);
    ASSERT_TRUE(CreateDirectoryW(dir.file(L"a").c_str(), nullptr));
    const LogFn ignore = [](const std::wstring&) {};
    EXPECT_FALSE(CreateProtectedFolder(dir.path(), dir.file(L"file\\sub"), ignore)) << "a file on the way";
    EXPECT_FALSE(CreateProtectedFolder(dir.file(L"missing"), dir.file(L"missing\\sub"), ignore)) << "no base";
    // The path begins with the same letters as the base, a and ab, so a comparison of text alone
    // would accept it. The match has to end at a separator.
    EXPECT_FALSE(CreateProtectedFolder(dir.file(L"a"), dir.file(L"ab\\sub"), ignore)) << "not below the base";
    EXPECT_FALSE(CreateProtectedFolder(L"", L"sub", ignore));
    EXPECT_FALSE(CreateProtectedFolder(dir.path(), dir.path(), ignore)) << "the base itself is not the launcher's";
}

struct RerunCase {
    const char* name;
    bool elevated;
    int under;             // the special folder the copy lies below
    const wchar_t* owner;  // of the rerun folder, which an earlier run left
    bool registered;
};

// Runs the registration with the RunOnce entry caught in a list, so the machine's real one is not
// touched. The list is static because the table takes a plain function.
class RerunCopy : public ::testing::TestWithParam<RerunCase> {
protected:
    static inline std::vector<std::wstring> commands;
    static bool Register(const wchar_t* command)
    {
        commands.push_back(command);
        return true;
    }
    MachineSeam::Override machine_;
};

// The copy that RunOnce starts after the restart, as the user who saved it: an elevated launcher
// keeps it below the common application data and only in folders administrators own, any other
// launcher below the user's local application data.
TEST_P(RerunCopy, KeptWhereItsUserCanWriteAndOthersCannot)
{
    const RerunCase& c = GetParam();
    commands.clear();
    Owners::answer = c.owner;
    Owners::asked.clear();
    machine_->fileOwner = Owners::Owner;
    machine_->registerRunOnce = Register;
    // The plus sign turns each lambda into a function pointer; two different lambda types could
    // not stand in one conditional expression.
    machine_->isElevated = c.elevated ? +[] { return true; } : +[] { return false; };
    const RerunPlace place = RerunFolder(c.elevated);
    ASSERT_EQ(GetSpecialFolderPath(c.under), place.base) << c.name;
    ASSERT_FALSE(place.folder.empty());
    // The folder exists before the call, as after an earlier run, so an elevated launcher finds
    // levels whose owner it must check.
    ASSERT_TRUE(CreateDirectoryTree(place.folder));
    // The launcher started from a disc's root, named on its command line.
    testsupport::TestDrive disc(DRIVE_CDROM, L"DISC");
    ASSERT_TRUE(disc.ready());
    // SetRunOnceRerun takes no arguments: it uses the source folder remembered here, so this call
    // has to come first.
    shell::ReadSourceFolder((L"Kelvor.exe " + disc.root()).c_str());
    EXPECT_EQ(c.registered, SetRunOnceRerun()) << c.name;
    EXPECT_EQ(c.elevated, !Owners::asked.empty()) << c.name;
    ASSERT_EQ(c.registered ? 1u : 0u, commands.size()) << c.name;
    if (!c.registered)
        return;
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(commands[0].c_str(), &count);
    ASSERT_NE(nullptr, args);
    // The parts are copied before LocalFree, since the pointers lead into the block it releases.
    const std::vector<std::wstring> parts(args, args + count);
    LocalFree(args);
    ASSERT_EQ(2u, parts.size()) << commands[0];
    EXPECT_EQ(place.folder, parts[0].substr(0, parts[0].find_last_of(L'\\'))) << c.name;
    // The root ends in a backslash, so this also shows that it was quoted properly in the command.
    EXPECT_EQ(disc.root(), parts[1]);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(parts[0].c_str())) << c.name;
    // The copy lies in a real application data folder, outside any temporary folder, so nothing
    // else would remove it.
    DeleteFileW(parts[0].c_str());
}

// The last two cases differ only in the owner: the same elevated launcher registers nothing when
// an ordinary user owns the existing folder.
INSTANTIATE_TEST_SUITE_P(
    Launchers, RerunCopy,
    ::testing::Values(RerunCase{"not_elevated", false, CSIDL_LOCAL_APPDATA, kSomeUser, true},
                      RerunCase{"elevated", true, CSIDL_COMMON_APPDATA, kAdministrators, true},
                      RerunCase{"elevated_in_a_folder_someone_else_owns", true, CSIDL_COMMON_APPDATA, kSomeUser,
                                false}),
    [](const ::testing::TestParamInfo<RerunCase>& info) { return std::string(info.param.name); });

}  // namespace
