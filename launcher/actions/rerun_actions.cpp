#include "rerun_actions.h"
#include <cwchar>

namespace rerun {

RerunStart ResolveRerunStart(const std::wstring& begin, const std::wstring& currentProcedure,
                             const std::vector<std::wstring>& mainScriptKeys)
{
    if (begin == L"THIS")
        return {true, currentProcedure.empty() ? begin : currentProcedure};
    const bool next = begin == L"NEXT";
    if (!next && begin != L"PREV")
        return {true, begin};
    if (currentProcedure.empty())
        return {};
    for (size_t i = 0; i < mainScriptKeys.size(); ++i) {
        if (_wcsicmp(mainScriptKeys[i].c_str(), currentProcedure.c_str()) != 0)
            continue;
        if (next)
            return i + 1 < mainScriptKeys.size() ? RerunStart{true, mainScriptKeys[i + 1]} : RerunStart{};
        return i > 0 ? RerunStart{true, mainScriptKeys[i - 1]} : RerunStart{};
    }
    return {};
}

}  // namespace rerun
