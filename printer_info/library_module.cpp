/*
 * Keeps the module handle given to setLibraryModule and works out its path again for each use. The
 * file name goes to the log writers as a label, the rest is the folder. While no handle is set,
 * the null handle stands for the host program.
 */
#include "library_module.h"

#include "logging.h"

namespace tess {

namespace {
HMODULE g_module = nullptr;

std::wstring modulePath(HMODULE module)
{
    wchar_t buf[MAX_PATH + 1] = {};
    DWORD n = GetModuleFileNameW(module, buf, MAX_PATH + 1);
    // A path that does not fit returns the buffer size, MAX_PATH + 1, and counts as a failure like
    // 0.
    return (n == 0 || n > MAX_PATH) ? std::wstring() : std::wstring(buf);
}
}  // namespace

void setLibraryModule(HMODULE module)
{
    g_module = module;
    std::wstring path = modulePath(module);
    size_t slash = path.find_last_of(L"\\/");
    setModuleName(slash == std::wstring::npos ? path : path.substr(slash + 1));
}

std::wstring libraryFolder()
{
    std::wstring path = modulePath(g_module);
    size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

}  // namespace tess
