// The per-user consent store HKCU\Software\Brivane\DPSendInfoAgree (REG_DWORD values).
#pragma once
#include <windows.h>
#include <string>

namespace survey {

inline constexpr wchar_t kConsentStoreKey[] = L"Software\\Brivane\\DPSendInfoAgree";
inline constexpr wchar_t kConsentVersion[] = L"VERSION";
inline constexpr wchar_t kConsentService[] = L"SERVICE";
inline constexpr wchar_t kConsentAnalysis[] = L"ANALYSIS";
inline constexpr wchar_t kConsentVerifyAgeOver14[] = L"VERIFY_AGE_OVER14";

// The store at a given place, so tests can use a throwaway key.
class ConsentStore {
public:
    explicit ConsentStore(HKEY root = HKEY_CURRENT_USER, std::wstring subKey = kConsentStoreKey);

    DWORD Read(const wchar_t* valueName) const;           // 0 when key or value is missing
    bool Write(const wchar_t* valueName, DWORD value) const;  // creates the key when needed
    bool Exists(const wchar_t* valueName) const;

private:
    HKEY root_;
    std::wstring subKey_;
};

// The real store.
DWORD ReadConsentDword(const wchar_t* valueName);
void WriteConsentDword(const wchar_t* valueName, DWORD value);
bool ConsentValueExists(const wchar_t* valueName);

}  // namespace survey
