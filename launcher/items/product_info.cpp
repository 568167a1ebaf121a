// The new document is read into a holder of its own: the record in use (which INITITEM and the
// item actions read) is swapped only once the new one is complete, so a failed reload after a
// download cannot leave the launcher without product information.
#include "product_info.h"

#include <memory>

#include "cd_const.h"
#include "debug_log.h"
#include "product_variables.h"
#include "script_engine.h"
#include "variables.h"
#include "win_handles.h"
#include "xml_dom.h"

namespace {

constexpr size_t kPathChars = 259;

struct HolderRelease {
    void operator()(ProductHolder* holder) const { FreeProductInfo(holder); }
};
using HolderPtr = std::unique_ptr<ProductHolder, HolderRelease>;

HolderPtr ReadProductHolder(const std::wstring& path)
{
    HolderPtr holder(static_cast<ProductHolder*>(GlobalAlloc(GPTR, sizeof(ProductHolder))));
    if (!holder || LoadXmlDocument(path.c_str(), holder->document) != kXmlOk)
        return nullptr;
    const DWORD parsed = ParseCdConst(*holder);
    if (parsed != 0) {
        KVDebugLog(L"InitProductInfo: %ls is not a usable disc-information document:0x%08lx", path.c_str(), parsed);
        return nullptr;
    }
    return holder;
}

std::wstring CdTypeText(const CdConstInfo& info)
{
    return info.cdType != nullptr && info.cdType->buffer != nullptr ? info.cdType->buffer : L"";
}

// The first entry of SRC\CDC that is not a folder.
bool FindInCdcFolder(const std::wstring& source, std::wstring& path)
{
    const std::wstring folder = source + L"\\CDC\\";
    WIN32_FIND_DATAW data;
    win::UniqueFind find(FindFirstFileW((folder + L"*.*").c_str(), &data));
    if (!find)
        return false;
    do {
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
            path = folder + data.cFileName;
            return true;
        }
    } while (FindNextFileW(find.get(), &data));
    return false;
}

}  // namespace

bool FindCdInfoFile(CScriptEngine& engine, std::wstring& path)
{
    KV4VARMACRO& vars = engine.Variables();
    std::wstring latest;
    vars.Lookup(L"LATEST_XML.PATH", latest);
    bool found = false;
    if (!latest.empty()) {
        found = latest.size() <= kPathChars;
        if (found)
            path = latest;
    } else {
        found = FindInCdcFolder(vars.GetString(L"SRC"), path);
    }
    engine.cdInfoSearchFlags[0] = found ? 1 : 0;
    return found;
}

bool InitProductInfo(CScriptEngine& engine)
{
    std::wstring path;
    if (!FindCdInfoFile(engine, path))
        return false;
    HolderPtr fresh = ReadProductHolder(path);
    if (!fresh)
        return false;
    VariableList variables;
    CdTypeVariables(CdTypeText(*fresh->info), variables);
    if (!ProductVariables(*fresh->info, variables)) {
        KVDebugLog(L"InitProductInfo: the device data of %ls is incomplete or too long.", path.c_str());
        return false;
    }
    InstallProductHolder(fresh.release());
    for (const auto& [name, value] : variables)
        engine.Variables().SetString(name, value);
    return true;
}
