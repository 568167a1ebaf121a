// A tiny HTTP server on a free loopback port: answers every request with 200 and a short body and
// keeps the request heads it received.
#pragma once
#include <winsock2.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace svtest {

class LoopbackHttp {
public:
    LoopbackHttp();
    ~LoopbackHttp();
    LoopbackHttp(const LoopbackHttp&) = delete;
    LoopbackHttp& operator=(const LoopbackHttp&) = delete;

    std::wstring Url(const std::wstring& path) const;
    std::vector<std::string> Requests() const;

private:
    void Serve();

    SOCKET listener_ = INVALID_SOCKET;
    unsigned short port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::vector<std::string> requests_;
};

// A loopback address on which nothing listens (a port that was free a moment ago).
std::wstring RefusingUrl();

}  // namespace svtest
