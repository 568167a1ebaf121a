/*
 * Runs a script-driven web server for the life of one object and lets a test put files into it,
 * build its addresses and read its request log. The constructor makes a folder of its own, starts
 * the script with paths inside it, reads the ports and proxy login back from the state file, and
 * last adds the authority's certificate to the machine's root store. The address methods and
 * Requests() build on those ports, so check ok() first. The destructor takes back the state file,
 * the certificate and the folder.
 */
#include "web_fixture.h"

#include <wincrypt.h>
#include <wininet.h>

#include <cstdlib>
#include <map>

#include "host_process.h"
#include "test_support.h"

namespace testsupport {
namespace {

constexpr DWORD kStartTimeout = 60000;

// Widens byte by byte without a code page, so it suits ASCII text only.
std::wstring Widen(const char* text)
{
    return std::wstring(text, text + strlen(text));
}

// The process id keeps concurrent test programs apart and the counter keeps fixtures of one
// program apart: process 42 gets kvweb42_1, then kvweb42_2. The temporary path already ends in a
// backslash.
std::wstring UniqueFolder()
{
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    static LONG counter = 0;
    return std::wstring(temp) + L"kvweb" + std::to_wstring(GetCurrentProcessId()) + L"_" +
           std::to_wstring(InterlockedIncrement(&counter));
}

std::map<std::wstring, std::wstring> ReadKeyValues(const std::wstring& path)
{
    std::map<std::wstring, std::wstring> values;
    const std::string text = ReadBytes(path);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Splits at the first '=', so a value may itself contain one: "a=b=c" gives key "a" and
        // value "b=c". Lines without '=' are skipped, and a repeated key keeps its last value.
        const std::string line = text.substr(start, end - start);
        const size_t equal = line.find('=');
        if (equal != std::string::npos)
            values[Widen(line.substr(0, equal).c_str())] = Widen(line.substr(equal + 1).c_str());
        start = end + 1;
    }
    return values;
}

// Shared by TrustAuthority() and the destructor, so the certificate is removed from the same store
// it was added to.
HCERTSTORE OpenMachineRoot()
{
    return CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_LOCAL_MACHINE, L"Root");
}

}  // namespace

WebFixture::WebFixture(unsigned long long lineRate)
{
    folder_ = UniqueFolder();
    root_ = folder_ + L"\\root";
    state_ = folder_ + L"\\state.ini";
    tls_ = folder_ + L"\\tls";
    CreateDirectoryW(folder_.c_str(), nullptr);
    CreateDirectoryW(root_.c_str(), nullptr);
    std::vector<std::wstring> arguments = {L"start", L"--root", UnixPath(root_), L"--state", UnixPath(state_),
                                           L"--tls-dir", UnixPath(tls_), L"--lifetime", L"7200"};
    if (lineRate > 0)
        arguments.insert(arguments.end(), {L"--line-rate", std::to_wstring(lineRate)});
    // The order matters: the state is read only after the script call succeeds, and the
    // certificate is added only once all ports are known. Clearing the HTTP port makes ok() false
    // when the authority could not be trusted, as HTTPS tests would then fail.
    if (RunSourceScript(L"tests/tools/web_fixture.py", arguments, state_, kStartTimeout) && ReadState() &&
        !TrustAuthority())
        httpPort_ = 0;
}

WebFixture::~WebFixture()
{
    // The fixture ends by itself within a second once its state file is gone.
    DeleteFileW(state_.c_str());
    // Must be read before RemoveTree() deletes the folder, since the certificate's bytes identify
    // the store entry to delete.
    const std::string der = ReadBytes(tls_ + L"\\ca.der");
    if (HCERTSTORE store = der.empty() ? nullptr : OpenMachineRoot()) {
        PCCERT_CONTEXT mine = CertCreateCertificateContext(X509_ASN_ENCODING,
                                                           reinterpret_cast<const BYTE*>(der.data()),
                                                           static_cast<DWORD>(der.size()));
        // CERT_FIND_EXISTING matches this exact certificate, so other roots stay untouched.
        PCCERT_CONTEXT found = mine ? CertFindCertificateInStore(store, X509_ASN_ENCODING, 0, CERT_FIND_EXISTING,
                                                                 mine, nullptr)
                                    : nullptr;
        if (found)
            CertDeleteCertificateFromStore(found);  // frees found
        if (mine)
            CertFreeCertificateContext(mine);
        CertCloseStore(store, 0);
    }
    Sleep(100);
    RemoveTree(folder_);
}

bool WebFixture::ReadState()
{
    auto values = ReadKeyValues(state_);
    // A missing key yields an empty string, which wcstoul turns into port 0, so an incomplete
    // state file makes this return false.
    httpPort_ = wcstoul(values[L"http_port"].c_str(), nullptr, 10);
    httpsPort_ = wcstoul(values[L"https_port"].c_str(), nullptr, 10);
    proxyPort_ = wcstoul(values[L"proxy_port"].c_str(), nullptr, 10);
    proxyUser_ = values[L"proxy_user"];
    proxyPassword_ = values[L"proxy_password"];
    return httpPort_ != 0 && httpsPort_ != 0 && proxyPort_ != 0;
}

// The authority that signed the server's certificate, trusted by this prefix for the fixture's life.
bool WebFixture::TrustAuthority() const
{
    const std::string der = ReadBytes(tls_ + L"\\ca.der");
    HCERTSTORE store = OpenMachineRoot();
    if (der.empty() || !store)
        return false;
    // Replacing an existing entry lets the call succeed even if the same certificate is already in
    // the store.
    const BOOL added = CertAddEncodedCertificateToStore(store, X509_ASN_ENCODING,
                                                        reinterpret_cast<const BYTE*>(der.data()),
                                                        static_cast<DWORD>(der.size()),
                                                        CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
    CertCloseStore(store, 0);
    return added != FALSE;
}

bool WebFixture::Put(const std::wstring& relative, const std::string& bytes) const
{
    std::wstring path = root_;
    std::wstring rest = relative;
    for (wchar_t& c : rest)
        if (c == L'/')
            c = L'\\';
    size_t slash;
    // Creates one folder level per turn: "a/b/c.txt" makes root\a, then root\a\b, and leaves
    // "c.txt" in rest. A folder that already exists makes CreateDirectoryW fail harmlessly, so its
    // result is ignored and WriteBytes decides the outcome.
    while ((slash = rest.find(L'\\')) != std::wstring::npos) {
        path += L"\\" + rest.substr(0, slash);
        CreateDirectoryW(path.c_str(), nullptr);
        rest.erase(0, slash + 1);
    }
    return WriteBytes(path + L"\\" + rest, bytes.data(), bytes.size());
}

// The slash is added here, so pass the path without a leading one.
std::wstring WebFixture::Http(const std::wstring& path) const
{
    return L"http://127.0.0.1:" + std::to_wstring(httpPort_) + L"/" + path;
}

std::wstring WebFixture::Https(const std::wstring& path) const
{
    return L"https://localhost:" + std::to_wstring(httpsPort_) + L"/" + path;
}

std::wstring WebFixture::ProxyServer() const
{
    return L"127.0.0.1:" + std::to_wstring(proxyPort_);
}

std::vector<std::string> WebFixture::Requests() const
{
    std::vector<std::string> lines;
    // A direct session keeps this query off any proxy set with UseProxy(), and the reload flag
    // below fetches the current log instead of a cached one.
    HINTERNET session = InternetOpenW(L"fixture-log", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0);
    HINTERNET url = session ? InternetOpenUrlW(session, Http(L"_requests").c_str(), nullptr, 0,
                                               INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE, 0)
                            : nullptr;
    std::string text;
    char buffer[8192];
    DWORD read = 0;
    while (url && InternetReadFile(url, buffer, sizeof(buffer), &read) && read > 0)
        text.append(buffer, read);
    if (url)
        InternetCloseHandle(url);
    if (session)
        InternetCloseHandle(session);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        // Drops empty lines and this method's own queries; 14 is the length of the compared
        // prefix, with the tab as one character.
        if (end > start && text.compare(start, 14, "GET\t/_requests") != 0)
            lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

void UseProxy(const std::wstring& server)
{
    SetEnvironmentVariableW(L"http_proxy", server.empty() ? nullptr : (L"http://" + server).c_str());
}

}  // namespace testsupport
