// Language and region variables. The language sections of the launcher INI ([English] LANGID,
// LANGSUBID, EULA, ZKSLANG) describe each language the medium offers; the user's own language id
// decides the residence, which picks the country list and the regional packages.
#include "language_variables.h"

#include <cstdint>
#include <initializer_list>

#include "debug_log.h"
#include "ini_cache.h"
#include "launcher_ini.h"
#include "script_engine.h"
#include "string_helpers.h"
#include "variables.h"

namespace {

// Turns a chosen language into the script variables that depend on it. SetMessageFileVariables
// fills LANG and its companions from the launcher INI and takes RESIDENCE from the Windows user's
// language through ResidenceOf. ResolveRegionFile later builds on LANG: it settles INSTLANG and
// REGION, expands a file text with them and then looks up the ids of the language it ended with.
// So LANG must be set before any file is resolved, and SRC before the message file path is built.
constexpr size_t kRawTextChars = 4096;

// Builds a set of sub-language numbers with bit n standing for number n: Subs({1, 3}) is 2 + 8 =
// 10. Each number must lie in 0 to 63 to fit the mask.
constexpr uint64_t Subs(std::initializer_list<int> subs)
{
    uint64_t mask = 0;
    for (int sub : subs)
        mask |= uint64_t(1) << sub;
    return mask;
}

// Both ends belong to the range: SubRange(4, 6) sets bits 4, 5 and 6, which is 112.
constexpr uint64_t SubRange(int first, int last)
{
    uint64_t mask = 0;
    for (int sub = first; sub <= last; ++sub)
        mask |= uint64_t(1) << sub;
    return mask;
}

// All 64 bits are set, one for each value the 6-bit sub-language can take, so a row with this mask
// matches on the primary language alone.
constexpr uint64_t kAnySub = ~uint64_t(0);

struct ResidenceRow {
    int primary;
    uint64_t subs;
    const wchar_t* residence;
};

// First matching row wins; anything not listed lives in "america".
const ResidenceRow kResidenceRows[] = {
    {0x04, kAnySub, L"asia"}, {0x11, kAnySub, L"asia"}, {0x12, kAnySub, L"asia"},
    {0x1E, kAnySub, L"asia"}, {0x21, kAnySub, L"asia"},
    {0x09, Subs({1, 4, 8, 9, 10, 11}), L"america"},
    {0x09, Subs({2, 6, 7, 12}), L"europe"},
    {0x09, Subs({3, 5}), L"oceania"},
    {0x09, Subs({13, 16, 17, 18}), L"asia"},
    {0x0A, Subs({1, 3}), L"europe"},
    {0x0A, Subs({2}) | SubRange(4, 21), L"america"},
    {0x0C, Subs({1, 2, 4, 5, 6}), L"europe"},
    {0x0C, Subs({3}), L"america"},
    {0x16, Subs({1}), L"america"},
    {0x16, Subs({2}), L"europe"},
    {0x01, kAnySub, L"europe"}, {0x02, kAnySub, L"europe"}, {0x05, kAnySub, L"europe"},
    {0x06, kAnySub, L"europe"}, {0x07, kAnySub, L"europe"}, {0x08, kAnySub, L"europe"},
    {0x0B, kAnySub, L"europe"}, {0x0E, kAnySub, L"europe"}, {0x10, kAnySub, L"europe"},
    {0x13, kAnySub, L"europe"}, {0x14, kAnySub, L"europe"}, {0x15, kAnySub, L"europe"},
    {0x18, kAnySub, L"europe"}, {0x19, kAnySub, L"europe"}, {0x1A, kAnySub, L"europe"},
    {0x1B, kAnySub, L"europe"}, {0x1D, kAnySub, L"europe"}, {0x1F, kAnySub, L"europe"},
    {0x22, kAnySub, L"europe"}, {0x24, kAnySub, L"europe"}, {0x25, kAnySub, L"europe"},
    {0x26, kAnySub, L"europe"}, {0x27, kAnySub, L"europe"},
};

// True for a folder as well as a file. The empty text is turned away before the system is asked.
bool PathExists(const std::wstring& path)
{
    return !path.empty() && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool ListedIn(const std::vector<std::wstring>& values, const std::wstring& name)
{
    for (const std::wstring& value : values)
        if (CompareNoCase(value, name) == 0)
            return true;
    return false;
}

// The first LANGUAGE value in the launcher INI, which serves as the fallback language; empty when
// the INI lists none.
std::wstring FirstLauncherLanguage(CScriptEngine& engine)
{
    std::vector<std::wstring> languages;
    engine.IniCache().GetValues(engine.IniPath(), L"KELVOR", L"LANGUAGE", languages);
    return languages.empty() ? std::wstring() : languages.front();
}

// The REGION rule: the region section of the script file says which languages it serves
// directly (LANGUAGE) and which it serves through the medium's first language (INSTLANG).
std::wstring ResolveWithRegion(CScriptEngine& engine, const std::wstring& scriptFile, const std::wstring& file,
                               const std::wstring& region)
{
    KV4VARMACRO& vars = engine.Variables();
    CIniCache& cache = engine.IniCache();
    const std::wstring language = vars.GetString(L"LANG");
    // Assumes the user's language fits directly; the fallback below overwrites this only when the
    // region does not list it.
    vars.SetString(L"INSTLANG", language);
    std::vector<std::wstring> listed;
    cache.GetValues(scriptFile, region, L"LANGUAGE", listed);
    bool fits = ListedIn(listed, language);
    if (!fits) {
        const std::wstring first = FirstLauncherLanguage(engine);
        // Stays set even if the region does not serve this language either, so the caller then
        // reads the ids of the medium's first language.
        vars.SetString(L"INSTLANG", first);
        std::vector<std::wstring> through;
        cache.GetValues(scriptFile, region, L"INSTLANG", through);
        fits = ListedIn(through, first);
    }
    // An unserved region hands back the text unexpanded and leaves REGION at its earlier value.
    if (!fits)
        return file;
    // Must come before the expansion, so that a %REGION% in the file text gets this region and not
    // the former one.
    vars.SetString(L"REGION", region);
    return engine.ExpandMacro(file);
}

// Without regions the file of the user's language is taken when it exists, else the file of
// the medium's first language.
std::wstring ResolveWithoutRegion(CScriptEngine& engine, const std::wstring& file)
{
    KV4VARMACRO& vars = engine.Variables();
    // INSTLANG and REGION are inputs of the expansion below. With LANG German and English first on
    // the medium, "setup_%INSTLANG%.ini" is tried as setup_German.ini and then as
    // setup_English.ini.
    vars.SetString(L"INSTLANG", vars.GetString(L"LANG"));
    vars.SetString(L"REGION", L"");
    std::wstring path = engine.ExpandMacro(file);
    if (PathExists(path))
        return path;
    vars.SetString(L"INSTLANG", FirstLauncherLanguage(engine));
    path = engine.ExpandMacro(file);
    // When neither file exists the caller gets the text as written, with INSTLANG left at the
    // medium's first language.
    return PathExists(path) ? path : file;
}

}  // namespace

// Splits the id and searches the rows from the top. 0x0809 has primary 0x09 and sub-language 2, so
// it passes over the first 0x09 row, whose mask lacks bit 2, and yields "europe" from the second.
// 0x3C09 has sub-language 15, which no 0x09 row holds, and falls through to "america".
const wchar_t* ResidenceOf(LANGID id)
{
    const int primary = PRIMARYLANGID(id);
    const int sub = SUBLANGID(id);
    for (const ResidenceRow& row : kResidenceRows)
        if (row.primary == primary && (row.subs & (uint64_t(1) << sub)) != 0)
            return row.residence;
    return L"america";
}

void SetResidenceVariable(CScriptEngine& engine, LANGID id)
{
    const wchar_t* residence = ResidenceOf(id);
    engine.Variables().SetString(L"RESIDENCE", residence);
    KVDebugLog(L"  RESIDENCE:%ls", residence);
}

std::wstring MessageFilePath(const std::wstring& source, const std::wstring& language)
{
    return source + L"\\res\\message\\" + language + L"\\message.ini";
}

void SetMessageFileVariables(CScriptEngine& engine, const std::wstring& language)
{
    KV4VARMACRO& vars = engine.Variables();
    CIniCache& cache = engine.IniCache();
    const std::wstring& ini = engine.IniPath();
    vars.SetString(L"LANG", language);
    vars.SetString(L"MESSAGE", MessageFilePath(vars.GetString(L"SRC"), language));
    // The language name is itself the name of the INI section that describes it.
    vars.SetString(L"PRIMARY_LANGID", cache.GetString(ini, language, L"LANGID"));
    vars.SetString(L"SUB_LANGID", cache.GetString(ini, language, L"LANGSUBID"));
    vars.SetString(L"EULA", cache.GetString(ini, language, L"EULA"));
    // RESIDENCE follows the user's Windows setting and not the language passed in, so choosing
    // another language for the interface does not move the user to another region.
    const LANGID user = GetUserDefaultLangID();
    KVDebugLog(L"  GetUserDefaultLangID:%04x", user);
    SetResidenceVariable(engine, user);
    vars.SetString(L"ZKSLANG", cache.GetString(ini, language, L"ZKSLANG"));
}

std::wstring BuildQuotedList(const std::vector<std::wstring>& keys,
                             const std::function<std::wstring(const std::wstring&)>& textOf)
{
    std::wstring list;
    for (const std::wstring& key : keys) {
        // Works as a test for the first entry because even an empty text adds two quotes: two
        // empty texts give "","" with the comma in place.
        if (!list.empty())
            list += L",";
        list += L"\"" + textOf(key) + L"\"";
    }
    return list;
}

std::wstring BuildLanguageList(CScriptEngine& engine, const std::wstring& source, const std::wstring& language)
{
    const std::wstring file = MessageFilePath(source, language);
    // A language without a text in the message file still adds an empty pair of quotes, so
    // positions in the result match those in languageList.
    return BuildQuotedList(engine.languageList,
                           [&](const std::wstring& key) { return ReadRawText(file, L"STRING", key); });
}

std::wstring ReadRawText(const std::wstring& file, const wchar_t* section, const std::wstring& key)
{
    std::vector<wchar_t> buffer(kRawTextChars, L'\0');
    // Covers a missing value (0) and one that does not fit (-1), so a cut text is never returned.
    // With the NUL counted, at most 4095 characters fit, measured before blanks are trimmed.
    if (KV4GetPrivateProfileString(section, key.c_str(), buffer.data(), kRawTextChars, file.c_str()) <= 0)
        return std::wstring();
    return buffer.data();
}

std::wstring ResolveRegionFile(CScriptEngine& engine, const std::wstring& scriptFile, const std::wstring& file,
                               const std::vector<std::wstring>& regions)
{
    // Only the first region is used; further entries have no effect.
    const std::wstring path = regions.empty() ? ResolveWithoutRegion(engine, file)
                                              : ResolveWithRegion(engine, scriptFile, file, regions.front());
    KV4VARMACRO& vars = engine.Variables();
    // Read after the path is resolved, because both resolvers may change INSTLANG on the way.
    const std::wstring language = vars.GetString(L"INSTLANG");
    CIniCache& cache = engine.IniCache();
    // These ids come from the language's section in the script file, whereas PRIMARY_LANGID and
    // SUB_LANGID come from the launcher INI.
    vars.SetString(L"INST_PRIMARY_LANGID", cache.GetString(scriptFile, language, L"LANGID"));
    vars.SetString(L"INST_SUB_LANGID", cache.GetString(scriptFile, language, L"LANGSUBID"));
    return path;
}
