#include "http_transfer.h"

#include <utility>
#include <vector>

#include "velfetch_api.h"

namespace velfetch {
namespace {

constexpr DWORD kReadChunk = 256 * 1024;
// How long one read should take at the rate the last one saw, in milliseconds.
constexpr DWORD kReadSpan = 250;
constexpr DWORD kPollInterval = 1000;
constexpr DWORD kAbortCheck = 20;
constexpr ULONGLONG kUnknownSize = ~0ULL;

TransferOutcome Outcome(TransferEnd end, LONG error = 0, DWORD status = 0)
{
    TransferOutcome outcome;
    outcome.end = end;
    outcome.error = error;
    outcome.httpStatus = status;
    return outcome;
}

// Wine reports the socket's own code for a receive time-out.
bool IsTimeout(DWORD error)
{
    return error == ERROR_INTERNET_TIMEOUT || error == WSAETIMEDOUT;
}

bool IsTimeout(const TransferOutcome& outcome)
{
    return outcome.end == TransferEnd::Transient && outcome.error == WinInetError(ERROR_INTERNET_TIMEOUT);
}

TransferOutcome FromWinInet(DWORD error)
{
    if (IsTimeout(error))
        error = ERROR_INTERNET_TIMEOUT;
    return Outcome(IsTransientWinInetError(error) ? TransferEnd::Transient : TransferEnd::Failed, WinInetError(error));
}

struct UrlParts {
    INTERNET_SCHEME scheme = INTERNET_SCHEME_UNKNOWN;
    std::wstring host;
    INTERNET_PORT port = 0;
    std::wstring object;  // path and query
};

bool CrackUrl(const std::wstring& url, UrlParts& parts)
{
    wchar_t host[256] = {}, path[2048] = {}, extra[2048] = {};
    URL_COMPONENTSW components{sizeof(components)};
    components.lpszHostName = host;
    components.dwHostNameLength = _countof(host);
    components.lpszUrlPath = path;
    components.dwUrlPathLength = _countof(path);
    components.lpszExtraInfo = extra;
    components.dwExtraInfoLength = _countof(extra);
    if (!InternetCrackUrlW(url.c_str(), static_cast<DWORD>(url.size()), 0, &components))
        return false;
    if (components.nScheme != INTERNET_SCHEME_HTTP && components.nScheme != INTERNET_SCHEME_HTTPS)
        return false;
    parts.scheme = components.nScheme;
    parts.host = host;
    parts.port = components.nPort;
    parts.object = std::wstring(path) + extra;
    if (parts.object.empty())
        parts.object = L"/";
    return !parts.host.empty();
}

DWORD QueryNumber(HINTERNET request, DWORD what)
{
    DWORD value = 0, size = sizeof(value);
    return HttpQueryInfoW(request, what | HTTP_QUERY_FLAG_NUMBER, &value, &size, nullptr) ? value : 0;
}

// Content-Length as a 64-bit number; kUnknownSize when the answer has none.
ULONGLONG ContentLength(HINTERNET request)
{
    wchar_t text[32] = {};
    DWORD size = sizeof(text);
    if (!HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr))
        return kUnknownSize;
    return _wcstoui64(text, nullptr, 10);
}

// The first byte of a 206 answer ("bytes 100-199/200"); kUnknownSize when it cannot be read.
ULONGLONG RangeStart(HINTERNET request)
{
    wchar_t text[96] = {};
    DWORD size = sizeof(text);
    if (!HttpQueryInfoW(request, HTTP_QUERY_CONTENT_RANGE, text, &size, nullptr) || wcsncmp(text, L"bytes ", 6) != 0)
        return kUnknownSize;
    return _wcstoui64(text + 6, nullptr, 10);
}

void ApplyLogin(HINTERNET request, const Login* login, DWORD userOption, DWORD passwordOption)
{
    if (!login || login->user.empty())
        return;
    InternetSetOptionW(request, userOption, const_cast<wchar_t*>(login->user.c_str()), static_cast<DWORD>(login->user.size()));
    InternetSetOptionW(request, passwordOption, const_cast<wchar_t*>(login->password.c_str()),
                       static_cast<DWORD>(login->password.size()));
}

ULONGLONG FileSize(HANDLE file)
{
    LARGE_INTEGER size;
    return GetFileSizeEx(file, &size) ? static_cast<ULONGLONG>(size.QuadPart) : 0;
}

bool WriteAll(HANDLE file, const char* data, DWORD size)
{
    DWORD written = 0;
    return WriteFile(file, data, size, &written, nullptr) && written == size;
}

// The size of the next read after one that got `read` bytes in `elapsed` milliseconds.
DWORD NextReadSize(DWORD chunk, DWORD read, DWORD elapsed)
{
    const ULONGLONG atRate = static_cast<ULONGLONG>(read) * kReadSpan / (elapsed > 0 ? elapsed : 1);
    const ULONGLONG twice = 2ULL * (chunk > read ? chunk : read);
    const ULONGLONG next = atRate < twice ? atRate : twice;
    return static_cast<DWORD>(next < kReadChunk ? next : kReadChunk);
}

}  // namespace

Login::~Login()
{
    if (!password.empty())
        SecureZeroMemory(&password[0], password.size() * sizeof(wchar_t));
}

LONG WinInetError(DWORD error)
{
    return static_cast<LONG>(0x80070000u | (error & 0xFFFF));
}

bool IsTransientWinInetError(DWORD error)
{
    switch (error) {
    case ERROR_INTERNET_TIMEOUT:
    case ERROR_INTERNET_CANNOT_CONNECT:
    case ERROR_INTERNET_CONNECTION_ABORTED:
    case ERROR_INTERNET_CONNECTION_RESET:
    case ERROR_INTERNET_NAME_NOT_RESOLVED:
    case ERROR_HTTP_INVALID_SERVER_RESPONSE:
    case WSAETIMEDOUT:
    case WSAECONNRESET:
    case WSAECONNABORTED:
    case WSAECONNREFUSED:
        return true;
    default:
        return false;
    }
}

HttpTransfer::HttpTransfer(HINTERNET session, const Login* serverLogin, const Login* proxyLogin, DWORD silenceLimit)
    : session_(session), serverLogin_(serverLogin), proxyLogin_(proxyLogin), silenceLimit_(silenceLimit)
{
}

HttpTransfer::~HttpTransfer()
{
}

bool HttpTransfer::Aborted() const
{
    return InterlockedCompareExchange(const_cast<volatile LONG*>(&aborted_), 0, 0) != 0;
}

void HttpTransfer::Publish(HINTERNET request)
{
    lock::Guard hold(lock_);
    current_ = request;
}

HINTERNET HttpTransfer::TakeCurrent()
{
    lock::Guard hold(lock_);
    return std::exchange(current_, nullptr);
}

// Closing the request is how WinINet is told to give up a call that waits on the network. Whoever
// takes the published request first closes it.
void HttpTransfer::Abort()
{
    InterlockedExchange(&aborted_, 1);
    if (HINTERNET request = TakeCurrent())
        InternetCloseHandle(request);
}

TransferOutcome HttpTransfer::Run(const std::wstring& url, const std::wstring& partPath, const Progress& progress)
{
    HANDLE file = CreateFileW(partPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return Outcome(TransferEnd::Failed, static_cast<LONG>(HRESULT_FROM_WIN32(GetLastError())));
    ULONGLONG offset = FileSize(file);
    const DWORD asked = GetTickCount();
    TransferOutcome outcome;
    HINTERNET connection = nullptr, request = nullptr;
    // A server that has not answered within one poll is asked again, until the silence limit.
    for (;;) {
        outcome = Request(url, offset, connection, request);
        if (!IsTimeout(outcome) || Aborted() || GetTickCount() - asked >= silenceLimit_)
            break;
        Close(connection, request);
    }
    if (outcome.end == TransferEnd::Done) {
        ULONGLONG total = ContentLength(request);
        if (outcome.httpStatus == HTTP_STATUS_PARTIAL_CONTENT && RangeStart(request) != offset)
            outcome = Outcome(TransferEnd::Transient, kHttpErrorBase + HTTP_STATUS_PARTIAL_CONTENT, HTTP_STATUS_PARTIAL_CONTENT);
        if (outcome.end == TransferEnd::Done && outcome.httpStatus == HTTP_STATUS_OK)
            offset = 0;  // the server sends the whole file again
        if (outcome.end == TransferEnd::Done) {
            LARGE_INTEGER position;
            position.QuadPart = static_cast<LONGLONG>(offset);
            SetFilePointerEx(file, position, nullptr, FILE_BEGIN);
            SetEndOfFile(file);
            if (total != kUnknownSize)
                total += offset;
            outcome = Receive(request, file, offset, total, progress);
        }
    }
    if (outcome.httpStatus == 416) {
        LARGE_INTEGER start{};
        SetFilePointerEx(file, start, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
    }
    CloseHandle(file);
    Close(connection, request);
    return outcome;
}

void HttpTransfer::Close(HINTERNET& connection, HINTERNET& request)
{
    if (HINTERNET mine = TakeCurrent())
        InternetCloseHandle(mine);
    request = nullptr;
    if (connection)
        InternetCloseHandle(connection);
    connection = nullptr;
}

TransferOutcome HttpTransfer::Request(const std::wstring& url, ULONGLONG offset, HINTERNET& connection, HINTERNET& request)
{
    UrlParts parts;
    if (!CrackUrl(url, parts))
        return Outcome(TransferEnd::Failed, WinInetError(ERROR_INTERNET_INVALID_URL));
    connection = InternetConnectW(session_, parts.host.c_str(), parts.port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0);
    if (!connection)
        return FromWinInet(GetLastError());
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_PRAGMA_NOCACHE |
                  INTERNET_FLAG_NO_UI | INTERNET_FLAG_NO_COOKIES | INTERNET_FLAG_KEEP_CONNECTION;
    if (parts.scheme == INTERNET_SCHEME_HTTPS)
        flags |= INTERNET_FLAG_SECURE;
    request = HttpOpenRequestW(connection, L"GET", parts.object.c_str(), nullptr, nullptr, nullptr, flags, 0);
    if (!request)
        return FromWinInet(GetLastError());
    // Short waits, so that a cancel is seen soon: closing the request does not end a wait in
    // progress under every WinINet, and a request keeps the time-out it had when it was sent.
    // A receive time-out leaves the request usable.
    DWORD poll = kPollInterval;
    InternetSetOptionW(request, INTERNET_OPTION_RECEIVE_TIMEOUT, &poll, sizeof(poll));
    Publish(request);
    if (Aborted())
        return Outcome(TransferEnd::Cancelled);
    ApplyLogin(request, serverLogin_, INTERNET_OPTION_USERNAME, INTERNET_OPTION_PASSWORD);
    ApplyLogin(request, proxyLogin_, INTERNET_OPTION_PROXY_USERNAME, INTERNET_OPTION_PROXY_PASSWORD);
    std::wstring headers;
    if (offset > 0)
        headers = L"Range: bytes=" + std::to_wstring(offset) + L"-\r\n";
    if (!HttpSendRequestW(request, headers.empty() ? nullptr : headers.c_str(), static_cast<DWORD>(headers.size()), nullptr, 0))
        return Aborted() ? Outcome(TransferEnd::Cancelled) : FromWinInet(GetLastError());
    const DWORD status = QueryNumber(request, HTTP_QUERY_STATUS_CODE);
    if (status == HTTP_STATUS_OK || status == HTTP_STATUS_PARTIAL_CONTENT)
        return Outcome(TransferEnd::Done, 0, status);
    // 416: the partial file is no longer a beginning of what the server has; start again.
    if (status == 416)
        return Outcome(TransferEnd::Transient, kHttpErrorBase + static_cast<LONG>(status), status);
    return Outcome(TransferEnd::Failed, kHttpErrorBase + static_cast<LONG>(status), status);
}

// The rest of the silence limit since the last data, unless the transfer is aborted meanwhile;
// the transfer stays where it is until then, as a transfer waiting for a silent server does.
TransferOutcome HttpTransfer::SilenceAfterATimeOut(DWORD lastData) const
{
    while (GetTickCount() - lastData < silenceLimit_) {
        if (Aborted())
            return Outcome(TransferEnd::Cancelled);
        Sleep(kAbortCheck);
    }
    return Outcome(TransferEnd::Transient, WinInetError(ERROR_INTERNET_TIMEOUT));
}

TransferOutcome HttpTransfer::Receive(HINTERNET request, HANDLE file, ULONGLONG offset, ULONGLONG total,
                                      const Progress& progress)
{
    std::vector<char> buffer(kReadChunk);
    ULONGLONG received = offset;
    progress(received, total);
    DWORD lastData = GetTickCount();
    // Wine answers the query with at most its 8 KB read buffer, and a read of that much costs
    // about as long as one of 256 KB; a read asking for more than has arrived waits until it is
    // filled, though. So beyond what is waiting, a read asks for what arrived in about kReadSpan
    // at the last read's rate, growing at most twofold a read, up to kReadChunk.
    DWORD chunk = 0;
    for (;;) {
        if (Aborted())
            return Outcome(TransferEnd::Cancelled);
        // Asking what has arrived first lets a read return with what a slow server sent so far.
        DWORD available = 0;
        if (!InternetQueryDataAvailable(request, &available, 0, 0)) {
            const DWORD error = GetLastError();
            if (Aborted())
                return Outcome(TransferEnd::Cancelled);
            if (!IsTimeout(error))
                return FromWinInet(error);
            if (GetTickCount() - lastData >= silenceLimit_)
                return Outcome(TransferEnd::Transient, WinInetError(ERROR_INTERNET_TIMEOUT));
            continue;
        }
        if (available == 0)
            break;
        DWORD want = available > chunk ? available : chunk;
        if (want > kReadChunk)
            want = kReadChunk;
        DWORD read = 0;
        const DWORD before = GetTickCount();
        if (!InternetReadFile(request, buffer.data(), want, &read)) {
            const DWORD error = GetLastError();
            if (Aborted())
                return Outcome(TransferEnd::Cancelled);
            if (!IsTimeout(error))
                return FromWinInet(error);
            // Wine hands over what a read got before its time-out (Windows reports none): those
            // bytes arrived and are kept. After such a time-out Wine's stream is out of step, so
            // the request is not read any further; the silence counts on as if it were.
            if (read > 0 && read <= want) {
                if (!WriteAll(file, buffer.data(), read))
                    return Outcome(TransferEnd::Failed, static_cast<LONG>(HRESULT_FROM_WIN32(GetLastError())));
                received += read;
                progress(received, total);
            }
            return SilenceAfterATimeOut(lastData);
        }
        if (read == 0)
            break;
        chunk = NextReadSize(chunk, read, GetTickCount() - before);
        if (!WriteAll(file, buffer.data(), read))
            return Outcome(TransferEnd::Failed, static_cast<LONG>(HRESULT_FROM_WIN32(GetLastError())));
        received += read;
        lastData = GetTickCount();
        progress(received, total);
    }
    // A connection that ended before the announced length: the next try continues from here.
    if (total != kUnknownSize && received != total)
        return Outcome(TransferEnd::Transient, WinInetError(ERROR_INTERNET_CONNECTION_RESET));
    return Outcome(TransferEnd::Done);
}

}  // namespace velfetch
