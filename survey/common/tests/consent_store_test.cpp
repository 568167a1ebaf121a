/*
 * Tests the consent store and the general registry reader against real keys under
 * HKEY_CURRENT_USER. The consent tests take their key path from the fixture, while the view test
 * makes its own key and deletes it at the end. Besides stored values they check that missing keys,
 * missing values and a wrongly typed value read as 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "consent_store.h"
#include "scratch_key.h"
#include "suite_store.h"

namespace {

// A throwaway key per test under HKCU.
class ConsentStoreTest : public ::testing::Test {
protected:
    testsupport::ScratchKey key_{L"ConsentStore"};
    // Must stay below key_: members are initialised in the order of declaration, and this one
    // reads key_.path().
    const std::wstring subKey = key_.path();
};

TEST_F(ConsentStoreTest, MissingKeyReadsZeroAndFirstWriteCreatesIt)
{
    survey::ConsentStore store(HKEY_CURRENT_USER, subKey);
    for (const wchar_t* name : {survey::kConsentVersion, survey::kConsentService, survey::kConsentAnalysis,
                                survey::kConsentVerifyAgeOver14}) {
        // These checks have to come before the first Write, which creates the key.
        EXPECT_EQ(0u, store.Read(name));
        EXPECT_FALSE(store.Exists(name));
    }
    EXPECT_TRUE(store.Write(survey::kConsentAnalysis, 1));
    EXPECT_EQ(1u, store.Read(survey::kConsentAnalysis));
    EXPECT_TRUE(store.Exists(survey::kConsentAnalysis));
    // Writing one value must not make its neighbours appear.
    EXPECT_FALSE(store.Exists(survey::kConsentService));
    EXPECT_TRUE(store.Write(survey::kConsentVersion, 20240601));
    EXPECT_EQ(20240601u, store.Read(survey::kConsentVersion));

    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof value;
    // Reads through the Windows call instead of the store, so an error shared by Write and Read
    // cannot hide. RRF_RT_ANY lets any type through and leaves the verdict to the type check
    // below.
    ASSERT_EQ(ERROR_SUCCESS, RegGetValueW(HKEY_CURRENT_USER, subKey.c_str(), L"ANALYSIS", RRF_RT_ANY, &type, &value, &size));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    EXPECT_EQ(1u, value);
}

TEST_F(ConsentStoreTest, NonDwordValueReadsZero)
{
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    // Two wide characters take four bytes, the size of a DWORD, so only the type check can reject
    // this value.
    const wchar_t text[] = L"1";
    RegSetValueExW(key, L"SERVICE", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    RegCloseKey(key);
    survey::ConsentStore store(HKEY_CURRENT_USER, subKey);
    EXPECT_EQ(0u, store.Read(survey::kConsentService));
    // The general reader must follow the same rule as the store.
    EXPECT_EQ(0u, survey::ReadRegistryDword(HKEY_CURRENT_USER, subKey.c_str(), L"SERVICE", 0));
}

TEST(SuiteStore, ReadsDwordsInTheRequestedView)
{
    // The process id keeps test programs running at the same time off each other's key.
    const std::wstring subKey = L"Software\\BrivaneSurveyTest\\suite" + std::to_wstring(GetCurrentProcessId());
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, subKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    DWORD value = 0x11;
    RegSetValueExW(key, L"PRIMARY_LANGID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
    // The key was made without a view flag; it is still found because this part of
    // HKEY_CURRENT_USER\Software is shared by both views.
    EXPECT_EQ(0x11u, survey::ReadRegistryDword(HKEY_CURRENT_USER, subKey.c_str(), L"PRIMARY_LANGID", KEY_WOW64_32KEY));
    EXPECT_EQ(0u, survey::ReadRegistryDword(HKEY_CURRENT_USER, subKey.c_str(), L"SUB_LANGID", KEY_WOW64_32KEY));
    EXPECT_EQ(0u, survey::ReadRegistryDword(HKEY_CURRENT_USER, (subKey + L"\\none").c_str(), L"PRIMARY_LANGID", 0));
    // Reached even when a check above fails, since EXPECT lets the test go on; the ASSERT stops it
    // only when no key was made.
    RegDeleteTreeW(HKEY_CURRENT_USER, subKey.c_str());
}

}  // namespace
