/*
 * Puts together what a launcher start reads from its medium: the script, made of the shared
 * start-test INI parts with the caller's sections last, and an English and a German message file.
 */
#include "start_media.h"

#include "items_fixture.h"
#include "start_ini.h"

namespace shelltest {

void WriteStartMedium(RecordingMedium& medium, const std::wstring& cdType, const std::wstring& actions,
                      const std::vector<std::wstring>& names, const std::wstring& sections)
{
    medium.WriteScript(startuptest::StartKelvorKeys(cdType), actions, names, startuptest::StartSections() + sections);
    medium.WriteFile(L"res\\message\\English\\message.ini", L"[STRING]\nEnglish=English\nGerman=German\n");
    medium.WriteFile(L"res\\message\\German\\message.ini", L"[STRING]\nEnglish=Englisch\nGerman=Deutsch\n");
}

void WriteDiscDocument(RecordingMedium& medium)
{
    const std::string document = itemstest::DiscDocument();
    // Widens char by char, which keeps the text intact only for ASCII.
    medium.WriteFile(L"CDC\\medium.xml", std::wstring(document.begin(), document.end()));
}

}  // namespace shelltest
