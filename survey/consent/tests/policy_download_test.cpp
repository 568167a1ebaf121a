// The privacy-policy document fetched over HTTPS from a loopback server whose test certificate
// authority the prefix trusts: a valid document, each invalid variant, error statuses, a stalled
// and a refused server.
#include <gtest/gtest.h>

#include <string>

#include "https_test_server.h"
#include "policy_info.h"
#include "scratch_consent_key.h"
#include "test_support.h"

using namespace consent;
using testsupport::ReadBytes;
using testsupport::TempDir;
using testsupport::WriteBytes;

namespace {

// A complete document with a version and six links. The padding goes between the version and the
// links, so it changes the size without touching a value.
std::string Document(const std::string& version = "9", const std::string& padding = "")
{
    return "<?xml version=\"1.0\" encoding=\"us-ascii\"?>\n<policy>\n<version>" + version + "</version>\n" + padding +
           "<privacy_policy_ww>https://privacy.example.com/ww</privacy_policy_ww>\n"
           "<privacy_policy_cn>https://privacy.example.cn/cn</privacy_policy_cn>\n"
           "<service_detail_ww>https://service.example.com/ww</service_detail_ww>\n"
           "<service_detail_cn>https://service.example.cn/cn</service_detail_cn>\n"
           "<analysis_detail_ww>https://analysis.example.com/ww</analysis_detail_ww>\n"
           "<analysis_detail_cn>https://analysis.example.cn/cn</analysis_detail_cn>\n</policy>\n";
}

// Removes the first occurrence only. A part that doesn't match exactly leaves the text unchanged,
// so a variant built from it would still be a valid document.
std::string Without(std::string text, const std::string& part)
{
    const size_t at = text.find(part);
    if (at != std::string::npos)
        text.erase(at, part.size());
    return text;
}

// Gives the bytes that a Windows text-mode write produces: "a\n" becomes "a\r\n".
std::string TextMode(const std::string& bytes)
{
    std::string out;
    for (char c : bytes) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Its version 4 equals the one SetUp stores, and differs from every version the tests serve, so a
// 4 read later shows that the old state survived.
const char kOldCache[] = "<version>4</version><privacy_policy_ww>https://old.example.com</privacy_policy_ww>";

// One server serves the whole suite, while each test gets its own key, cache folder and
// PolicyInfo. SetUp puts the old cache and version back in place before every test.
class PolicyDownload : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new HttpsTestServer(); }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(server_->ready()) << "the HTTPS test server did not start";
        // The shared server may still be stalled by an earlier test that ended early.
        server_->Stall(false);
        // The length leaves out the terminating null, so Cache() can compare equal to kOldCache.
        WriteBytes(cache.file(L"version.xml"), kOldCache, sizeof kOldCache - 1);
        key.store().Write(survey::kConsentVersion, 4);
    }

    std::wstring Url() const { return server_->Url(kPolicyDocumentPath); }
    std::string Cache() const { return ReadBytes(cache.file(L"version.xml")); }

    static HttpsTestServer* server_;
    ScratchConsentKey key;
    TempDir cache{L"consentpolicy"};
    // Must stay below key, whose store it is constructed with.
    PolicyInfo policy{key.store()};
};

HttpsTestServer* PolicyDownload::server_ = nullptr;

}  // namespace

TEST_F(PolicyDownload, ValidDocumentReplacesTheCacheAndStoresItsVersion)
{
    // Over 10000 bytes, sent in pieces: read in several 4096-byte reads and kept whole.
    const std::string document = Document("9", "<!--" + std::string(10000, 'x') + "-->\n");
    server_->Serve(200, document);
    EXPECT_EQ(1, policy.RefreshInto(cache.path(), Url()));
    EXPECT_EQ(9u, key.store().Read(survey::kConsentVersion));
    EXPECT_EQ(TextMode(document), Cache()) << "the cache is written in text mode";
    EXPECT_EQ(L"9", policy.GetValue(kPolicyVersion));
    EXPECT_EQ(L"https://analysis.example.cn/cn", policy.GetValue(kAnalysisDetailCn));
    EXPECT_GE(server_->RequestCount(), 1);

    // This second object never downloads anything, so its value can only come from the file the
    // first one wrote.
    PolicyInfo reader(key.store());
    reader.SetFolder(cache.path());
    EXPECT_EQ(L"https://service.example.com/ww", reader.GetValue(kServiceDetailWw)) << "read back from the cache";
}

TEST_F(PolicyDownload, InvalidDocumentsLeaveCacheAndVersionAlone)
{
    const std::string valid = Document();
    // In order: version 0, empty version, no version element, a missing link element, a link
    // without text, an unclosed element, an empty body and plain text. All are served with status
    // 200, so only the content can cause the rejection.
    const std::string variants[] = {
        Document("0"),
        Document(""),
        Without(valid, "<version>9</version>\n"),
        Without(valid, "<analysis_detail_cn>https://analysis.example.cn/cn</analysis_detail_cn>\n"),
        Without(valid, "https://privacy.example.com/ww"),
        Without(valid, "</service_detail_cn>"),
        "",
        "not a document at all",
    };
    for (const std::string& body : variants) {
        server_->Serve(200, body);
        // A new object for each variant keeps values loaded in one round from hiding a failure in
        // the next.
        PolicyInfo fresh(key.store());
        EXPECT_EQ(0, fresh.RefreshInto(cache.path(), Url())) << body;
        EXPECT_EQ(kOldCache, Cache()) << body;
        EXPECT_EQ(4u, key.store().Read(survey::kConsentVersion)) << body;
        EXPECT_EQ(L"4", fresh.GetValue(kPolicyVersion)) << "the dialogs use the old cache";
    }
}

TEST_F(PolicyDownload, ErrorStatusesAreFailuresEvenWithAValidBody)
{
    for (int status : {404, 500, 302}) {
        // The body is valid and its version 11 differs from the stored 4, so accepting it despite
        // the status would show in the checks below.
        server_->Serve(status, Document("11"));
        PolicyInfo fresh(key.store());
        EXPECT_EQ(0, fresh.RefreshInto(cache.path(), Url())) << status;
        EXPECT_EQ(kOldCache, Cache()) << status;
        EXPECT_EQ(4u, key.store().Read(survey::kConsentVersion)) << status;
    }
}

TEST_F(PolicyDownload, StalledServerGivesUpWithinTheTimeLimits)
{
    server_->Stall(true);
    const DWORD start = GetTickCount();
    EXPECT_EQ(0, policy.RefreshInto(cache.path(), Url()));
    const DWORD elapsed = GetTickCount() - start;
    // Released before the checks. The expectation on the refresh doesn't abort the test, so this
    // line is reached even if it fails.
    server_->Stall(false);
    // The bound is several transfer timeouts rather than one, leaving room for more than one timed
    // wait in a refresh.
    EXPECT_LT(elapsed, 4 * kTransferTimeoutMs);
    EXPECT_EQ(kOldCache, Cache());
    EXPECT_EQ(4u, key.store().Read(survey::kConsentVersion));
}

TEST_F(PolicyDownload, RefusedConnectionIsAFailure)
{
    // The port comes from a socket that was never listening, so the connection itself fails,
    // before any TLS or HTTP exchange.
    const int port = RefusingPort();
    ASSERT_NE(0, port);
    const std::wstring url = L"https://localhost:" + std::to_wstring(port) + kPolicyDocumentPath;
    EXPECT_EQ(0, policy.RefreshInto(cache.path(), url));
    EXPECT_EQ(kOldCache, Cache());
    EXPECT_EQ(4u, key.store().Read(survey::kConsentVersion));
}

TEST_F(PolicyDownload, StoredVersionIsTheDownloadedOneWhenTheCacheCannotBeWritten)
{
    // Another reader holds the old cache open without letting anyone write it.
    HANDLE reader = CreateFileW(cache.file(L"version.xml").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, reader);
    server_->Serve(200, Document("12"));
    // Still 1: the result reports the download, not the cache write, which the open handle blocks
    // with a sharing violation.
    EXPECT_EQ(1, policy.RefreshInto(cache.path(), Url()));
    // The handle doesn't share deletion, so it must be closed before the temporary folder is
    // removed at scope end.
    CloseHandle(reader);
    EXPECT_EQ(kOldCache, Cache()) << "the locked cache stays";
    EXPECT_EQ(12u, key.store().Read(survey::kConsentVersion)) << "never the stale cache's 4";
    EXPECT_EQ(L"12", policy.GetValue(kPolicyVersion));
}

// A plain TEST without the fixture, so it needs no server and starts with neither an old cache nor
// a stored version.
TEST(PolicyCache, WithoutCacheOrNetworkTheVersionIsZeroAndLinksAreEmpty)
{
    ScratchConsentKey key;
    TempDir empty(L"consentnocache");
    PolicyInfo policy(key.store());
    policy.SetFolder(empty.path());
    EXPECT_EQ(L"0", policy.GetValue(kPolicyVersion));
    EXPECT_EQ(L"", policy.GetValue(kPrivacyPolicyWw));
    EXPECT_EQ(0u, policy.Version());
}
