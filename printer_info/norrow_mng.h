// The transport holder: loads QalvoNorrow where getLibPath finds it, initialises one transport
// handle, sends commands and maps the transport's result codes into the library's code space.
#pragma once
#include <windows.h>
#include <cstdint>
#include <memory>
#include <string>

#include "transport_api.h"
#include "win_handles.h"

namespace tess {

// One counted reference to the loaded transport library.
class TransportLibrary {
public:
    static std::unique_ptr<TransportLibrary> load(const std::wstring& path);
    std::unique_ptr<TransportLibrary> addReference() const { return load(path_); }
    template <typename Fn>
    Fn function(const char* name) const
    {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_.get(), name)));
    }
    void freeResponses(cmdspec_t* responses, uint32_t count) const;

private:
    TransportLibrary(win::UniqueModule module, std::wstring path) : module_(std::move(module)), path_(std::move(path)) {}
    win::UniqueModule module_;
    std::wstring path_;
};

// Transport results 0-8 pass; 9-12 become 12, 27, 30, 32; anything else is 1.
int mapTransportResult(int transportResult);
// Bits 0-5 attempt, option bits from bit 6, bits 16-31 kept from the word passed in.
uint32_t composeFlagsWord(uint32_t flags, uint32_t attempt, uint16_t optionBits);

class CNorrowMng {
public:
    CNorrowMng() = default;
    virtual ~CNorrowMng();
    CNorrowMng(const CNorrowMng&) = delete;
    CNorrowMng& operator=(const CNorrowMng&) = delete;

    virtual bool Initialize(const ResolvedAddress* address, uint32_t connWord, const wchar_t* service,
                            const wchar_t* operation);
    virtual void Terminate();
    // Returns the transport's own result; the caller maps it.
    int SendCommand(const ResolvedAddress* address, const uint32_t (&linkPair)[2], uint32_t flags, uint32_t flagsSecond,
                    uint32_t attempt, uint16_t optionBits, const cmdspec_t* command, const NamespacePair* namespaces,
                    cmdspec_t** responses, uint32_t* responseCount, const StepHook* hooks, uint32_t hookCount);
    uint32_t responseExpected() const { return responseExpected_; }
    const TransportLibrary* library() const { return library_.get(); }

private:
    bool ensureLoaded();

    std::unique_ptr<TransportLibrary> library_;
    uint32_t responseExpected_ = 1;
    void* handle_ = nullptr;
};

}  // namespace tess
