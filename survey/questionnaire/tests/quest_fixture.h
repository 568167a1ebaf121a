// Fixture of the end-to-end questionnaire tests: a private copy of ZorvikQuest.exe with a
// sample catalogue, a model name of its own and clean-up of the result files.
#pragma once
#include <gtest/gtest.h>
#include <windows.h>

#include <map>
#include <string>

#include "quest_driver.h"
#include "test_support.h"
#include "win_handles.h"

namespace questtest {

// Sets the suite language values (HKLM, 32-bit view) and puts the earlier state back.
class SuiteLanguage {
public:
    SuiteLanguage(DWORD primary, DWORD sub);
    ~SuiteLanguage();

private:
    struct Saved {
        bool present = false;
        DWORD value = 0;
    };
    Saved primary_;
    Saved sub_;
    bool keyExisted_ = false;
};

class QuestTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Installs the sample catalogue of sourceLanguage where the program looks for its language.
    void InstallCatalogueAs(const std::wstring& sourceLanguage, const std::map<std::wstring, std::wstring>& overrides = {});
    std::wstring ExePath() const { return dir_.file(L"ZorvikQuest.exe"); }
    std::wstring Arguments(const std::wstring& type, const std::wstring& model) const;
    std::wstring Arguments(const std::wstring& type) const { return Arguments(type, model_); }
    std::wstring ResultPath(const std::wstring& type, const std::wstring& model) const;
    std::wstring ResultPath(const std::wstring& type) const { return ResultPath(type, model_); }
    bool ResultExists(const std::wstring& type) const;
    std::wstring ResultValue(const std::wstring& type, const wchar_t* section, const wchar_t* key) const;
    std::wstring OtherModel(const std::wstring& tag) const { return model_ + L"_" + tag; }
    std::wstring Text(const std::wstring& key) const;
    void Screenshot(HWND page, const std::wstring& name);

    testsupport::TempDir dir_{L"quest"};
    std::wstring model_;
    std::wstring language_;
    std::wstring catalogueSource_ = L"English";
    std::wstring dataFolder_;

private:
    HWND keepAlive_ = nullptr;
};

}  // namespace questtest
