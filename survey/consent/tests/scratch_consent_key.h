// A throwaway consent store below HKCU, unique per test, removed at scope exit.
#pragma once
#include <windows.h>
#include <string>

#include "consent_store.h"
#include "scratch_key.h"

class ScratchConsentKey {
public:
    ScratchConsentKey() : store_(HKEY_CURRENT_USER, key_.path()) {}
    ScratchConsentKey(const ScratchConsentKey&) = delete;
    ScratchConsentKey& operator=(const ScratchConsentKey&) = delete;

    const survey::ConsentStore& store() const { return store_; }
    const std::wstring& path() const { return key_.path(); }
    DWORD ValueCount() const { return key_.ValueCount(); }

private:
    testsupport::ScratchKey key_{L"Consent"};
    survey::ConsentStore store_;
};
