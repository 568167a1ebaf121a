// The language table is identical in all three survey programs; its order matters because the
// three exact Chinese rows must be found before the primary Chinese row.
#include "language_table.h"

#include "suite_store.h"

namespace survey {

// The low ten bits of 0x0404 are 0x0004, so an earlier 0x0004 row would turn it into
// Simplified_Chinese. The null folder in the last row ends the look-up loop; new rows go before
// it, and the size changes here and in the header.
const LanguageRow LanguageTable[35] = {
    {0x0009, L"English"},    {0x0011, L"Japanese"},   {0x000C, L"French"},
    {0x0007, L"German"},     {0x0010, L"Italian"},    {0x000A, L"Spanish"},
    {0x0013, L"Dutch"},      {0x0006, L"Danish"},     {0x000B, L"Finnish"},
    {0x001D, L"Swedish"},    {0x0014, L"Norwegian"},  {0x0016, L"Portuguese"},
    {0x0008, L"Greek"},      {0x000E, L"Hungarian"},  {0x0005, L"Czech"},
    {0x0015, L"Polish"},     {0x0019, L"Russian"},    {0x001F, L"Turkish"},
    {0x0001, L"Arabic"},     {0x0002, L"Bulgarian"},  {0x0025, L"Estonian"},
    {0x0026, L"Latvian"},    {0x0027, L"Lithuanian"}, {0x0018, L"Rumanian"},
    {0x001B, L"Slovak"},     {0x0024, L"Slovenian"},  {0x0022, L"Ukrainian"},
    {0x0012, L"Korean"},     {0x001E, L"Thai"},       {0x0404, L"Traditional_Chinese"},
    {0x0C04, L"Traditional_Chinese"}, {0x1404, L"Traditional_Chinese"},
    {0x0004, L"Simplified_Chinese"},  {0x0021, L"Indonesian"},
    {0, nullptr},
};

namespace {

bool RowMatches(WORD rowId, LANGID id)
{
    if (rowId >= 0x0400)
        return rowId == id;
    // The low ten bits are the primary language: 0x0409 gives 0x0009, English, and 0x0804 gives
    // 0x0004, Simplified_Chinese.
    return (id & 0x03FF) == rowId;
}

}  // namespace

const wchar_t* LanguageFolderForId(LANGID id)
{
    for (const LanguageRow* row = LanguageTable; row->folder; ++row) {
        if (RowMatches(row->id, id))
            return row->folder;
    }
    return L"English";
}

LANGID ComposeLanguageId(DWORD primary, DWORD sub, LanguageIdRule rule)
{
    // The sub-language sits above the ten primary bits: primary 0x04 with sub 0x03 gives 0x0C04.
    const LANGID composed = static_cast<LANGID>(primary | (sub << 10));
    // The rules differ for primary 0 with sub 1: Consent keeps 0x0400, which matches no row and
    // ends as English, while the other rule takes the system default.
    if (rule == LanguageIdRule::Consent)
        return composed != 0 ? composed : GetSystemDefaultLangID();
    return primary != 0 ? composed : GetSystemDefaultLangID();
}

const wchar_t* GetLanguageFolder(LanguageIdRule rule)
{
    // A missing value reads as 0, so when both are missing either rule ends at the system default.
    const DWORD primary = ReadSurveyDword(kPrimaryLangIdValue);
    const DWORD sub = ReadSurveyDword(kSubLangIdValue);
    return LanguageFolderForId(ComposeLanguageId(primary, sub, rule));
}

}  // namespace survey
