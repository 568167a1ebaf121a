// Wine starts a host program given by its Z: path; it hands back no process handle, so the
// servers end themselves when their stop file appears.
#include "https_test_server.h"

#include <winsock2.h>
#include <wincrypt.h>
#include <string>

#include "test_support.h"

namespace {

std::wstring Widen(const char* text)
{
    return std::wstring(text, text + strlen(text));
}

// Gives the Windows view of a host path: /tmp/a becomes Z:\tmp\a.
std::wstring UnixToWine(const std::wstring& unixPath)
{
    std::wstring path = L"Z:" + unixPath;
    for (wchar_t& c : path) {
        if (c == L'/')
            c = L'\\';
    }
    return path;
}

// Starts python3 with the script and --dir <folder>; the port it listens on, 0 on failure.
int StartHostServer(const char* script, std::wstring& folder)
{
    const std::wstring unixFolder = L"/tmp/consent_server_" + std::to_wstring(GetCurrentProcessId()) + L"_" +
                                    std::to_wstring(GetTickCount());
    // Set before anything can fail, because the destructors pass this folder to StopHostServer
    // even when the start failed.
    folder = UnixToWine(unixFolder);
    testsupport::RemoveTree(folder);
    CreateDirectoryW(folder.c_str(), nullptr);
    // The script runs on the host, so it gets the Unix form of the folder while this process uses
    // the Z: form. The string is a named local because CreateProcessW needs a writable command
    // line.
    std::wstring command = L"python3 \"" + Widen(script) + L"\" --dir \"" + unixFolder + L"\"";
    STARTUPINFOW startup = {sizeof startup};
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(L"Z:\\usr\\bin\\python3", command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return 0;
    // For a host program Wine hands back no process handle and a thread "handle" that is no
    // handle of ours (closing it breaks an unrelated handle of this process): keep hands off.
    if (process.hProcess) {
        CloseHandle(process.hProcess);
        CloseHandle(process.hThread);
    }
    const std::wstring portFile = folder + L"\\port";
    // The server reports its port through this file; the wait lasts at most about 15 s (300 x 50
    // ms).
    for (int i = 0; i < 300 && GetFileAttributesW(portFile.c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(50);
    // atoi gives 0 for text that doesn't start with a number, which is also the failure value.
    return atoi(testsupport::ReadBytes(portFile).c_str());
}

void StopHostServer(const std::wstring& folder)
{
    testsupport::WriteBytes(folder + L"\\stop", "", 0);
    // The stop file lies in the folder about to be removed, so the server needs this pause to
    // notice it.
    Sleep(300);
    testsupport::RemoveTree(folder);
}

// Counts only finished lines: "a\nb" gives 1.
int CountLines(const std::string& text)
{
    int count = 0;
    for (char c : text)
        count += c == '\n' ? 1 : 0;
    return count;
}

}  // namespace

// Any failure, in starting the server or in trusting its certificate authority, ends with port 0,
// so ready() covers both.
HttpsTestServer::HttpsTestServer()
{
    port_ = StartHostServer(CONSENT_HTTPS_SERVER_SCRIPT, folder_);
    if (port_ == 0)
        return;
    const std::string ca = testsupport::ReadBytes(folder_ + L"\\ca.der");
    HCERTSTORE root = CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
    PCCERT_CONTEXT added = nullptr;
    if (!root || ca.empty() ||
        !CertAddEncodedCertificateToStore(root, X509_ASN_ENCODING, reinterpret_cast<const BYTE*>(ca.data()),
                                          static_cast<DWORD>(ca.size()), CERT_STORE_ADD_REPLACE_EXISTING, &added))
        port_ = 0;
    // Still null if the add failed, so the destructor then deletes nothing. Closing the store with
    // flag 0 doesn't invalidate this context, which keeps its store alive.
    trusted_ = added;
    if (root)
        CertCloseStore(root, 0);
}

HttpsTestServer::~HttpsTestServer()
{
    // Deleting also frees the context, so it must not be freed again.
    if (trusted_)
        CertDeleteCertificateFromStore(static_cast<PCCERT_CONTEXT>(trusted_));
    StopHostServer(folder_);
}

std::wstring HttpsTestServer::Url(const std::wstring& path) const
{
    return L"https://localhost:" + std::to_wstring(port_) + path;
}

void HttpsTestServer::WriteControl(const wchar_t* name, const std::string& bytes)
{
    testsupport::WriteBytes(folder_ + L"\\" + name, bytes.data(), bytes.size());
}

// Status and body are two separate files, so call this before starting the request that should see
// them.
void HttpsTestServer::Serve(int status, const std::string& body)
{
    WriteControl(L"status", std::to_string(status));
    WriteControl(L"body", body);
}

// The file's existence is the switch, so turning it off deletes the file; if there is none, the
// failed delete is ignored.
void HttpsTestServer::Stall(bool on)
{
    if (on)
        WriteControl(L"stall", "1");
    else
        DeleteFileW((folder_ + L"\\stall").c_str());
}

int HttpsTestServer::RequestCount() const
{
    return CountLines(testsupport::ReadBytes(folder_ + L"\\requests"));
}

// Binding to port 0 lets the system choose a free port. The socket never listens and is closed
// before the number is returned; a failed bind returns 0.
int RefusingPort()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET probe = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int port = 0;
    if (bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        int size = sizeof address;
        getsockname(probe, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    closesocket(probe);
    return port;
}

// folder_ is declared before port_, so it is already constructed when StartHostServer fills it in.
// Swapping the members would break this.
ProxyTestServer::ProxyTestServer() : port_(StartHostServer(CONSENT_PROXY_SERVER_SCRIPT, folder_)) {}

ProxyTestServer::~ProxyTestServer()
{
    StopHostServer(folder_);
}

// Splits at newlines without adding an empty last entry: "a\n" gives one line, "a\nb" gives two.
// For an unfinished last line, end is npos and substr takes the rest.
std::vector<std::string> ProxyTestServer::Requests() const
{
    std::vector<std::string> lines;
    std::string text = testsupport::ReadBytes(folder_ + L"\\requests");
    for (size_t start = 0; start < text.size();) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}
