/*
 * Loads the maker's network library for a single call and returns its integer answer as an
 * optional, which keeps "could not be called" apart from every code the library itself returns.
 * Both calls take the same road: path check, load, export look-up, call. The module stays in a
 * local until the last call has returned, because the export's address is valid only while the
 * library is loaded.
 */
#include "network_setup.h"

#include <cwctype>

#include "system_library.h"
#include "win_handles.h"

namespace {

constexpr size_t kMaxPath = 259;

using SearchPrinterFunction = int(WINAPI*)(const wchar_t* option);
using CablelessSetupFunction = int(WINAPI*)();

// Dependencies of the library come from its own folder, as the maker ships them side by side, or
// from the system folder; never from the current folder or PATH.
win::UniqueModule LoadNetworkSetup(const std::wstring& path)
{
    if (path.size() > kMaxPath || !IsFullyQualifiedPath(path))
        return win::UniqueModule();
    return win::UniqueModule(LoadLibraryBeside(path.c_str(), nullptr));
}

template <typename F>
F Export(const win::UniqueModule& module, const char* name)
{
    return module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module.get(), name))) : nullptr;
}

}  // namespace

bool IsCablelessRetryResult(int result)
{
    return result == 17 || result == 19 || result == 20;
}

bool IsFullyQualifiedPath(const std::wstring& path)
{
    // The size is tested first so that the indexed characters exist: "C:\a" passes, while "C:\"
    // alone is too short and "C:ab" lacks the backslash.
    if (path.size() > 3 && iswalpha(path[0]) && path[1] == L':' && path[2] == L'\\')
        return true;
    return path.size() > 2 && path[0] == L'\\' && path[1] == L'\\' && path[2] != L'\\';
}

std::optional<int> CallSearchPrinter(const std::wstring& libraryPath, const std::wstring& option)
{
    const win::UniqueModule module = LoadNetworkSetup(libraryPath);
    const auto search = Export<SearchPrinterFunction>(module, "ZKILSX_SearchPrinter");
    if (!search)
        return std::nullopt;
    return search(option.c_str());
}

std::optional<int> CallCablelessSetup(const std::wstring& libraryPath, const std::function<bool(DWORD)>& wait)
{
    const win::UniqueModule module = LoadNetworkSetup(libraryPath);
    const auto setup = Export<CablelessSetupFunction>(module, "ZKILSX_CablelessSetup");
    if (!setup)
        return std::nullopt;
    int result = setup();
    // The first call does not count as a retry, so setup runs at most eleven times; a code that
    // still asks for a retry after that is returned as it is.
    for (int retry = 0; retry < kCablelessMaxRetries && IsCablelessRetryResult(result); ++retry) {
        if (!wait(kCablelessRetryDelay))
            break;
        result = setup();
    }
    return result;
}
