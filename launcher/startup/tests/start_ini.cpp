/*
 * Joins the tests' launcher INI from text pieces; the section names listed in the [KELVOR] keys
 * must match the headers in the section text.
 */
#include "start_ini.h"

#include "medium_engine.h"

namespace startuptest {

namespace {

const wchar_t kOsSections[] = LR"([OS_XP]
TYPE=NT
FROM=5,1,0
TO=5,2,99999
NAME=WinXP
[OS_VISTA]
TYPE=NT
FROM=6,0,0
TO=6,0,99999
NAME=WinVista
[OS_7]
TYPE=nt
FROM=6,1,0
TO=6,1,99999
NAME=WinVista7
)";

}  // namespace

std::wstring StartKelvorKeys(const std::wstring& cdType)
{
    // Ends with a line break so that a section header can follow directly.
    return L"OS=OS_XP,OS_VISTA,OS_7\nLANGUAGE=English,German\nCDTYPE=" + cdType + L"\n";
}

std::wstring StartSections()
{
    return std::wstring(kOsSections) + svtest::kEnglishAndGermanSections;
}

std::wstring StartLauncherIni(const std::wstring& cdType)
{
    return L"[KELVOR]\n" + StartKelvorKeys(cdType) + StartSections();
}

}  // namespace startuptest
