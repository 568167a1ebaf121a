#include "port_select.h"

#include <cwchar>

#include "ini_cache.h"
#include "port_dialog.h"
#include "script_engine.h"
#include "variables.h"

namespace {

constexpr size_t kMaxFontName = 31;  // 32 with the terminator

// The port chosen last; kept for the whole run of the launcher (interface thread only).
std::wstring& SelectedPort()
{
    static std::wstring port;
    return port;
}

BYTE MessageCharset(CScriptEngine& engine)
{
    const BYTE charset = static_cast<BYTE>(wcstoul(engine.ExpandMacro(L"`%MESSAGE%;STRING;CHARSET`").c_str(), nullptr, 10));
    return charset == 0 ? DEFAULT_CHARSET : charset;
}

// The message file is read afresh: the script may have switched the language since it was cached.
PortDialogTexts ReadTexts(CScriptEngine& engine)
{
    const std::wstring messageFile = engine.ExpandMacro(L"%MESSAGE%");
    CIniCache& cache = engine.IniCache();
    cache.Clear();
    PortDialogTexts texts;
    texts.caption = cache.GetString(messageFile, L"STRING", L"KVM2101");
    texts.label = cache.GetString(messageFile, L"STRING", L"KVM2102");
    texts.back = cache.GetString(messageFile, L"STRING", L"KVM0005");
    texts.next = cache.GetString(messageFile, L"STRING", L"KVM0006");
    texts.fontName = cache.GetString(messageFile, L"STRING", L"FONTNAME").substr(0, kMaxFontName);
    texts.charset = MessageCharset(engine);
    return texts;
}

}  // namespace

void ShowPortSelectDialog(CScriptEngine& engine, HWND owner, HINSTANCE resources)
{
    const PortDialogTexts texts = ReadTexts(engine);
    const bool rightToLeft = engine.Variables().GetInt(L"RTLREADING") != 0;
    const PortList ports = EnumPrinterPorts();
    const PortDialogResult result = RunPortSelectDialog(owner, resources, rightToLeft, texts, ports, SelectedPort());
    engine.Variables().SetInt(L"LPARAM", static_cast<int>(result));
    engine.Variables().SetString(L"PORTSELECT", SelectedPort());
}
