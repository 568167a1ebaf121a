// Download results: 0 success, -1 failure, or the internet error code of the call that failed.
// The document counts only when it came with status 200 and is complete; the stored VERSION is
// the version of the document just downloaded, never a re-read of an older cache.
#include "policy_info.h"
#include "text_convert.h"

#include <wininet.h>
#include <cstdio>
#include <string>
#include <vector>

#include "data_folder.h"
#include "suite_store.h"
#include "win_handles.h"

namespace consent {

namespace {

// Indexed by PolicyElement, so the order here must match the enum: entry 4 is service_detail_cn,
// as kServiceDetailCn is 4.
constexpr const wchar_t* kElementNames[] = {
    L"version",           L"privacy_policy_ww",  L"privacy_policy_cn",  L"service_detail_ww",
    L"service_detail_cn", L"analysis_detail_ww", L"analysis_detail_cn",
};
// Indexes into kElementNames, each of the seven once. The order decides only which missing element
// ends the check first.
constexpr int kValidationOrder[] = {0, 6, 5, 2, 1, 4, 3};
constexpr DWORD kExtendedError = ERROR_INTERNET_EXTENDED_ERROR;  // 12003
// A proxy's demand for authentication can also arrive as the response itself (the answer to
// the tunnel request of an HTTPS URL); Download reports it with this code.
constexpr int kProxyAuthRequired = -407;

// WinINet reports a failed open as null, not as INVALID_HANDLE_VALUE, and its handles must be
// closed with InternetCloseHandle rather than CloseHandle.
struct InternetTraits {
    static HINTERNET invalid() { return nullptr; }
    static bool valid(HINTERNET h) { return h != nullptr; }
    static void close(HINTERNET h) { InternetCloseHandle(h); }
};
using UniqueInternet = win::Scoped<HINTERNET, InternetTraits>;

// Accepts ASCII letters, digits, dot, hyphen and colon only, so that the setting cannot bring a
// path, a query or a user name into the URL. A host with a port such as :8443 passes; one followed
// by a slash does not.
bool IsHostText(const std::wstring& host)
{
    if (host.empty() || host.size() > 255)
        return false;
    for (wchar_t c : host) {
        const bool ok = (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || (c >= L'0' && c <= L'9') ||
                        c == L'.' || c == L'-' || c == L':';
        if (!ok)
            return false;
    }
    return true;
}

// Empty text stands for a missing, unreadable or wrongly typed setting; PolicyDocumentUrl then
// uses the default host.
std::wstring ReadHostSetting()
{
    win::UniqueKey key;
    // KEY_WOW64_32KEY selects the 32-bit registry view whether the program itself is built as
    // 32-bit or 64-bit.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, survey::kSuiteStoreKey, 0, KEY_READ | KEY_WOW64_32KEY, key.put()) !=
        ERROR_SUCCESS)
        return {};
    wchar_t value[256] = {};
    // One character is held back because registry text may be stored without a terminator. The
    // query can fill at most 510 of the 512 bytes, so the last wchar_t stays zero; a longer value
    // makes the query fail.
    DWORD size = sizeof value - sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key.get(), kDownloadHostValue, nullptr, &type, reinterpret_cast<BYTE*>(value), &size) !=
            ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return value;
}

void SetTimeouts(HINTERNET handle)
{
    const DWORD connect = kConnectTimeoutMs;
    const DWORD transfer = kTransferTimeoutMs;
    InternetSetOptionW(handle, INTERNET_OPTION_CONNECT_TIMEOUT, const_cast<DWORD*>(&connect), sizeof connect);
    // Bounded transfers: a server that accepts and then stalls must not hold the start-up.
    InternetSetOptionW(handle, INTERNET_OPTION_RECEIVE_TIMEOUT, const_cast<DWORD*>(&transfer), sizeof transfer);
    InternetSetOptionW(handle, INTERNET_OPTION_SEND_TIMEOUT, const_cast<DWORD*>(&transfer), sizeof transfer);
}

// The URL opened as a GET that bypasses the cache. The request is made step by step rather
// than in one open-URL call so that its own handle carries the time-outs before it is sent.
UniqueInternet OpenRequest(HINTERNET session, const std::wstring& url, UniqueInternet& connection)
{
    wchar_t host[256] = {};
    wchar_t path[2048] = {};
    URL_COMPONENTSW parts = {sizeof parts};
    parts.lpszHostName = host;
    parts.dwHostNameLength = static_cast<DWORD>(std::size(host));
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = static_cast<DWORD>(std::size(path));
    // A host or path longer than its buffer makes the cracking fail, and so does malformed text;
    // nothing is cut short silently.
    if (!InternetCrackUrlW(url.c_str(), 0, 0, &parts))
        return UniqueInternet();
    if (parts.nScheme != INTERNET_SCHEME_HTTPS && parts.nScheme != INTERNET_SCHEME_HTTP) {
        // Download turns an empty request into GetLastError(), so this path has to set an error
        // code itself.
        SetLastError(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
        return UniqueInternet();
    }
    // The connection goes back to the caller because the request is opened under it and needs it
    // for as long as it is used.
    connection.reset(InternetConnectW(session, host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    if (!connection)
        return UniqueInternet();
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
    if (parts.nScheme == INTERNET_SCHEME_HTTPS)
        flags |= INTERNET_FLAG_SECURE;
    UniqueInternet request(HttpOpenRequestW(connection.get(), L"GET", path, nullptr, nullptr, nullptr, flags, 0));
    if (request)
        SetTimeouts(request.get());
    return request;
}

UniqueInternet OpenSession()
{
    UniqueInternet session(InternetOpenW(L"ZorvikConsent", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (!session)
        return session;
    SetTimeouts(session.get());
    return session;
}

// WinINet keeps this text per thread, so the check has to run on the thread whose call failed.
bool LastResponseIsProxyAuth()
{
    DWORD error = 0;
    DWORD length = 0;
    InternetGetLastResponseInfoW(&error, nullptr, &length);
    // The first call gives only the length. The extra character leaves room for the terminator and
    // keeps the buffer from being empty when the length is 0.
    std::wstring text(length + 1, L'\0');
    length = static_cast<DWORD>(text.size());
    if (!InternetGetLastResponseInfoW(&error, text.data(), &length))
        return false;
    return text.find(L"407 Proxy Authentication Required") != std::wstring::npos;
}

// The retry passes the process's proxy settings as the proxy credentials.
bool SetProxyCredentials(HINTERNET session)
{
    DWORD size = 0;
    InternetQueryOptionW(nullptr, INTERNET_OPTION_PROXY, nullptr, &size);
    if (size == 0)
        return false;
    std::vector<BYTE> buffer(size, 0);
    if (!InternetQueryOptionW(nullptr, INTERNET_OPTION_PROXY, buffer.data(), &size))
        return false;
    const auto* proxy = reinterpret_cast<const INTERNET_PROXY_INFO*>(buffer.data());
    const std::wstring user = proxy->lpszProxy ? proxy->lpszProxy : L"";
    const std::wstring password = proxy->lpszProxyBypass ? proxy->lpszProxyBypass : L"";
    InternetSetOptionW(session, INTERNET_OPTION_PROXY_USERNAME, const_cast<wchar_t*>(user.c_str()),
                       static_cast<DWORD>(user.size()));
    InternetSetOptionW(session, INTERNET_OPTION_PROXY_PASSWORD, const_cast<wchar_t*>(password.c_str()),
                       static_cast<DWORD>(password.size()));
    return true;
}

// Appends the response to bytes. Returns 0 at the end of the data, the WinINet error code when a
// read fails, or -1 when the document is too large.
int ReadBody(HINTERNET request, std::string& bytes)
{
    char chunk[4096];
    for (;;) {
        DWORD read = 0;
        if (!InternetReadFile(request, chunk, sizeof chunk, &read))
            return static_cast<int>(GetLastError());
        // WinINet marks the end of the response by a successful read of zero bytes.
        if (read == 0)
            return 0;
        // Tested before appending, so bytes never grows past the limit: a document of exactly
        // 1048576 bytes is accepted, one byte more gives -1.
        if (bytes.size() + read > kMaxDocumentBytes)
            return -1;
        bytes.append(chunk, read);
    }
}

}  // namespace

std::wstring PolicyDocumentUrl()
{
    std::wstring host = ReadHostSetting();
    // An empty text fails the check too, so a missing setting and a malformed one both lead to the
    // default host.
    if (!IsHostText(host))
        host = kDefaultDownloadHost;
    return L"https://" + host + kPolicyDocumentPath;
}

// A plain text search for the first opening and closing tag, not an XML parse: a tag with
// attributes or different letter case is not found.
std::wstring PolicyValueOf(const std::wstring& text, int index)
{
    if (index < 0 || index >= static_cast<int>(std::size(kElementNames)))
        return {};
    const std::wstring name = kElementNames[index];
    const std::wstring open = L"<" + name + L">";
    const std::wstring close = L"</" + name + L">";
    std::wstring value;
    const size_t start = text.find(open);
    const size_t end = text.find(close);
    // With a version of 7 at the start of the text, the opening tag fills positions 0 to 8 and the
    // closing tag starts at 10, so substr(9, 1) gives 7. The order test comes first because size_t
    // is unsigned and the subtraction would wrap around for a closing tag that precedes the
    // opening one.
    if (start != std::wstring::npos && end != std::wstring::npos && end >= start + open.size())
        value = text.substr(start + open.size(), end - start - open.size());
    if (index == kPolicyVersion && value.empty())
        return L"0";
    return value;
}

bool IsValidPolicyDocument(const std::wstring& text)
{
    for (int index : kValidationOrder) {
        const std::wstring value = PolicyValueOf(text, index);
        // PolicyValueOf turns a missing version into 0, so the version is compared with that text
        // instead of being tested for emptiness. A document that states version 0 is refused for
        // the same reason.
        if (index == kPolicyVersion ? value == L"0" : value.empty())
            return false;
    }
    return true;
}

// Keeps a reference, so the store must outlive this object.
PolicyInfo::PolicyInfo(const survey::ConsentStore& store) : store_(store) {}

int PolicyInfo::Refresh()
{
    std::wstring folder;
    // Without a data folder there is nowhere to cache the document, so no download is tried.
    if (!survey::PrepareDataFolder(folder))
        return 0;
    return RefreshInto(folder, PolicyDocumentUrl());
}

int PolicyInfo::RefreshInto(const std::wstring& folder, const std::wstring& url)
{
    folder_ = folder;
    // Stays -1 when no session can be opened, which ends in the failure return below.
    int result = -1;
    {
        UniqueInternet session = OpenSession();
        if (session)
            result = Download(session.get(), url);
    }
    // The demand shows up in two ways: as status 407, which Download reports with its own code, or
    // as the extended error, where only the response text names the cause.
    const bool proxyAuth = result == kProxyAuthRequired ||
                           (result == static_cast<int>(kExtendedError) && LastResponseIsProxyAuth());
    // There is a single retry, in a new session, and its result replaces the first one. If no
    // credentials can be set, the first failure stands.
    if (proxyAuth) {
        UniqueInternet retry = OpenSession();
        if (retry && SetProxyCredentials(retry.get()))
            result = Download(retry.get(), url);
    }
    if (result != 0)
        return 0;
    // Download has just filled text_ with a validated document, so Version() reads it from memory
    // and does not reach LoadCache.
    store_.Write(survey::kConsentVersion, Version());
    return 1;
}

int PolicyInfo::Download(void* sessionHandle, const std::wstring& url)
{
    // The header declares the session as void* and so does not need wininet.h; the real type is
    // restored here.
    auto session = static_cast<HINTERNET>(sessionHandle);
    // Declared before the request so that it is destroyed after it.
    UniqueInternet connection;
    UniqueInternet request = OpenRequest(session, url, connection);
    // The error code is read before the local handles are destroyed, so closing them cannot change
    // the value returned.
    if (!request)
        return static_cast<int>(GetLastError());
    if (!HttpSendRequestW(request.get(), nullptr, 0, nullptr, 0))
        return static_cast<int>(GetLastError());
    DWORD status = 0;
    DWORD size = sizeof status;
    // HTTP_QUERY_FLAG_NUMBER makes WinINet store the status as a DWORD instead of text.
    if (!HttpQueryInfoW(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr))
        return -1;
    if (status == HTTP_STATUS_PROXY_AUTH_REQ)
        return kProxyAuthRequired;
    if (status != HTTP_STATUS_OK)
        return -1;
    std::string bytes;
    if (const int read = ReadBody(request.get(), bytes); read != 0)
        return read;
    if (bytes.empty())
        return -1;
    const std::wstring text = textconv::FromAnsi(bytes);
    // The check comes before the file and text_ are touched, so a refused document leaves the
    // earlier copy of both in place.
    if (!IsValidPolicyDocument(text))
        return -1;
    // A cache file that cannot be opened does not fail the download; the document is still kept in
    // text_.
    if (FILE* file = _wfopen(CachePath().c_str(), L"wt")) {
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
    text_ = text;
    return 0;
}

std::wstring PolicyInfo::CachePath() const
{
    if (folder_.empty())
        return {};
    return folder_ + L"\\" + kPolicyCacheFile;
}

void PolicyInfo::LoadCache()
{
    const std::wstring path = CachePath();
    if (path.empty())
        return;
    FILE* file = _wfopen(path.c_str(), L"rb");
    if (!file)
        return;
    std::string bytes;
    char chunk[4096];
    size_t read = 0;
    // The limit equals 256 chunks of 4096 bytes, so at most 1048576 bytes are kept and the rest of
    // a larger file is ignored.
    while ((read = fread(chunk, 1, sizeof chunk, file)) > 0 && bytes.size() < kMaxDocumentBytes)
        bytes.append(chunk, read);
    fclose(file);
    text_ = textconv::FromAnsi(bytes);
}

std::wstring PolicyInfo::GetValue(int index)
{
    // The file is read on first use. Once text_ is filled, later calls stay in memory, and a
    // change of folder does not reload it; while it is empty, each call tries the file again.
    if (text_.empty())
        LoadCache();
    if (text_.empty())
        return index == kPolicyVersion ? L"0" : L"";
    return PolicyValueOf(text_, index);
}

DWORD PolicyInfo::Version()
{
    // wcstoul stops at the first character that is not a digit and gives 0 when there are no
    // digits, so a missing document counts as version 0.
    return wcstoul(GetValue(kPolicyVersion).c_str(), nullptr, 10);
}

}  // namespace consent
