/*
 * Loads the transport library on first need, opens one transport handle and sends commands through
 * it. Initialize has to succeed before SendCommand, and a null handle_ marks the state in which it
 * has not. The exported functions are looked up by name at each call. SendCommand returns the
 * transport's raw code, which mapTransportResult turns into the library's own.
 */
#include "norrow_mng.h"

#include "lib_path.h"
#include "logging.h"
#include "tessline.h"

namespace tess {

namespace {
constexpr wchar_t kTransportFile[] = L"qalvonorrow.dll";
}

std::unique_ptr<TransportLibrary> TransportLibrary::load(const std::wstring& path)
{
    win::UniqueModule module(LoadLibraryW(path.c_str()));
    if (!module)
        return nullptr;
    return std::unique_ptr<TransportLibrary>(new TransportLibrary(std::move(module), path));
}

void TransportLibrary::freeResponses(cmdspec_t* responses, uint32_t count) const
{
    // The responses go back to the library that the transport's own export belongs to; if the
    // export is absent, nothing is called.
    auto release = function<NorrowFreeResponseFn>("freeCommandResponse");
    if (release)
        release(responses, count);
}

int mapTransportResult(int result)
{
    static const struct {
        int transport;
        int mapped;
    } kMapping[] = {{9, TESS_TRANSPORT_9}, {10, TESS_TRANSPORT_10}, {11, TESS_TRANSPORT_11}, {12, TESS_TRANSPORT_TIMEOUT}};
    // The transport's codes 0 to 8 are the library's own.
    if (result >= TESS_OK && result <= TESS_PROTOCOL_FAILURE)
        return result;
    // A result of 12 comes back as TESS_TRANSPORT_TIMEOUT, while 13 or -1 matches no row, is
    // logged and becomes TESS_FAILURE.
    for (const auto& row : kMapping) {
        if (row.transport == result)
            return row.mapped;
    }
    TESS_ERROR(TESS_FAILURE, L"Illegal norrowErrorCode. [%d]", result);
    return TESS_FAILURE;
}

// Flags 0x00030005 with attempt 2 and option bits 1 give 0x00030042: the low half of flags is
// dropped, 1 moves to bit 6 and the attempt fills the bottom. Attempts wrap at 64, and option bits
// from 0x400 up would reach into the upper half.
uint32_t composeFlagsWord(uint32_t flags, uint32_t attempt, uint16_t optionBits)
{
    return (flags & 0xFFFF0000u) | (static_cast<uint32_t>(optionBits) << 6) | (attempt & 0x3Fu);
}

CNorrowMng::~CNorrowMng()
{
    // Terminate logs an error when no library is loaded, so it is skipped for an object that was
    // never initialised. In a destructor the call reaches this class's Terminate, not an override.
    if (handle_)
        Terminate();
}

bool CNorrowMng::ensureLoaded()
{
    if (library_)
        return true;
    wchar_t path[kPathChars];
    if (!getLibPath(kTransportFile, path)) {
        TESS_ERROR(TESS_FAILURE, L"getLibPath() failed. dllPath[%ls]", path);
        return false;
    }
    library_ = TransportLibrary::load(path);
    if (!library_) {
        TESS_ERROR(static_cast<int>(GetLastError()), L"LoadLibrary() failed. path[%ls]", path);
        return false;
    }
    return true;
}

bool CNorrowMng::Initialize(const ResolvedAddress* address, uint32_t connWord, const wchar_t* service,
                            const wchar_t* operation)
{
    // A repeated call keeps the first handle and ignores the new arguments, yet reports success.
    if (handle_) {
        TESS_INFO(0, L"CNorrowMng::Initialize called more than once.");
        return true;
    }
    if (!ensureLoaded())
        return false;
    auto initialize = library_->function<NorrowInitializeFn>("Initialize");
    if (!initialize) {
        TESS_ERROR(TESS_FAILURE, L"GetProcAddress(DLL_FUNC_INITIALIZE) failed.");
        // Dropping the library makes the next call load it afresh; the same holds after a null
        // handle below.
        library_.reset();
        return false;
    }
    handle_ = initialize(address, connWord, service, operation);
    if (!handle_) {
        TESS_ERROR(TESS_FAILURE, L"pInitialize() failed.");
        library_.reset();
        return false;
    }
    return true;
}

void CNorrowMng::Terminate()
{
    if (!library_) {
        TESS_ERROR(TESS_FAILURE, L"m_dllHandle is NULL.");
        return;
    }
    auto terminate = library_->function<NorrowTerminateFn>("Terminate");
    if (!terminate) {
        TESS_ERROR(TESS_FAILURE, L"GetProcAddress(DLL_FUNC_TERMINATE) failed.");
        return;
    }
    terminate(handle_);
    // Clearing the handle lets Initialize run again. The library stays loaded, so that run goes
    // straight to the export lookup.
    handle_ = nullptr;
}

int CNorrowMng::SendCommand(const ResolvedAddress* address, const uint32_t (&linkPair)[2], uint32_t flags,
                            uint32_t flagsSecond, uint32_t attempt, uint16_t optionBits, const cmdspec_t* command,
                            const NamespacePair* namespaces, cmdspec_t** responses, uint32_t* responseCount,
                            const StepHook* hooks, uint32_t hookCount)
{
    if (!ensureLoaded()) {
        TESS_ERROR(TESS_FAILURE, L"dll load error.");
        return TESS_FAILURE;
    }
    if (!handle_) {
        TESS_ERROR(TESS_FAILURE, L"Initialize not called.");
        return TESS_FAILURE;
    }
    auto send = library_->function<NorrowSendCommandFn>("SendCommand");
    if (!send)
        return TESS_FAILURE;
    // The attempt number travels inside the first flags word, so it is composed anew for each
    // send. The transport gets the address of responseExpected_, which responseExpected() reads
    // afterwards.
    uint32_t flagsPair[2] = {composeFlagsWord(flags, attempt, optionBits), flagsSecond};
    return send(address, linkPair, flagsPair, command, namespaces, 1, responses, responseCount, &responseExpected_,
                handle_, hooks, hookCount);
}

}  // namespace tess
