// The pending-resume values live under HKEY_CURRENT_USER because the medium checker, which runs
// as the user at logon, reads them there; an ordinary user can therefore write them too. They
// only ever point at a rerun file: whether that file is resumed, and which of its variables
// come back, is decided by the record that the launcher saved with it, kept where only
// administrators can write when the launcher is elevated.
#include "reboot_resume.h"
#include <sddl.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <cwchar>
#include <string>
#include "machine_table.h"
#include "path_helpers.h"
#include "readme_text.h"
#include "newer_api.h"
#include "win_handles.h"

namespace shell {
namespace {

// Lets a setup continue after a restart. SetRebootValue stores values under a key named after the
// volume label, and CheckRebootResume later follows them to a rerun INI, accepts it if both the
// serial number and the saved record agree, and removes values and record whatever the outcome.
// PrepareResumeChecker fills the rerun file's folder with the checker program, its INI and its
// resources. The folder functions create and test the places these files live in, with stricter
// rules when the launcher is elevated.
constexpr DWORD kPathChars = 260;
constexpr wchar_t kLauncherProgram[] = L"Kelvor4.exe";
constexpr wchar_t kMutexName[] = L"XR Raster Driver CD-ROM Druvex Setup";
// Administrators and the system may change what is inside; users may read and run it.
constexpr wchar_t kProtectedFolderSddl[] = L"D:P(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)(A;OICI;0x1200a9;;;BU)";
// The well-known identifiers of the Administrators group and the local system, compared as text
// with the owner that the machine table reports.
constexpr wchar_t kAdministratorsSid[] = L"S-1-5-32-544";
constexpr wchar_t kSystemSid[] = L"S-1-5-18";
constexpr wchar_t kRerunSubfolder[] = L"\\Brivane\\Kelvor4\\Rerun";

bool ReadDword(HKEY root, const std::wstring& key, const wchar_t* name, DWORD& value)
{
    DWORD size = sizeof(value), type = 0;
    // The type flag makes the read fail for a value that is not a DWORD, so such a value counts as
    // absent.
    return newer::RegGetValueW(root, key.c_str(), name, RRF_RT_REG_DWORD, &type, &value, &size) == ERROR_SUCCESS;
}

// An empty result covers a missing value, one of another type and one too long for the buffer,
// which holds 259 characters and the terminator.
std::wstring ReadPath(HKEY root, const std::wstring& key, const wchar_t* name)
{
    wchar_t buffer[kPathChars] = {};
    DWORD size = sizeof(buffer);
    if (newer::RegGetValueW(root, key.c_str(), name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return std::wstring();
    buffer[kPathChars - 1] = L'\0';
    return buffer;
}

void DeleteValueOf(HKEY root, const std::wstring& key, const wchar_t* name)
{
    win::UniqueKey open;
    if (RegOpenKeyExW(root, key.c_str(), 0, KEY_SET_VALUE, open.put()) == ERROR_SUCCESS)
        RegDeleteValueW(open.get(), name);
}

// RegDeleteKeyW removes a key only without sub-keys: another volume's pending resume survives.
void DeleteVolumeKeys(const ResumeKeys& keys, const std::wstring& label)
{
    // The volume's key goes first, because the key above it can be removed only once it has no
    // sub-keys left.
    RegDeleteKeyW(keys.userRoot, keys.VolumeKey(label).c_str());
    RegDeleteKeyW(keys.userRoot, keys.rebootInfoKey.c_str());
}

// "C:\a\b.ini" gives "C:\a", and a second call on that gives "C:". A path without a backslash
// gives an empty string, which PrepareResumeChecker takes as having no parent.
std::wstring FolderOf(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

std::wstring Join(const std::wstring& folder, const wchar_t* name)
{
    return folder + L"\\" + name;
}

bool CopyInto(const std::wstring& source, const std::wstring& folder, const wchar_t* name, const wchar_t* shortName,
              const LogFn& log)
{
    const std::wstring target = Join(folder, name);
    // The limit includes the terminator, so a target of 259 characters still passes and one of 260
    // is refused.
    if (target.size() >= kPathChars) {
        log(L"CopyFile Failure. " + std::wstring(shortName) + L"  error code = " + std::to_wstring(GetLastError()));
        return false;
    }
    // FALSE lets the copy replace a file left there by an earlier run.
    if (!CopyFileW(source.c_str(), target.c_str(), FALSE)) {
        log(L"CopyFile Failure. " + target + L"  error code = " + std::to_wstring(GetLastError()));
        return false;
    }
    return true;
}

bool Exists(const std::wstring& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A new folder that only administrators and the system can write into.
bool MakeProtectedFolder(const std::wstring& folder)
{
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(kProtectedFolderSddl, SDDL_REVISION_1, &descriptor,
                                                              nullptr))
        return false;
    // The rights are given with the creation itself, so the folder does not exist for a moment
    // with inherited ones.
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor, FALSE};
    const bool made = CreateDirectoryW(folder.c_str(), &attributes) != FALSE;
    // The conversion allocated the descriptor, and LocalFree is the matching release; it is needed
    // whether or not the folder was made.
    LocalFree(descriptor);
    return made;
}

// A folder of the checker's work: an elevated launcher makes it protected, and only uses an
// existing one (the work folder itself, not the folder the script put it in) that administrators
// own; any other launcher makes it as the user's own, so that it can copy into it.
bool MakeCheckerFolder(const std::wstring& folder, bool checkOwner, bool elevated, const LogFn& log)
{
    if (Exists(folder)) {
        if (!elevated || !checkOwner || IsAdministratorOwned(folder))
            return true;
        log(L"PrepareResumeChecker: " + folder + L" is not owned by administrators; it is not used.");
        return false;
    }
    const bool made = elevated ? MakeProtectedFolder(folder) : CreateDirectoryW(folder.c_str(), nullptr) != FALSE;
    if (!made)
        log(L"CreateDirectory Failure. " + folder + L"  error code = " + std::to_wstring(GetLastError()));
    return made;
}

void WriteCheckerIni(const std::wstring& ini, const std::wstring& resourceCopy, const CheckerIniValues& values)
{
    struct Row {
        const wchar_t* section;
        const wchar_t* key;
        std::wstring value;
    };
    // The placeholder label is written as an empty value, so the INI does not name a volume
    // "VOL_UNKNOWN".
    const Row rows[] = {
        {L"DRUVEX_ITF", L"DRUVEX_PATH", values.launcherPath},
        {L"DRUVEX_ITF", L"REG_PATH", values.regPath},
        {L"DRUVEX_ITF", L"DRUVEX_MUTEX", kMutexName},
        {L"DRUVEX_ITF", L"DRUVEX_PNAME", values.printerName},
        {L"DRUVEX_ITF", L"RUN_VOLSERIAL", values.serialText},
        {L"REBOOT_REG", L"REBOOT_DRUVEX", L"1"},
        {L"REBOOT_REG", L"INIFILE", resourceCopy},
        {L"DRUVEX_ITF", L"RUN_VOLLABEL", values.label == L"VOL_UNKNOWN" ? std::wstring() : values.label},
    };
    for (const Row& row : rows)
        WritePrivateProfileStringW(row.section, row.key, row.value.c_str(), ini.c_str());
}

bool WriteUtf16(const std::wstring& path, const std::wstring& text)
{
    win::UniqueFile file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                     nullptr));
    if (!file)
        return false;
    // The leading mark is stored as the bytes FF FE, which is what MakeUtf16File looks for to
    // leave a file alone the next time.
    const std::wstring content = L"\xFEFF" + text;
    const DWORD bytes = static_cast<DWORD>(content.size() * sizeof(wchar_t));
    DWORD written = 0;
    // A write that stores fewer bytes than asked counts as a failure.
    return WriteFile(file.get(), content.data(), bytes, &written, nullptr) && written == bytes;
}

}  // namespace

// Every reader and writer of the values builds the key here, so the cut at 2047 characters gives
// the same key to all of them.
std::wstring ResumeKeys::VolumeKey(const std::wstring& label) const
{
    return (rebootInfoKey + L"\\" + label).substr(0, 2047);
}

ResumeDecision CheckRebootResume(const ResumeKeys& keys, const std::wstring& label, const std::wstring& serialText,
                                 const LogFn& log)
{
    ResumeDecision decision;
    const std::wstring volumeKey = keys.VolumeKey(label);
    DWORD pending = 0;
    // Without a pending value of exactly 1 nothing is resumed and nothing is deleted.
    if (!ReadDword(keys.userRoot, volumeKey, L"REBOOT_DRUVEX", pending) || pending != 1)
        return decision;
    const std::wstring ini = ReadPath(keys.userRoot, volumeKey, L"INIFILE");
    wchar_t serial[16] = {};
    if (!ini.empty())
        GetPrivateProfileStringW(L"DRUVEX_ITF", L"RUN_VOLSERIAL", L"VOL_UNKNOWN", serial, 16, ini.c_str());
    const bool sameVolume = !ini.empty() && serialText == serial;
    resume::SavedRerun record;
    // The record is looked up by a key made from the INI path, and it must also name that same
    // file, ignoring case. A pending value alone therefore starts no resume.
    const bool saved = !ini.empty() &&
                       resume::ReadRecord(keys.recordRoot, resume::RecordKey(keys.recordKey, ini), record) &&
                       _wcsicmp(record.file.c_str(), ini.c_str()) == 0;
    if (sameVolume && !saved)
        log(L"CheckRebootResume: " + ini + L" was not saved by this launcher; the pending resume is ignored.");
    if (sameVolume && saved) {
        decision.resume = true;
        decision.iniPath = ini;
        decision.record = std::move(record);
    }
    // The values go even when the resume was refused, so a pending resume is examined once and not
    // again at the next start. The INI path was read above because the record can be found only
    // through it.
    DeleteValueOf(keys.userRoot, volumeKey, L"REBOOT_DRUVEX");
    DeleteValueOf(keys.userRoot, volumeKey, L"INIFILE");
    DeleteVolumeKeys(keys, label);
    if (!ini.empty())
        resume::DeleteRecordOf(keys.recordRoot, keys.recordKey, ini);
    return decision;
}

// The record that goes with the values is the one of this volume's rerun file: the records of
// other media stay with their pending values.
void DeleteRebootInfo(const ResumeKeys& keys, const std::wstring& label)
{
    const std::wstring volumeKey = keys.VolumeKey(label);
    // Read before the loop deletes the value, since the path is needed afterwards to find the
    // record.
    const std::wstring ini = ReadPath(keys.userRoot, volumeKey, L"INIFILE");
    for (const wchar_t* name : {L"REBOOT_RUN", L"REBOOT_DRUVEX", L"INIFILE"})
        DeleteValueOf(keys.userRoot, volumeKey, name);
    DeleteVolumeKeys(keys, label);
    if (!ini.empty())
        resume::DeleteRecordOf(keys.recordRoot, keys.recordKey, ini);
}

// The size is in bytes, and for text it has to include the terminator. The volume's key is created
// when it does not exist yet.
bool SetRebootValue(const ResumeKeys& keys, const std::wstring& label, const wchar_t* name, DWORD type,
                    const void* data, DWORD size, const LogFn& log)
{
    const std::wstring volumeKey = keys.VolumeKey(label);
    win::UniqueKey key;
    if (RegCreateKeyExW(keys.userRoot, volumeKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        key.put(), nullptr) != ERROR_SUCCESS) {
        log(L"KvRegSetValueEx Oprn error " + volumeKey);
        return false;
    }
    if (RegSetValueExW(key.get(), name, 0, type, static_cast<const BYTE*>(data), size) != ERROR_SUCCESS) {
        log(L"KvRegSetValueEx Write error");
        return false;
    }
    return true;
}

bool PrepareResumeChecker(const CheckerSources& sources, const std::wstring& rerunPath,
                          const CheckerIniValues& values, bool elevated, PreparedChecker& prepared,
                          const LogFn& log)
{
    if (!Exists(sources.program))
        return false;
    // A rerun file "C:\P\Rerun\run.ini" gives the folder "C:\P\Rerun" and the parent "C:\P".
    const std::wstring folder = FolderOf(rerunPath);
    const std::wstring parent = FolderOf(folder);
    if (parent.empty()) {
        log(L"CreateDirectory Failure. " + parent + L"  error code = " + std::to_wstring(ERROR_BAD_PATHNAME));
        return false;
    }
    // The parent comes first because CreateDirectoryW makes one level at a time. Ownership is
    // checked for the work folder and not for the parent.
    if (!MakeCheckerFolder(parent, false, elevated, log) || !MakeCheckerFolder(folder, true, elevated, log))
        return false;
    // From here on failures are logged and the work goes on: a true result means that the folder
    // could be used, not that each copy succeeded.
    CopyInto(sources.program, folder, L"DCDCHK2.EXE", L"DCDCHK2.EXE", log);
    const std::wstring ini = Join(folder, L"DCDCheck.ini");
    if (CopyInto(sources.ini, folder, L"DCDCheck.ini", L"DCDCHK2.Ini", log)) {
        // CopyFileW carries the attributes over, so an INI from a read-only medium arrives
        // read-only and could not be changed below.
        const DWORD attributes = GetFileAttributesW(ini.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY))
            SetFileAttributesW(ini.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    CopyInto(sources.resources, folder, L"DCDCRes.dll", L"CD_CHECKER_RES_DLL", log);
    // This must precede WriteCheckerIni: the profile functions keep a file's encoding, and values
    // outside the ANSI code page survive only in a UTF-16 file.
    if (!MakeUtf16File(ini))
        log(L"PrepareResumeChecker: " + ini + L" could not be made UTF-16.");
    WriteCheckerIni(ini, Join(folder, L"DCDCRes.dll"), values);
    prepared.program = Join(folder, L"DCDCHK2.EXE");
    prepared.ini = ini;
    return true;
}

std::wstring CheckerLauncherPath(const std::wstring& sourceFolder)
{
    std::wstring folder = sourceFolder;
    // Trailing backslashes are removed so that exactly one stands before the program name: "D:\"
    // gives "D:\Kelvor4.exe".
    while (!folder.empty() && folder.back() == L'\\')
        folder.pop_back();
    return folder + L"\\" + kLauncherProgram;
}

bool IsAdministratorOwned(const std::wstring& folder)
{
    // A plain file and a missing path are refused, and so is a reparse point, because its contents
    // may lie somewhere else than its owner suggests.
    const DWORD attributes = GetFileAttributesW(folder.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
        (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return false;
    std::wstring owner;
    return Machine().fileOwner(folder.c_str(), owner) && (owner == kAdministratorsSid || owner == kSystemSid);
}

bool CreateProtectedFolder(const std::wstring& base, const std::wstring& folder, const LogFn& log)
{
    // The folder must continue the base with a backslash and at least one more character. With
    // base "C:\Data", "C:\DataX\Y" fails on the separator and "C:\Data\" on the length. The base
    // must be given without a trailing backslash and must already exist.
    if (base.empty() || folder.size() >= kPathChars || folder.size() <= base.size() + 1 ||
        _wcsnicmp(folder.c_str(), base.c_str(), base.size()) != 0 || folder[base.size()] != L'\\' ||
        !Exists(base)) {
        log(L"CreateProtectedFolder: " + folder + L" does not lie below " + base);
        return false;
    }
    // Walks down one level at a time. Below "C:\ProgramData", the folder "C:\ProgramData\A\B" is
    // handled as "C:\ProgramData\A" and then as the whole path, where no further backslash is
    // found and end is npos.
    for (size_t end = folder.find(L'\\', base.size() + 1);; end = folder.find(L'\\', end + 1)) {
        const std::wstring level = folder.substr(0, end);
        // An existing level must belong to administrators or the system; a missing one is made
        // protected. Levels made before a failure stay in place, and the base's own owner is not
        // examined.
        if (Exists(level) ? !IsAdministratorOwned(level) : !MakeProtectedFolder(level)) {
            log(L"CreateProtectedFolder: " + level + L" cannot be made, or is not owned by administrators; error " +
                std::to_wstring(GetLastError()));
            return false;
        }
        if (end == std::wstring::npos)
            return true;
    }
}

bool MakeUtf16File(const std::wstring& path)
{
    win::UniqueFile file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file)
        return false;
    LARGE_INTEGER size{};
    // The limit of 16 MiB bounds the memory used and keeps the size within the DWORD that ReadFile
    // takes.
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart > 16 * 1024 * 1024)
        return false;
    std::string bytes(static_cast<size_t>(size.QuadPart), '\0');
    DWORD read = 0;
    if (!bytes.empty() && (!ReadFile(file.get(), &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr) ||
                           read != bytes.size()))
        return false;
    // Closed before the rewrite, because WriteUtf16 opens the same path without sharing and would
    // fail while this handle is open.
    file.reset();
    if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE')
        return true;
    return WriteUtf16(path, DecodeReadmeText(bytes));
}

// An elevated launcher uses the application data common to all users, any other the user's local
// one. When the system names no such folder, both paths of the result stay empty.
RerunPlace RerunFolder(bool elevated)
{
    const std::wstring base = GetSpecialFolderPath(elevated ? CSIDL_COMMON_APPDATA : CSIDL_LOCAL_APPDATA);
    return base.empty() ? RerunPlace{} : RerunPlace{base, base + kRerunSubfolder};
}

}  // namespace shell
