// The loopback web fixture (tests/tools/web_fixture.py) for one test program: an HTTP and an HTTPS
// server on free ports serving the files put into its root, and a proxy that asks for a login;
// optionally behind a line of a given rate, as a user's downloads are. The fixture's test
// authority is trusted inside the test prefix only.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

namespace testsupport {

class WebFixture {
public:
    // Starts the servers; ok() tells whether they run. With a line rate (bytes a second; 0 is
    // none) the bodies of all answers share one line of that rate.
    explicit WebFixture(unsigned long long lineRate = 0);
    ~WebFixture();  // stops them
    WebFixture(const WebFixture&) = delete;
    WebFixture& operator=(const WebFixture&) = delete;

    bool ok() const { return httpPort_ != 0; }
    // Puts a file below the root (relative path with '/' or '\').
    bool Put(const std::wstring& relative, const std::string& bytes) const;
    std::wstring Http(const std::wstring& path) const;   // "http://127.0.0.1:port/" + path
    std::wstring Https(const std::wstring& path) const;  // "https://localhost:port/" + path
    std::wstring ProxyServer() const;                    // "127.0.0.1:port"
    const std::wstring& proxyUser() const { return proxyUser_; }
    const std::wstring& proxyPassword() const { return proxyPassword_; }
    // The requests seen so far, one line each: method, path, Range, "direct"/"proxy"/"proxy-refused", status.
    std::vector<std::string> Requests() const;
    const std::wstring& root() const { return root_; }

private:
    bool ReadState();
    bool TrustAuthority() const;

    std::wstring folder_;
    std::wstring root_;
    std::wstring state_;
    std::wstring tls_;
    unsigned httpPort_ = 0;
    unsigned httpsPort_ = 0;
    unsigned proxyPort_ = 0;
    std::wstring proxyUser_;
    std::wstring proxyPassword_;
};

// A test suite (Base: the test framework's test class) whose tests share one web fixture, started
// before the suite's first test and stopped after its last. Each test checks web_->ok() itself.
template <class Base>
class WebFixtureSuite : public Base {
public:
    static void SetUpTestSuite() { web_ = new WebFixture(); }
    static void TearDownTestSuite()
    {
        delete web_;
        web_ = nullptr;
    }

protected:
    inline static WebFixture* web_ = nullptr;
};

// Routes this process's WinINet sessions through a proxy ("host:port") as the system setting would
// (Wine reads http_proxy); an empty text goes back to direct connections.
void UseProxy(const std::wstring& server);

}  // namespace testsupport
