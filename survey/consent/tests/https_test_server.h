// The loopback HTTPS server of the policy-document tests (https_server.py, run by the host's
// python3), with its test certificate authority trusted inside the prefix while it runs.
#pragma once
#include <windows.h>
#include <string>
#include <vector>

class HttpsTestServer {
public:
    HttpsTestServer();
    ~HttpsTestServer();
    HttpsTestServer(const HttpsTestServer&) = delete;
    HttpsTestServer& operator=(const HttpsTestServer&) = delete;

    bool ready() const { return port_ != 0; }
    int port() const { return port_; }
    // https://localhost:<port><path>
    std::wstring Url(const std::wstring& path) const;

    void Serve(int status, const std::string& body);
    void Stall(bool on);
    int RequestCount() const;

private:
    void WriteControl(const wchar_t* name, const std::string& bytes);

    std::wstring folder_;  // the same folder as the server sees it, through drive Z:
    int port_ = 0;
    const void* trusted_ = nullptr;  // the CA's certificate context in the Root store
};

// A loopback HTTP proxy (proxy_server.py) that answers every request with 407 and records the
// request lines with their Proxy-Authorization header ("-" without one).
class ProxyTestServer {
public:
    ProxyTestServer();
    ~ProxyTestServer();
    ProxyTestServer(const ProxyTestServer&) = delete;
    ProxyTestServer& operator=(const ProxyTestServer&) = delete;

    int port() const { return port_; }
    std::vector<std::string> Requests() const;

private:
    std::wstring folder_;
    int port_ = 0;
};

// A loopback port on which nothing listens.
int RefusingPort();
