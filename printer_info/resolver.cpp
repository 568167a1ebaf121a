/*
 * Turns a connection configuration into a resolved address record. generateResolver passes literal
 * address types straight through, while for the name type it classifies the text, creates the
 * matching resolver and keeps a single lookup result. Forward and reverse lookups share a base
 * class that holds a Winsock reference for the resolver's lifetime and leaves building the socket
 * address to the derived classes. Results are copied out of Winsock's structures, so they outlast
 * both the lookup list and the resolver.
 */
#include "resolver.h"

#include <cstring>
#include <cwchar>
#include <regex>

#include "logging.h"

namespace tess {

namespace {

bool copyAddress(wchar_t (&dest)[256], const std::wstring& text)
{
    // The terminator needs the last place, so 255 characters fit and 256 are refused.
    if (text.size() >= 256) {
        TESS_ERROR(TESS_FAILURE, L"failed to copy str(%ls)", text.c_str());
        return false;
    }
    wmemcpy(dest, text.c_str(), text.size() + 1);
    return true;
}

void copyForwarded(const TessComConf* conf, ResolvedAddress* record, uint32_t (*linkPair)[2], uint32_t (*flagsPair)[2])
{
    record->cancel_check = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(conf->cancel_check));
    record->cancel_context = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(conf->cancel_context));
    record->transport_word = conf->transport_word;
    (*linkPair)[0] = conf->retry_count;
    (*linkPair)[1] = conf->link_second;
    (*flagsPair)[0] = conf->reserved;
    (*flagsPair)[1] = conf->flags_second;
}

std::wstring addressText(const sockaddr* address, size_t length)
{
    wchar_t buf[65] = {};
    DWORD size = 65;
    if (WSAAddressToStringW(const_cast<sockaddr*>(address), static_cast<DWORD>(length), nullptr, buf, &size) != 0) {
        TESS_ERROR(WSAGetLastError(), L"WSAAddressToStringW failed.");
        return {};
    }
    return buf;
}

int mapGetAddrInfoError(int error)
{
    switch (error) {
    case WSA_NOT_ENOUGH_MEMORY:
        return NAME_NO_MEMORY;
    case WSATYPE_NOT_FOUND:
    case WSAHOST_NOT_FOUND:
        return NAME_NOT_FOUND;
    case WSATRY_AGAIN:
        return NAME_TRY_AGAIN;
    default:
        return NAME_LOOKUP_FAILED;
    }
}

bool acceptFamily(int family, uint32_t options, int filter)
{
    // Two conditions must both hold: the caller asked for the family, and the filter is -1 (no
    // restriction) or names it. With both families requested and a filter of AF_INET6, IPv4
    // results are dropped.
    if (family == AF_INET)
        return (options & RESOLVE_V4) && (filter == -1 || filter == AF_INET);
    if (family == AF_INET6)
        return (options & RESOLVE_V6) && (filter == -1 || filter == AF_INET6);
    return false;
}

ResolvedEntry entryOf(const ADDRINFOW* info)
{
    ResolvedEntry entry;
    entry.family = info->ai_family;
    if (info->ai_family == AF_INET) {
        sockaddr_in in = *reinterpret_cast<const sockaddr_in*>(info->ai_addr);
        entry.port = ntohs(in.sin_port);
        // WSAAddressToStringW appends a nonzero port to the text, so the port is saved first and
        // cleared in this local copy.
        in.sin_port = 0;
        entry.address = addressText(reinterpret_cast<sockaddr*>(&in), sizeof in);
        TESS_INFO(0, L"IPTRACK_V4 DATA: ipaddress %ls port %d", entry.address.c_str(), entry.port);
    } else {
        sockaddr_in6 in6 = *reinterpret_cast<const sockaddr_in6*>(info->ai_addr);
        entry.port = ntohs(in6.sin6_port);
        entry.scopeId = in6.sin6_scope_id;
        in6.sin6_port = 0;
        // A nonzero scope would also show up in the text, as in fe80::1%5; it travels separately
        // in scopeId.
        in6.sin6_scope_id = 0;
        in6.sin6_flowinfo = 0;
        entry.address = addressText(reinterpret_cast<sockaddr*>(&in6), sizeof in6);
        TESS_INFO(0, L"IPTRACK_V6 DATA: ipaddress %ls port %d", entry.address.c_str(), entry.port);
    }
    return entry;
}

void reduceToOne(uint32_t options, std::vector<ResolvedEntry>& entries)
{
    // When both families were requested, the first IPv4 entry wins wherever it stands: IPv6 A,
    // IPv4 B, IPv4 C leaves B. Otherwise the first entry stays. The list must not be empty.
    if ((options & RESOLVE_V4) && (options & RESOLVE_V6)) {
        for (const ResolvedEntry& e : entries) {
            if (e.family == AF_INET) {
                TESS_INFO(0, L"V4 address data was found: ipaddress %ls port %d", e.address.c_str(), e.port);
                // A separate copy is needed because assign() must not be given a reference to an
                // element of the vector it overwrites.
                ResolvedEntry keep = e;
                entries.assign(1, keep);
                return;
            }
        }
        TESS_INFO(0, L"Leaving the top data because V4 address data was not found.");
    } else {
        TESS_INFO(0, L"Leaving the top data.");
    }
    entries.resize(1);
}

}  // namespace

CNameResolver::CNameResolver()
{
    WSADATA data;
    int rc = WSAStartup(MAKEWORD(2, 2), &data);
    if (rc != 0)
        TESS_ERROR(rc, L"WSAStartup failed.");
    // WSACleanup has to balance successful startups only, so the destructor checks this flag.
    started_ = rc == 0;
}

CNameResolver::~CNameResolver()
{
    if (started_)
        WSACleanup();
}

int CNameResolver::resolve(const wchar_t* name, uint32_t options, std::vector<ResolvedEntry>* entries)
{
    if (!name || !entries) {
        TESS_ERROR(NAME_BAD_ARGUMENT, L"CNameResolver::resolve:invalid parameter.");
        return NAME_BAD_ARGUMENT;
    }
    TESS_INFO(0, L"CNameResolver::resolve called for tracking name %ls and option 0x%08x.", name, options);
    entries->clear();
    ADDRINFOW hints = {};
    hints.ai_family = AF_UNSPEC;
    // Naming one socket type keeps the same address from being listed once for each type.
    hints.ai_socktype = SOCK_STREAM;
    // AI_ADDRCONFIG limits results to families with an address configured on this machine; the
    // option lifts that limit.
    hints.ai_flags = (options & RESOLVE_ANY_CONFIGURED) ? 0 : AI_ADDRCONFIG;
    ADDRINFOW* results = nullptr;
    int rc = GetAddrInfoW(name, nullptr, &hints, &results);
    if (rc != 0) {
        int code = mapGetAddrInfoError(rc);
        TESS_ERROR(code, L"ugetaddrinfo failed.");
        return code;
    }
    TESS_INFO(0, L"ugetaddrinfo called , getting data were as follows.");
    int filter = (options & RESOLVE_IGNORE_FILTER) ? -1 : familyFilter();
    for (const ADDRINFOW* info = results; info; info = info->ai_next) {
        if (info->ai_addr && acceptFamily(info->ai_family, options, filter))
            entries->push_back(entryOf(info));
    }
    // Released only after the loop, since entryOf reads addresses inside this list; the entries
    // hold their own copies.
    FreeAddrInfoW(results);
    if ((options & RESOLVE_SINGLE) && entries->size() > 1)
        reduceToOne(options, *entries);
    // A successful lookup can still end as not found, when the options or the filter rejected
    // every result.
    return entries->empty() ? NAME_NOT_FOUND : NAME_RESOLVED;
}

std::wstring CNameResolver::reverse(const std::wstring& address)
{
    if (address.empty()) {
        TESS_ERROR(NAME_BAD_ARGUMENT, L"CNameResolver::reverse:invalid parameter.");
        return {};
    }
    // Large enough for either socket address form; the derived class writes one and sets its
    // actual length.
    uint8_t buffer[128] = {};
    int length = 0;
    if (!setupSockaddr(buffer, length, address, 0))
        return {};
    wchar_t host[1025] = {};
    // NI_NOFQDN shortens local hosts to their bare name. As no name is demanded, an address
    // without one comes back as numeric text rather than as an error.
    if (GetNameInfoW(reinterpret_cast<sockaddr*>(buffer), length, host, 1025, nullptr, 0, NI_NOFQDN) != 0) {
        TESS_ERROR(WSAGetLastError(), L"GetNameInfo failed.");
        return {};
    }
    return host;
}

int CNameResolver::resolveService(const wchar_t*)
{
    return NAME_LOOKUP_FAILED;
}

int CNameResolver::lookupService(const wchar_t*)
{
    int rc = resolveService(L"_printer._tcp");
    if (rc != NAME_RESOLVED)
        TESS_ERROR(rc, L"resolveService() failed.");
    return rc;
}

bool CV4Resolver::setupSockaddr(uint8_t (&buffer)[128], int& length, const std::wstring& address, uint32_t)
{
    char ansi[65] = {};
    sockaddr_in in = {};
    in.sin_family = AF_INET;
    size_t converted = 0;
    // With _TRUNCATE, text too long for the buffer returns a nonzero code, so a cut address is not
    // parsed.
    if (wcstombs_s(&converted, ansi, sizeof ansi, address.c_str(), _TRUNCATE) != 0) {
        TESS_ERROR(TESS_FAILURE, L"wcstombs_s failed.");
        in.sin_addr.s_addr = INADDR_NONE;
    } else {
        in.sin_addr.s_addr = inet_addr(ansi);
    }
    memcpy(buffer, &in, sizeof in);
    length = sizeof in;
    return true;
}

bool CV6Resolver::setupSockaddr(uint8_t (&buffer)[128], int& length, const std::wstring& address, uint32_t scopeId)
{
    sockaddr_in6 in6 = {};
    int size = sizeof in6;
    // WSAStringToAddressW takes a non-const string, hence the local copy.
    std::wstring text = address;
    if (WSAStringToAddressW(&text[0], AF_INET6, nullptr, reinterpret_cast<sockaddr*>(&in6), &size) != 0) {
        TESS_ERROR(WSAGetLastError(), L"WSAStringToAddress failed.");
        return false;
    }
    // The parsed text may itself carry a port or scope; these assignments make the caller's scope
    // id the one that counts.
    in6.sin6_port = 0;
    in6.sin6_flowinfo = 0;
    in6.sin6_scope_id = scopeId;
    memcpy(buffer, &in6, sizeof in6);
    length = sizeof in6;
    return true;
}

int CBonjourResolver::resolve(const wchar_t* name, uint32_t, std::vector<ResolvedEntry>* entries)
{
    if (!name || !entries) {
        TESS_ERROR(NAME_BAD_ARGUMENT, L"CBonjourResolver::resolve:invalid parameter.");
        return NAME_BAD_ARGUMENT;
    }
    entries->clear();
    TESS_ERROR(NAME_LOOKUP_FAILED, L"splitBonjourName(%ls) failed.", name);
    return NAME_LOOKUP_FAILED;
}

std::wstring CBonjourResolver::reverse(const std::wstring&)
{
    return {};
}

bool CBonjourResolver::setupSockaddr(uint8_t (&)[128], int&, const std::wstring&, uint32_t)
{
    return false;
}

std::map<std::string, std::string> parseTxtRecord(const uint8_t* data, size_t size)
{
    std::map<std::string, std::string> pairs;
    size_t at = 0;
    // Each entry is a length byte followed by that many characters: the bytes 3, 'a', '=', 'b'
    // give a -> b. A null pointer gives an empty map.
    while (data && at < size) {
        size_t length = data[at++];
        // Compares with what remains, which cannot wrap because at never exceeds size. An entry
        // running past the end stops parsing, and the pairs read before it are kept.
        if (length > size - at)
            break;
        std::string entry(reinterpret_cast<const char*>(data + at), length);
        at += length;
        size_t separator = entry.find('=');
        if (separator == std::string::npos) {
            std::wstring shown(entry.begin(), entry.end());
            TESS_DETAIL(0, L"not found SEPARATE_KEY_VALUE. kv[%ls]", shown.c_str());
            continue;
        }
        // Splits at the first '=', so "k=a=b" gives the value "a=b". A repeated key keeps its last
        // value.
        pairs[entry.substr(0, separator)] = entry.substr(separator + 1);
    }
    return pairs;
}

int classifyAddress(const std::wstring& text)
{
    static const std::wregex ipv4(L"^(\\d{1,3}\\.){3}\\d{1,3}$");
    int result = ADDRESS_NAME;
    if (std::regex_match(text, ipv4))
        result = ADDRESS_IPV4;
    else if (text.find(L'.') == std::wstring::npos)
        result = ADDRESS_IPV6;
    TESS_INFO(result, L"classifyAddress() returned.");
    return result;
}

std::unique_ptr<CNameResolver> makeResolver(int addressClass)
{
    switch (addressClass) {
    case ADDRESS_IPV4:
        return std::make_unique<CV4Resolver>();
    case ADDRESS_IPV6:
        return std::make_unique<CV6Resolver>();
    case ADDRESS_NAME:
        return std::make_unique<CBonjourResolver>();
    default:
        return nullptr;
    }
}

bool generateResolver(const TessComConf* conf, ResolvedAddress* record, uint32_t (*linkPair)[2],
                      uint32_t (*flagsPair)[2])
{
    if (!conf || !record || !linkPair || !flagsPair) {
        TESS_ERROR(TESS_FAILURE, L"invalid parameter.");
        return false;
    }
    *record = ResolvedAddress{};
    uint32_t type = conf->type_and_flags & TESS_CONN_TYPE_MASK;
    // The bounded length keeps the read inside the field if it has no terminator; such a
    // 256-character text is then refused by copyAddress.
    std::wstring address(conf->address, wcsnlen(conf->address, 256));
    // Types other than a name are taken as already resolved: type, address and scope id pass
    // through without a lookup.
    if (type != TESS_CONN_NAME) {
        record->type = type;
        record->scope_id = conf->scope_id;
        if (!copyAddress(record->address, address))
            return false;
        copyForwarded(conf, record, linkPair, flagsPair);
        return true;
    }
    // Declared outside the block because the resolver, and its Winsock reference, is gone before
    // the entries are read.
    std::vector<ResolvedEntry> entries;
    int rc = NAME_LOOKUP_FAILED;
    {
        std::unique_ptr<CNameResolver> resolver = makeResolver(classifyAddress(address));
        if (!resolver) {
            TESS_ERROR(TESS_FAILURE, L"generateResolver() returned null in ormiseq.");
            return false;
        }
        // Asking for both families with RESOLVE_SINGLE leaves at most one entry, IPv4 if there is
        // one.
        rc = resolver->resolve(address.c_str(), RESOLVE_V4 | RESOLVE_V6 | RESOLVE_SINGLE, &entries);
    }
    if (rc != NAME_RESOLVED || entries.empty()) {
        TESS_ERROR(rc, L"could not resolve IP address from bonjour name(%ls).", address.c_str());
        return false;
    }
    const ResolvedEntry& first = entries.front();
    if (!copyAddress(record->address, first.address))
        return false;
    // The record's type follows the family found, replacing the name type of the configuration.
    if (first.family == AF_INET) {
        record->type = TESS_CONN_IPV4;
    } else if (first.family == AF_INET6) {
        record->type = TESS_CONN_IPV6;
    } else {
        TESS_ERROR(TESS_FAILURE, L"illegal address family(%d)", first.family);
        return false;
    }
    // The scope comes from the lookup, not the configuration; entryOf takes it from the socket
    // address only for IPv6.
    record->scope_id = first.scopeId;
    // Runs last, so a failed resolution leaves the caller's two pairs untouched.
    copyForwarded(conf, record, linkPair, flagsPair);
    return true;
}

}  // namespace tess
