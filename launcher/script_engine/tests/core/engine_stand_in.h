// The engine's part of engine_access.h for the core tests: a cache the test chooses and an
// expansion that marks every text it sees.
#pragma once
#include <string>

class CIniCache;

namespace corestandin {

// The cache that GetEngineIniCache returns (NULL: no engine).
void SetEngineCache(CIniCache* cache);
// What the stand-in expansion makes of a text: it wraps it in angle brackets.
std::wstring Expanded(const std::wstring& text);

// Makes this test's cache the engine's for the scope.
class ScopedEngineCache {
public:
    explicit ScopedEngineCache(CIniCache* cache) { SetEngineCache(cache); }
    ~ScopedEngineCache() { SetEngineCache(nullptr); }
    ScopedEngineCache(const ScopedEngineCache&) = delete;
    ScopedEngineCache& operator=(const ScopedEngineCache&) = delete;
};

}  // namespace corestandin
