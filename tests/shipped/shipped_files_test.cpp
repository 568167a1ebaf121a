// The files the build ships: the eight deliverables in dist/, stripped, each with its debug file
// beside it; and the three that start on Windows XP SP3 (the launcher, the survey installer and
// its pre-installer) importing nothing XP lacks (missing_on_xp.txt beside this test), since XP's
// loader would refuse them before any of their code runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "pe_image.h"
#include "test_process.h"
#include "test_support.h"
#include "win_handles.h"

using namespace testsupport;

namespace {

const wchar_t* const kStartOnXp[] = {L"Kelvor.exe", L"SETUP.exe", L"ZorvikStage.dll"};

struct Deliverable {
    const wchar_t* file;
    const char* export_;  // a library's export that must still be found; nullptr for a program
};
const Deliverable kDeliverables[] = {
    {L"Tessline.dll", "tessGetPLI"},        {L"ZorvikConsent.exe", nullptr},
    {L"ZorvikQuest.exe", nullptr},          {L"ZorvikRecord.dll", "MakePLIdataW"},
    {L"SETUP.exe", nullptr},                {L"ZorvikStage.dll", "DriverFileInstaller"},
    {L"Velport.dll", "InitVELPORT"},        {L"Kelvor.exe", nullptr},
};

std::wstring BuiltFile(const std::wstring& name)
{
    return JoinPath(ProgramDir(), name);
}

std::wstring ShippedFile(const std::wstring& name)
{
    return JoinPath(ProgramDir(), L"..\\dist\\" + name);
}

std::string Narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());  // the file names here are ASCII
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return text;
}

// "LIBRARY function" lines of the list, the library in upper case; "*" stands for every function.
std::vector<std::pair<std::string, std::string>> ReadMissingOnXp()
{
    std::vector<std::pair<std::string, std::string>> listed;
    std::istringstream lines(ReadBytes(BuiltFile(L"missing_on_xp.txt")));
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string library, function;
        if (words >> library >> function)
            listed.emplace_back(Upper(library), function);
    }
    return listed;
}

// The imports of the file that the list names, one "LIBRARY!function" each.
std::vector<std::string> ImportsMissingOnXp(const std::vector<ImportedFunction>& imports)
{
    static const auto listed = ReadMissingOnXp();
    std::vector<std::string> found;
    for (const ImportedFunction& imported : imports) {
        const std::string library = Upper(imported.library);
        for (const auto& [listedLibrary, function] : listed) {
            if (library == listedLibrary && (function == "*" || function == imported.function)) {
                found.push_back(library + "!" + imported.function);
                break;
            }
        }
    }
    return found;
}

std::string Joined(const std::vector<std::string>& items)
{
    std::string text;
    for (const std::string& item : items)
        text += item + " ";
    return text;
}

TEST(ShippedFiles, ProgramsStartingOnXpImportNothingItLacks)
{
    ASSERT_GT(ReadMissingOnXp().size(), 100u) << "the list beside the test";
    for (const wchar_t* name : kStartOnXp) {
        for (const std::wstring& path : {BuiltFile(name), ShippedFile(name)}) {
            SCOPED_TRACE(Narrow(path));
            const auto imports = ReadImportTable(path);
            ASSERT_TRUE(imports.has_value()) << "not a readable image";
            EXPECT_TRUE(std::any_of(imports->begin(), imports->end(), [](const ImportedFunction& f) {
                return Upper(f.library) == "KERNEL32.DLL" && f.function == "CreateFileW";
            })) << "the import table was not read whole";
            EXPECT_EQ("", Joined(ImportsMissingOnXp(*imports)));
        }
    }
}

TEST(ShippedFiles, AnImportXpLacksIsFound)
{
    const auto imports = ReadImportTable(BuiltFile(L"newer_import_probe.exe"));
    ASSERT_TRUE(imports.has_value());
    std::vector<std::string> found = ImportsMissingOnXp(*imports);
    std::sort(found.begin(), found.end());
    EXPECT_EQ("ADVAPI32.DLL!RegGetValueW KERNEL32.DLL!GetTickCount64 ", Joined(found));
}

// The checksum a debug link carries: CRC-32 as zlib computes it.
DWORD Crc32(const std::string& bytes)
{
    DWORD crc = 0xFFFFFFFF;
    for (unsigned char byte : bytes) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

const ImageSection* Section(const std::vector<ImageSection>& sections, const std::string& name)
{
    for (const ImageSection& section : sections)
        if (section.name == name)
            return &section;
    return nullptr;
}

bool HasDebugSections(const std::vector<ImageSection>& sections)
{
    return std::any_of(sections.begin(), sections.end(), [](const ImageSection& s) {
        return s.name.rfind(".debug_", 0) == 0 && !s.data.empty();
    });
}

TEST(ShippedFiles, EveryDeliverableIsStrippedWithItsDebugFileLinked)
{
    for (const Deliverable& d : kDeliverables) {
        SCOPED_TRACE(Narrow(d.file));
        const std::wstring debugFile = ShippedFile(std::wstring(d.file) + L".debug");
        const auto shipped = ReadSections(ShippedFile(d.file));
        const auto debug = ReadSections(debugFile);
        ASSERT_TRUE(shipped.has_value() && debug.has_value()) << "missing or unreadable in dist/";
        EXPECT_FALSE(HasDebugSections(*shipped)) << "the shipped file carries debug information";
        EXPECT_TRUE(Section(*debug, ".debug_info") && !Section(*debug, ".debug_info")->data.empty())
            << "the debug file holds no debug information";

        // The link: the debug file's name, NUL, padding to four bytes, then its checksum.
        const ImageSection* link = Section(*shipped, ".gnu_debuglink");
        ASSERT_NE(nullptr, link);
        const std::string linked = link->data.substr(0, link->data.find('\0'));
        EXPECT_EQ(Narrow(d.file) + ".debug", linked);
        const size_t crcAt = (linked.size() + 4) / 4 * 4;
        ASSERT_GE(link->data.size(), crcAt + 4);
        DWORD crc = 0;
        memcpy(&crc, link->data.data() + crcAt, sizeof crc);
        EXPECT_EQ(Crc32(ReadBytes(debugFile)), crc) << "the link names another build's debug file";
    }
}

TEST(ShippedFiles, StrippedFilesStillWork)
{
    for (const Deliverable& d : kDeliverables) {
        if (!d.export_)
            continue;
        SCOPED_TRACE(Narrow(d.file));
        win::UniqueModule library(LoadLibraryExW(ShippedFile(d.file).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
        ASSERT_TRUE(library) << "error " << GetLastError();
        EXPECT_NE(nullptr, GetProcAddress(library.get(), d.export_));
    }
    // Without a caller's key, -R or -C the installer does nothing and ends with 0.
    TestProcess setup;
    ASSERT_TRUE(setup.Start(ShippedFile(L"SETUP.exe"), L""));
    ASSERT_TRUE(setup.WaitForExit(60000));
    EXPECT_EQ(0u, setup.ExitCode());
}

}  // namespace
