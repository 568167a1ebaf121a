// An index outside its list changes nothing: neither the language nor its lists.
#include "language_actions.h"

#include <vector>

#include "engine_protocol.h"
#include "ini_cache.h"
#include "language_variables.h"
#include "script_engine.h"
#include "variables.h"
#include "window_sender.h"

namespace {

// RESIDENCE names the key under SETTING whose values are the codes. COUNTRY and SETCOUNTRYLIST
// both read them here, so an index given to COUNTRY counts through the same codes that
// SETCOUNTRYLIST names.
std::vector<std::wstring> CountryCodes(CScriptEngine& engine)
{
    std::vector<std::wstring> codes;
    const std::wstring residence = engine.Variables().GetString(L"RESIDENCE");
    engine.IniCache().GetValues(engine.IniPath(), L"SETTING", residence, codes);
    return codes;
}

}  // namespace

void DoLanguage(CScriptEngine& engine, const ActionCall& call)
{
    const DWORD index = ToUInt(call.argument);
    // The index is unsigned, so this one comparison covers the whole range; with an empty list
    // even index 0 returns here.
    if (index >= engine.languageList.size())
        return;
    const std::wstring language = engine.languageList[index];
    SetMessageFileVariables(engine, language);
    SendToWindow(engine, WM_SCRIPT_LANGUAGE);
    engine.Variables().SetString(L"LANGUAGE_LIST", BuildLanguageList(engine, engine.Variables().GetString(L"SRC"), language));
}

void DoCountry(CScriptEngine& engine, const ActionCall& call)
{
    const DWORD index = ToUInt(call.argument);
    const std::vector<std::wstring> codes = CountryCodes(engine);
    // With three codes, 0 to 2 pick a country, and 3 leaves SELECTEDCOUNTRY as it was.
    if (index < codes.size())
        engine.Variables().SetString(L"SELECTEDCOUNTRY", codes[index]);
}

void DoSetCountryList(CScriptEngine& engine, const ActionCall&)
{
    const std::wstring message = engine.Variables().GetString(L"MESSAGE");
    // Each code serves as a key in the STRING section of the current MESSAGE file, so the names
    // follow that file's language.
    const std::wstring list = BuildQuotedList(
        CountryCodes(engine), [&](const std::wstring& code) { return ReadRawText(message, L"STRING", code); });
    engine.Variables().SetString(L"COUNTRY_LIST", list);
}
