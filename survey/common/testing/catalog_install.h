// Test helper: installs a sample message catalogue (UTF-8 in the source tree, copied beside the
// test programs as survey_testdata\<language>\MESSAGE.INI) below a program folder as the
// UTF-16LE file the survey programs read.
#pragma once
#include <map>
#include <string>

namespace surveytest {

// Folder of the sample catalogues beside the running test program.
std::wstring TestDataDir();

// Writes programFolder\RES\MESSAGE\<targetLanguage>\MESSAGE.INI from the sample catalogue of
// sourceLanguage; each override replaces (or adds) a key of section STRING.
bool InstallCatalogue(const std::wstring& programFolder, const std::wstring& targetLanguage,
                      const std::wstring& sourceLanguage = L"English",
                      const std::map<std::wstring, std::wstring>& overrides = {});

// The text of a key in a sample catalogue, as written there.
std::wstring SampleText(const std::wstring& sourceLanguage, const std::wstring& key);

}  // namespace surveytest
