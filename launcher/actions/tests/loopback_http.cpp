/*
 * Runs a one-thread HTTP responder for tests. The constructor binds and listens before it starts
 * the thread, which then accepts one client at a time, stores the request head under the mutex and
 * sends a fixed answer. Closing the listener makes the blocked accept fail, which ends the thread
 * so that the destructor can join it.
 */
#include "loopback_http.h"

#include <ws2tcpip.h>

namespace svtest {

namespace {

struct WinsockSession {
    WinsockSession()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
};

void EnsureWinsock()
{
    static WinsockSession session;
}

SOCKET BindLoopback(unsigned short& port)
{
    EnsureWinsock();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port; getsockname below reads back which one it was.
    address.sin_port = 0;
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
    return s;
}

std::string ReadHead(SOCKET client)
{
    std::string head;
    char buffer[1024];
    // The whole text is searched again after each read, so a blank line split between two reads is
    // still found.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
        const int n = recv(client, buffer, sizeof buffer, 0);
        if (n <= 0)
            break;
        head.append(buffer, n);
    }
    return head;
}

}  // namespace

LoopbackHttp::LoopbackHttp()
{
    listener_ = BindLoopback(port_);
    listen(listener_, 8);
    thread_ = std::thread([this] { Serve(); });
}

LoopbackHttp::~LoopbackHttp()
{
    closesocket(listener_);  // ends the accept loop
    thread_.join();
}

std::wstring LoopbackHttp::Url(const std::wstring& path) const
{
    return L"http://127.0.0.1:" + std::to_wstring(port_) + path;
}

std::vector<std::string> LoopbackHttp::Requests() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return requests_;
}

void LoopbackHttp::Serve()
{
    for (;;) {
        SOCKET client = accept(listener_, nullptr, nullptr);
        if (client == INVALID_SOCKET)
            return;
        const std::string head = ReadHead(client);
        {
            // Stored before the answer goes out, so a client that has its answer will find its
            // request in Requests().
            std::lock_guard<std::mutex> lock(mutex_);
            requests_.push_back(head);
        }
        const char answer[] = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 2\r\n"
                              "Connection: close\r\n\r\nok";
        // The minus 1 leaves out the terminating zero, which is not part of the message.
        send(client, answer, sizeof answer - 1, 0);
        shutdown(client, SD_SEND);
        closesocket(client);
    }
}

std::wstring RefusingUrl()
{
    unsigned short port = 0;
    closesocket(BindLoopback(port));
    return L"http://127.0.0.1:" + std::to_wstring(port) + L"/info";
}

}  // namespace svtest
