/*
 * Prepares the machine and a private program folder for each questionnaire test and cleans up
 * afterwards. SuiteLanguage swaps two machine-wide registry values for its lifetime, so it has to
 * exist before QuestTest::SetUp looks up the language folder. SetUp then fixes the model name, the
 * program copy and the data folder that the path and reading helpers build on.
 */
#include "quest_fixture.h"

#include "catalog_install.h"
#include "data_folder.h"
#include "language_table.h"
#include "suite_store.h"

namespace questtest {

namespace {

constexpr const wchar_t* kAllTypes[] = {L"ENQ_TYPE1", L"ENQ_TYPE2", L"ENQ_TYPE3"};

// Creates the key when it is missing, so a caller that needs to know whether it existed has to ask
// first.
win::UniqueKey OpenSuiteKey()
{
    win::UniqueKey key;
    RegCreateKeyExW(HKEY_LOCAL_MACHINE, survey::kSuiteStoreKey, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY, nullptr,
                    key.put(), nullptr);
    return key;
}

void SetDword(HKEY key, const wchar_t* name, DWORD value)
{
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

}  // namespace

SuiteLanguage::SuiteLanguage(DWORD primary, DWORD sub)
{
    win::UniqueKey probe;
    // Probed before OpenSuiteKey, which would create the key and make this answer true every time.
    keyExisted_ = RegOpenKeyExW(HKEY_LOCAL_MACHINE, survey::kSuiteStoreKey, 0, KEY_READ | KEY_WOW64_32KEY, probe.put()) ==
                  ERROR_SUCCESS;
    win::UniqueKey key = OpenSuiteKey();
    DWORD size = sizeof(DWORD);
    primary_.present = RegQueryValueExW(key.get(), survey::kPrimaryLangIdValue, nullptr, nullptr,
                                        reinterpret_cast<BYTE*>(&primary_.value), &size) == ERROR_SUCCESS;
    // The query above overwrote size with the number of bytes it found, so it is set again.
    size = sizeof(DWORD);
    sub_.present = RegQueryValueExW(key.get(), survey::kSubLangIdValue, nullptr, nullptr,
                                    reinterpret_cast<BYTE*>(&sub_.value), &size) == ERROR_SUCCESS;
    SetDword(key.get(), survey::kPrimaryLangIdValue, primary);
    SetDword(key.get(), survey::kSubLangIdValue, sub);
}

SuiteLanguage::~SuiteLanguage()
{
    // A key that came into being here is removed whole. Otherwise each value is restored by
    // itself, and one that was absent is deleted, not set to 0.
    if (!keyExisted_) {
        RegDeleteKeyExW(HKEY_LOCAL_MACHINE, survey::kSuiteStoreKey, KEY_WOW64_32KEY, 0);
        return;
    }
    win::UniqueKey key = OpenSuiteKey();
    if (primary_.present)
        SetDword(key.get(), survey::kPrimaryLangIdValue, primary_.value);
    else
        RegDeleteValueW(key.get(), survey::kPrimaryLangIdValue);
    if (sub_.present)
        SetDword(key.get(), survey::kSubLangIdValue, sub_.value);
    else
        RegDeleteValueW(key.get(), survey::kSubLangIdValue);
}

void QuestTest::SetUp()
{
    // The virtual desktop closes when its last window goes; a hidden window keeps it between pages.
    keepAlive_ = CreateWindowExW(0, L"STATIC", L"keep-alive", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info->name();
    // Parameterised tests have a slash in their name, which neither a file name nor the model
    // check accepts. "BroadcastCloseMessageEndsWithoutResult/AnswerPage" gets an underscore there.
    for (char& c : name) {
        if (c == '/')
            c = '_';
    }
    model_ = L"QT" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::wstring(name.begin(), name.end());
    // Leaves room for the suffix of OtherModel: 100 characters and "_other" make 106, below the
    // 128 that a model name may have.
    if (model_.size() > 100)
        model_.resize(100);
    ASSERT_TRUE(CopyFileW(testsupport::JoinPath(testsupport::ProgramDir(), L"ZorvikQuest.exe").c_str(), ExePath().c_str(), FALSE));
    language_ = survey::GetLanguageFolder(survey::LanguageIdRule::QuestionnaireAndInstaller);
    ASSERT_TRUE(survey::PrepareDataFolder(dataFolder_));
}

void QuestTest::TearDown()
{
    // Tries each type and tag whether or not the test used it; deleting a file that does not exist
    // just fails.
    for (const wchar_t* type : kAllTypes) {
        DeleteFileW(ResultPath(type).c_str());
        for (const wchar_t* tag : {L"other", L"busy"})
            DeleteFileW(ResultPath(type, OtherModel(tag)).c_str());
    }
    if (keepAlive_)
        DestroyWindow(keepAlive_);
}

// Remembers the source, because Text() must look up expected texts in the catalogue that was
// installed last.
void QuestTest::InstallCatalogueAs(const std::wstring& sourceLanguage, const std::map<std::wstring, std::wstring>& overrides)
{
    catalogueSource_ = sourceLanguage;
    ASSERT_TRUE(surveytest::InstallCatalogue(dir_.path(), language_, sourceLanguage, overrides));
}

std::wstring QuestTest::Arguments(const std::wstring& type, const std::wstring& model) const
{
    return L"--model " + model + L" --type " + type;
}

std::wstring QuestTest::ResultPath(const std::wstring& type, const std::wstring& model) const
{
    return dataFolder_ + L"\\" + type + L"_" + model + L".ini";
}

bool QuestTest::ResultExists(const std::wstring& type) const
{
    return GetFileAttributesW(ResultPath(type).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::wstring QuestTest::ResultValue(const std::wstring& type, const wchar_t* section, const wchar_t* key) const
{
    wchar_t buffer[256] = {};
    GetPrivateProfileStringW(section, key, L"<missing>", buffer, 256, ResultPath(type).c_str());
    return buffer;
}

std::wstring QuestTest::Text(const std::wstring& key) const
{
    return surveytest::SampleText(catalogueSource_, key);
}

void QuestTest::Screenshot(HWND page, const std::wstring& name)
{
    // The capture copies what the screen shows at the window's place, so a minimised or covered
    // page would give a wrong picture.
    RestorePage(page);
    EXPECT_TRUE(CaptureWindow(page, ScreenshotPath(name)));
}

}  // namespace questtest
