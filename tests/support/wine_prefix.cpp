// Wine keeps its drives in the mount manager, which also reads a drive's label from the file
// ".windows-label" at its root; a drive defined there (with the host path of its folder) is seen
// by every process of the prefix at once.
#include "wine_prefix.h"

#include <winioctl.h>

#include <cstring>
#include <cwchar>
#include <utility>
#include <vector>

#include "system_library.h"
#include "test_process.h"
#include "win_handles.h"

namespace testsupport {

namespace {

constexpr wchar_t kAppDefaults[] = L"Software\\Wine\\AppDefaults\\";
constexpr DWORD kDefineUnixDrive = CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

// The request of Wine's mount manager that defines (with a mount point) or removes a drive.
struct UnixDriveRequest {
    ULONG size;
    ULONG type;
    ULONG fsType;
    DWORD serial;
    ULONGLONG unixDevice;
    WCHAR letter;
    USHORT mountPointOffset;  // a host path (UTF-8) after the record; 0 removes the drive
    USHORT deviceOffset;
    USHORT labelOffset;
};

// The host path of a Windows path (a Wine extension of kernel32); empty outside Wine.
std::string HostPath(const std::wstring& path)
{
    using GetUnixFileName = char*(CDECL*)(LPCWSTR);
    const auto get = ProcAddress<GetUnixFileName>(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name");
    char* name = get != nullptr ? get(path.c_str()) : nullptr;
    if (name == nullptr)
        return std::string();
    std::string result(name);
    HeapFree(GetProcessHeap(), 0, name);
    return result;
}

bool DefineDrive(wchar_t letter, UINT type, const std::string& mountPoint)
{
    std::vector<char> request(sizeof(UnixDriveRequest) + mountPoint.size() + 1, '\0');
    auto* drive = reinterpret_cast<UnixDriveRequest*>(request.data());
    drive->size = static_cast<ULONG>(request.size());
    drive->type = type;
    drive->letter = letter;
    drive->mountPointOffset = mountPoint.empty() ? 0 : sizeof(UnixDriveRequest);
    memcpy(request.data() + sizeof(UnixDriveRequest), mountPoint.c_str(), mountPoint.size());
    win::UniqueFile manager(CreateFileW(L"\\\\.\\MountPointManager", GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    DWORD returned = 0;
    return manager && DeviceIoControl(manager.get(), kDefineUnixDrive, request.data(),
                                      static_cast<DWORD>(request.size()), nullptr, 0, &returned, nullptr);
}

// A letter that no drive uses, claimed by a named mutex that test processes running at the same
// time respect.
wchar_t ClaimDriveLetter(win::UniqueHandle& claim)
{
    const DWORD used = GetLogicalDrives();
    for (wchar_t letter = L'M'; letter <= L'Y'; ++letter) {
        if ((used & (1u << (letter - L'A'))) != 0)
            continue;
        const std::wstring name = std::wstring(L"KelvorTestDrive_") + letter;
        win::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
        if (mutex && GetLastError() != ERROR_ALREADY_EXISTS) {
            claim = std::move(mutex);
            return letter;
        }
    }
    return 0;
}

// A copy's file name: the program's, its process id and the version ("name-42-on-winxp.exe").
constexpr wchar_t kCopyMark[] = L"-on-";
constexpr DWORD kCopyRunLimit = 200000;

std::wstring OwnFileName()
{
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return std::wstring();
    const wchar_t* slash = wcsrchr(path, L'\\');
    return slash ? slash + 1 : path;
}

std::wstring CopyName(const std::wstring& own, const wchar_t* version)
{
    const size_t dot = own.find_last_of(L'.');
    return own.substr(0, dot) + L"-" + std::to_wstring(GetCurrentProcessId()) + kCopyMark + version + L".exe";
}

// The attribute's value in the first element that has it ("" when none does).
std::string Attribute(const std::string& xml, const std::string& name)
{
    const std::string key = " " + name + "=\"";
    const size_t start = xml.find(key);
    if (start == std::string::npos)
        return std::string();
    const size_t from = start + key.size();
    return xml.substr(from, xml.find('"', from) - from);
}

// An attribute's text as written before the report escaped it.
std::string Unescaped(std::string text)
{
    static const std::pair<const char*, const char*> kEntities[] = {
        {"&#x0A;", "\n"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}};
    for (const auto& [entity, character] : kEntities)
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, strlen(entity), character);
    return text;
}

// The messages of the failures in Google Test's XML report, one a line.
std::string FailureMessages(const std::string& xml)
{
    std::string messages;
    for (size_t at = xml.find("<failure "); at != std::string::npos; at = xml.find("<failure ", at + 1))
        messages += Unescaped(Attribute(xml.substr(at), "message")) + "\n";
    return messages;
}

VersionCopyRun RunCopy(const std::wstring& copy, const std::string& caseName)
{
    VersionCopyRun run;
    TempDir output(L"kvcopy");
    const std::wstring xml = output.file(L"result.xml");
    const std::wstring arguments = L"--gtest_filter=" + std::wstring(caseName.begin(), caseName.end()) +
                                   L" \"--gtest_output=xml:" + xml + L"\"";
    TestProcess process;
    if (!process.Start(copy, arguments, ProgramDir())) {
        run.report = "the copy did not start";
        return run;
    }
    if (!process.WaitForExit(kCopyRunLimit)) {
        run.report = "the copy did not end in time";
        return run;
    }
    const std::string report = ReadBytes(xml);
    if (report.empty()) {
        run.report = "the copy wrote no report (it ended with " + std::to_string(process.ExitCode()) + ")";
        return run;
    }
    run.report = FailureMessages(report);
    run.passed = Attribute(report, "tests") == "1" && Attribute(report, "failures") == "0" &&
                 Attribute(report, "errors") == "0";
    if (Attribute(report, "tests") != "1")
        run.report += "the copy ran " + Attribute(report, "tests") + " cases";
    return run;
}

}  // namespace

VersionCopyRun RunCaseUnderWindowsVersion(const std::string& caseName, const wchar_t* version)
{
    const std::wstring own = OwnFileName();
    const std::wstring copy = JoinPath(ProgramDir(), CopyName(own, version));
    if (own.empty() || !CopyFileW(JoinPath(ProgramDir(), own).c_str(), copy.c_str(), FALSE))
        return VersionCopyRun{false, "this program could not be copied"};
    VersionCopyRun run;
    {
        WindowsVersionFor shown(CopyName(own, version), version);
        run = RunCopy(copy, caseName);
    }
    DeleteFileW(copy.c_str());
    return run;
}

bool IsWindowsVersionCopy()
{
    const std::wstring own = OwnFileName();
    return own.find(kCopyMark) != std::wstring::npos;
}

WindowsVersionFor::WindowsVersionFor(const std::wstring& programName, const wchar_t* version)
    : key_(std::wstring(kAppDefaults) + programName)
{
    win::UniqueKey key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, key.put(),
                        nullptr) == ERROR_SUCCESS)
        RegSetValueExW(key.get(), L"Version", 0, REG_SZ, reinterpret_cast<const BYTE*>(version),
                       static_cast<DWORD>((wcslen(version) + 1) * sizeof(wchar_t)));
}

WindowsVersionFor::~WindowsVersionFor()
{
    RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
}

TestDrive::TestDrive(UINT type, const std::wstring& label)
{
    const std::string text = std::string(label.begin(), label.end()) + "\n";
    const std::string folder = HostPath(folder_.path());
    letter_ = ClaimDriveLetter(claim_);
    ready_ = letter_ != 0 && !folder.empty() &&
             WriteBytes(folder_.file(L".windows-label"), text.data(), text.size()) &&
             DefineDrive(letter_, type, folder);
}

TestDrive::~TestDrive()
{
    if (ready_)
        DefineDrive(letter_, DRIVE_NO_ROOT_DIR, std::string());
}

}  // namespace testsupport
