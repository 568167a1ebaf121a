// Language folders of the survey programs: the Windows language id chosen from the suite
// registry store and the table that maps it to the folder below RES\MESSAGE.
#pragma once
#include <windows.h>

namespace survey {

struct LanguageRow {
    WORD id;               // below 0x0400: a primary language; otherwise one exact id
    const wchar_t* folder; // also the language name the questionnaire pages compare against
};

// 34 rows in look-up order, then the terminating row {0, nullptr}.
extern const LanguageRow LanguageTable[35];

// First matching row's folder, "English" when no row matches.
const wchar_t* LanguageFolderForId(LANGID id);

// The consent program forms the id even when the primary part is 0 and falls back to the
// system default only when the whole id is 0; the questionnaire and the installer fall back
// whenever the primary part is 0.
enum class LanguageIdRule { Consent, QuestionnaireAndInstaller };

LANGID ComposeLanguageId(DWORD primary, DWORD sub, LanguageIdRule rule);

// Reads PRIMARY_LANGID and SUB_LANGID from the suite registry store, composes the id by the
// rule and looks it up.
const wchar_t* GetLanguageFolder(LanguageIdRule rule);

}  // namespace survey
