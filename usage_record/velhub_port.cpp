/*
 * Reads one printer's data through a library bound at run time. ReadPrinterData loads the library,
 * resolves the exports, converts the port name and opens the port, then QueryPrinter fills a
 * global heap buffer that passes to the caller. Scope objects undo the steps in reverse, so the
 * port is closed while the module is still held.
 */
#include "velhub_port.h"
#include "text_convert.h"

#include <string>

#include "system_library.h"
#include "win_handles.h"

namespace {

// Velhub declares no calling convention for its exports: they are called as cdecl.
using OpenPortFn = void*(__cdecl*)(const char* port, int mode);
using QueryFn = int(__cdecl*)(void* port, char* buffer, int size, int* status);
using ClosePortFn = int(__cdecl*)(void* port);

constexpr int kOpenMode = 20;

struct VelhubFunctions {
    OpenPortFn openPort = nullptr;
    QueryFn getPli = nullptr;
    QueryFn getModel = nullptr;
    QueryFn getSerial = nullptr;
    QueryFn getVersion = nullptr;
    ClosePortFn closePort = nullptr;
};

template <typename Fn>
bool Bind(HMODULE module, const char* name, Fn& fn)
{
    fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return fn != nullptr;
}

bool BindAll(HMODULE module, VelhubFunctions& fns)
{
    // Stops at the first export that is missing, leaving the later pointers null; the table may be
    // used only when this returns true.
    return Bind(module, "vhOpenPort", fns.openPort) && Bind(module, "vhGetPLISilent", fns.getPli) &&
           Bind(module, "vhGetMDL", fns.getModel) && Bind(module, "vhGetMID", fns.getSerial) &&
           Bind(module, "vhGetVER", fns.getVersion) && Bind(module, "vhClose", fns.closePort);
}

bool ToAnsi(const wchar_t* text, std::string& out)
{
    return text && textconv::ToAnsi(text, out);
}

// Closes the port on every way out of the read.
class OpenPort {
public:
    OpenPort(const VelhubFunctions& fns, void* handle) : fns_(fns), handle_(handle) {}
    ~OpenPort() { fns_.closePort(handle_); }
    // A copy would close the same handle a second time.
    OpenPort(const OpenPort&) = delete;
    OpenPort& operator=(const OpenPort&) = delete;

    bool Query(QueryFn fn, char* buffer, int size) const
    {
        int status = 0;
        bool ok = fn(handle_, buffer, size, &status) != 0;
        // Done even when the query fails, so size must be at least 1.
        buffer[size - 1] = '\0';  // the text is used up to its NUL: never past the field
        return ok;
    }

private:
    // Held by reference: the function table must outlive this object, because the destructor calls
    // through it.
    const VelhubFunctions& fns_;
    void* handle_;
};

// The failure value is not null and points to no buffer, so callers must test for it before
// reading or freeing the result.
NewRomBuffer* QueryPrinter(const VelhubFunctions& fns, const OpenPort& port)
{
    auto* rom = static_cast<NewRomBuffer*>(GlobalAlloc(GPTR, sizeof(NewRomBuffer)));
    if (rom == nullptr)
        return NEWROM_FAILED;
    if (!port.Query(fns.getPli, rom->pli, sizeof rom->pli) ||
        !port.Query(fns.getModel, rom->model, sizeof rom->model) ||
        !port.Query(fns.getSerial, rom->serial, sizeof rom->serial)) {
        GlobalFree(rom);
        return NEWROM_FAILED;
    }
    // The version is optional. On failure the field is cleared, so text left by a partial answer
    // is not taken for a version.
    if (!port.Query(fns.getVersion, rom->romVersion, sizeof rom->romVersion))
        SecureZeroMemory(rom->romVersion, sizeof rom->romVersion);
    return rom;
}

}  // namespace

NewRomBuffer* ReadPrinterData(const wchar_t* port)
{
    win::UniqueModule velhub(LoadSystemLibrary(L"VELHUB.DLL"));
    VelhubFunctions fns;
    if (!velhub || !BindAll(velhub.get(), fns))
        return nullptr;
    std::string ansiPort;
    if (!ToAnsi(port, ansiPort))
        return nullptr;
    void* handle = fns.openPort(ansiPort.c_str(), kOpenMode);
    if (handle == nullptr)
        return nullptr;
    // Declared after velhub and fns, therefore destroyed before them, once the return value has
    // been computed.
    OpenPort open(fns, handle);
    return QueryPrinter(fns, open);
}
