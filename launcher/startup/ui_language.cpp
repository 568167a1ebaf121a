/*
 * Picks one language for the launcher by matching the user's language ids against the listed ones.
 * ChooseUiLanguage turns each candidate text into an id, reports it to the optional callback and
 * asks FindListedLanguage for an entry; the first hit ends the walk. SplitMultiSz turns a
 * multi-string buffer into such texts. Nothing is kept between calls.
 */
#include "ui_language.h"

#include <cwchar>

namespace {

constexpr size_t kLanguageNameChars = 511;
constexpr LANGID kEnglishUs = 1033;

}  // namespace

int FindListedLanguage(const std::vector<ListedLanguage>& languages, LANGID id)
{
    const DWORD primary = PRIMARYLANGID(id);
    const DWORD sub = SUBLANGID(id);
    for (size_t index = 0; index < languages.size(); ++index) {
        const ListedLanguage& language = languages[index];
        if (language.langId == primary && (language.subId == sub || language.subId == 0))
            return static_cast<int>(index);
    }
    return -1;
}

std::vector<std::wstring> SplitMultiSz(const wchar_t* list, size_t chars)
{
    std::vector<std::wstring> entries;
    if (list == nullptr)
        return entries;
    size_t position = 0;
    while (position < chars && list[position] != L'\0') {
        // The search is bounded by what is left of the buffer, so a last entry without its NUL is
        // still taken whole.
        const size_t length = wcsnlen(list + position, chars - position);
        entries.emplace_back(list + position, length);
        position += length + 1;
    }
    return entries;
}

UiLanguageChoice ChooseUiLanguage(const std::vector<ListedLanguage>& languages,
                                  const std::vector<std::wstring>& candidates, const std::wstring& cdType,
                                  const UiLanguageWalk& walked)
{
    UiLanguageChoice choice;
    for (size_t position = 0; position < candidates.size(); ++position) {
        // A text with no hexadecimal digits at its start gives id 0.
        const LANGID id = static_cast<LANGID>(wcstoul(candidates[position].c_str(), nullptr, 16));
        if (walked)
            walked(candidates[position], static_cast<int>(position), id);
        const int index = FindListedLanguage(languages, id);
        if (index >= 0) {
            choice.index = index;
            choice.name = languages[index].name.substr(0, kLanguageNameChars);
            choice.id = id;
            return choice;
        }
    }
    // A type shorter than three characters compares unequal and gives English.
    choice.name = cdType.compare(0, 3, L"JCD") == 0 ? L"Japanese" : L"English";
    choice.id = kEnglishUs;
    return choice;
}
