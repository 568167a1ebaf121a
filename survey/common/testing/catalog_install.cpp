/*
 * Builds the message files that tests read, starting from sample catalogues kept beside the test
 * program. A sample is decoded from UTF-8 and split into lines without line ends; installing swaps
 * in the overrides line by line and writes the result as UTF-16. Looking up a sample text uses the
 * same line splitting, so a test can take its expected text from the source of the installed file.
 */
#include "catalog_install.h"
#include "text_convert.h"

#include <windows.h>
#include <shlobj.h>

#include <sstream>
#include <vector>

#include "test_support.h"

namespace surveytest {

namespace {

std::vector<std::wstring> SampleLines(const std::wstring& sourceLanguage)
{
    const std::wstring text = textconv::FromUtf8(testsupport::ReadBytes(TestDataDir() + L"\\" + sourceLanguage + L"\\MESSAGE.INI"));
    std::vector<std::wstring> lines;
    std::wistringstream stream(text);
    std::wstring line;
    while (std::getline(stream, line)) {
        // getline splits at the line feed only, so a carriage return would stay on the line and be
        // doubled when line ends are added again.
        if (!line.empty() && line.back() == L'\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::wstring KeyOf(const std::wstring& line)
{
    const size_t equals = line.find(L'=');
    // Lines without an equals sign, such as a section header, get an empty key and are normally
    // copied unchanged.
    return equals == std::wstring::npos ? std::wstring() : line.substr(0, equals);
}

}  // namespace

std::wstring TestDataDir()
{
    return testsupport::ProgramDir() + L"\\survey_testdata";
}

bool InstallCatalogue(const std::wstring& programFolder, const std::wstring& targetLanguage,
                      const std::wstring& sourceLanguage, const std::map<std::wstring, std::wstring>& overrides)
{
    std::vector<std::wstring> lines = SampleLines(sourceLanguage);
    if (lines.empty())
        return false;
    std::map<std::wstring, std::wstring> pending = overrides;
    std::wstring content;
    for (const std::wstring& line : lines) {
        auto replaced = pending.find(KeyOf(line));
        if (replaced != pending.end()) {
            content += replaced->first + L"=" + replaced->second + L"\r\n";
            // Used overrides leave the map, so what remains after the loop are the keys the sample
            // lacks.
            pending.erase(replaced);
            continue;
        }
        content += line + L"\r\n";
    }
    // Added keys go at the end of the file and so belong to the last section of the sample.
    for (const auto& added : pending)
        content += added.first + L"=" + added.second + L"\r\n";
    const std::wstring folder = programFolder + L"\\RES\\MESSAGE\\" + targetLanguage;
    const int created = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    // An existing folder is fine, so a test can install again over an earlier catalogue.
    if (created != ERROR_SUCCESS && created != ERROR_ALREADY_EXISTS)
        return false;
    return testsupport::WriteUtf16(folder + L"\\MESSAGE.INI", content);
}

std::wstring SampleText(const std::wstring& sourceLanguage, const std::wstring& key)
{
    for (const std::wstring& line : SampleLines(sourceLanguage)) {
        if (KeyOf(line) == key)
            return line.substr(key.size() + 1);
    }
    return std::wstring();
}

}  // namespace surveytest
