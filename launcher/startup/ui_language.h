// Choice of the launcher's language among the languages of [KELVOR] LANGUAGE, each described by
// its section's LANGID (primary language) and LANGSUBID (sub-language, 0 for any).
#pragma once
#include <windows.h>

#include <functional>
#include <string>
#include <vector>

struct ListedLanguage {
    std::wstring name;
    DWORD langId = 0;
    DWORD subId = 0;
};

// Index of the first listed language that serves the id; -1 when none does.
int FindListedLanguage(const std::vector<ListedLanguage>& languages, LANGID id);

// The entries of a double-NUL-terminated list of at most `chars` characters.
std::vector<std::wstring> SplitMultiSz(const wchar_t* list, size_t chars);

struct UiLanguageChoice {
    int index = 0;       // SELECTED_LANG
    std::wstring name;   // LANG
    LANGID id = 1033;    // the id that chose it
};

// Sees each candidate text with its position and id as it is tried.
using UiLanguageWalk = std::function<void(const std::wstring&, int, LANGID)>;

// Walks the candidate UI languages (hexadecimal id texts) in order; the first one that a listed
// language serves wins. Without a fit the medium's own language is taken: "Japanese" for a
// medium type beginning with "JCD", else "English", with index 0 and id 1033.
UiLanguageChoice ChooseUiLanguage(const std::vector<ListedLanguage>& languages,
                                  const std::vector<std::wstring>& candidates, const std::wstring& cdType,
                                  const UiLanguageWalk& walked = {});
