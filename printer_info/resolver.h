// Address classification and name resolution: turns a TessComConf into the resolved-address
// record the transport takes, resolving connection type 6 through Winsock.
#pragma once
#include <winsock2.h>
#include <ws2tcpip.h>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tessline.h"
#include "transport_api.h"

namespace tess {

enum AddressClass { ADDRESS_IPV4 = 0, ADDRESS_IPV6 = 1, ADDRESS_NAME = 2 };

struct ResolvedEntry {
    int family = 0;  // AF_INET or AF_INET6
    std::wstring address;
    uint32_t scopeId = 0;
    uint16_t port = 0;
};

// Results of a name look-up. They stay inside the library: a failed resolution reaches the
// caller as TESS_FAILURE.
enum ResolveResult {
    NAME_RESOLVED = 0,
    NAME_BAD_ARGUMENT = 1,
    NAME_NO_MEMORY = 2,
    NAME_LOOKUP_FAILED = 30,
    NAME_TRY_AGAIN = 31,
    NAME_NOT_FOUND = 32,
};

enum ResolveOptions : uint32_t {
    RESOLVE_V4 = 0x1,
    RESOLVE_V6 = 0x2,
    RESOLVE_SINGLE = 0x4,
    RESOLVE_ANY_CONFIGURED = 0x10,
    RESOLVE_IGNORE_FILTER = 0x20,
};

class CNameResolver {
public:
    CNameResolver();
    virtual ~CNameResolver();
    CNameResolver(const CNameResolver&) = delete;
    CNameResolver& operator=(const CNameResolver&) = delete;

    virtual int resolve(const wchar_t* name, uint32_t options, std::vector<ResolvedEntry>* entries);
    virtual std::wstring reverse(const std::wstring& address);
    virtual int resolveService(const wchar_t* name);
    int lookupService(const wchar_t* name);
    virtual bool setupSockaddr(uint8_t (&buffer)[128], int& length, const std::wstring& address, uint32_t scopeId) = 0;
    virtual int familyFilter() const { return -1; }

private:
    bool started_ = false;
};

class CV4Resolver : public CNameResolver {
public:
    bool setupSockaddr(uint8_t (&buffer)[128], int& length, const std::wstring& address, uint32_t scopeId) override;
};

class CV6Resolver : public CNameResolver {
public:
    bool setupSockaddr(uint8_t (&buffer)[128], int& length, const std::wstring& address, uint32_t scopeId) override;
};

class CBonjourResolver : public CNameResolver {
public:
    int resolve(const wchar_t* name, uint32_t options, std::vector<ResolvedEntry>* entries) override;
    std::wstring reverse(const std::wstring& address) override;
    bool setupSockaddr(uint8_t (&buffer)[128], int& length, const std::wstring& address, uint32_t scopeId) override;
};

// Length-prefixed "key=value" strings of a service record; a string without '=' is skipped and
// a length running past the record ends the parse.
std::map<std::string, std::string> parseTxtRecord(const uint8_t* data, size_t size);

int classifyAddress(const std::wstring& text);
std::unique_ptr<CNameResolver> makeResolver(int addressClass);
bool generateResolver(const TessComConf* conf, ResolvedAddress* record, uint32_t (*linkPair)[2],
                      uint32_t (*flagsPair)[2]);

}  // namespace tess
