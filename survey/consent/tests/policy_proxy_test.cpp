// The policy download through a proxy that demands authentication: one retry, with the proxy
// credentials set on the second session.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "https_test_server.h"
#include "policy_info.h"
#include "scratch_consent_key.h"
#include "test_support.h"

using namespace consent;

namespace {

constexpr wchar_t kInternetSettings[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";

// The user's preconfigured proxy for the scope.
class ProxySetting {
public:
    explicit ProxySetting(const std::wstring& server)
    {
        RegCreateKeyExW(HKEY_CURRENT_USER, kInternetSettings, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key_, nullptr);
        DWORD size = sizeof enabled_;
        hadEnable_ = RegQueryValueExW(key_, L"ProxyEnable", nullptr, nullptr, reinterpret_cast<BYTE*>(&enabled_), &size) ==
                     ERROR_SUCCESS;
        wchar_t previous[512] = {};
        size = sizeof previous - sizeof(wchar_t);
        hadServer_ = RegQueryValueExW(key_, L"ProxyServer", nullptr, nullptr, reinterpret_cast<BYTE*>(previous), &size) ==
                     ERROR_SUCCESS;
        previous_ = previous;
        const DWORD one = 1;
        RegSetValueExW(key_, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&one), sizeof one);
        SetServer(server);
    }
    ~ProxySetting()
    {
        if (hadEnable_)
            RegSetValueExW(key_, L"ProxyEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&enabled_), sizeof enabled_);
        else
            RegDeleteValueW(key_, L"ProxyEnable");
        if (hadServer_)
            SetServer(previous_);
        else
            RegDeleteValueW(key_, L"ProxyServer");
        RegCloseKey(key_);
    }
    ProxySetting(const ProxySetting&) = delete;
    ProxySetting& operator=(const ProxySetting&) = delete;

private:
    void SetServer(const std::wstring& server)
    {
        RegSetValueExW(key_, L"ProxyServer", 0, REG_SZ, reinterpret_cast<const BYTE*>(server.c_str()),
                       static_cast<DWORD>((server.size() + 1) * sizeof(wchar_t)));
    }

    HKEY key_ = nullptr;
    DWORD enabled_ = 0;
    bool hadEnable_ = false;
    bool hadServer_ = false;
    std::wstring previous_;
};

}  // namespace

TEST(PolicyProxy, ProxyDemandingAuthenticationGetsExactlyOneRetry)
{
    ProxyTestServer proxy;
    ASSERT_NE(0, proxy.port());
    ProxySetting setting(L"127.0.0.1:" + std::to_wstring(proxy.port()));
    ScratchConsentKey key;
    testsupport::TempDir cache(L"consentproxy");
    PolicyInfo policy(key.store());
    EXPECT_EQ(0, policy.RefreshInto(cache.path(), std::wstring(L"https://localhost:443") + kPolicyDocumentPath));
    // The second attempt runs on a session that carries the proxy credentials; Wine's WinINet
    // does not put them on the tunnel request itself, so only the attempts are counted here.
    const std::vector<std::string> requests = proxy.Requests();
    ASSERT_EQ(2u, requests.size());
    EXPECT_EQ(0u, requests[0].find("CONNECT localhost:443"));
    EXPECT_EQ(0u, requests[1].find("CONNECT localhost:443"));
    EXPECT_FALSE(key.store().Exists(survey::kConsentVersion));
}
