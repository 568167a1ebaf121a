/*
 * Gives the core tests a cache pointer they can set, held but not owned, and a text expansion that
 * ignores its engine argument.
 */
#include "engine_stand_in.h"

#include "engine_access.h"

namespace {
CIniCache* g_cache = nullptr;
}

namespace corestandin {

void SetEngineCache(CIniCache* cache) { g_cache = cache; }

std::wstring Expanded(const std::wstring& text) { return L"<" + text + L">"; }

}  // namespace corestandin

CIniCache* GetEngineIniCache() { return g_cache; }

std::wstring ExpandEngineText(CScriptEngine*, const std::wstring& text) { return corestandin::Expanded(text); }
