#include "start_media.h"

namespace shelltest {

const wchar_t kStartKelvorKeys[] = L"OS=OS_XP,OS_VISTA,OS_7\nLANGUAGE=English,German\nCDTYPE=%CD_TYPE%\n";

const wchar_t kStartSections[] = LR"([OS_XP]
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
[English]
LANGID=9
LANGSUBID=0
EULA=eula_en.txt
ZKSLANG=EN
[German]
LANGID=7
LANGSUBID=0
EULA=eula_de.txt
ZKSLANG=DE
)";

void WriteStartMedium(RecordingMedium& medium, const std::wstring& cdType, const std::wstring& actions,
                      const std::vector<std::wstring>& names, const std::wstring& sections)
{
    std::wstring keys = kStartKelvorKeys;
    keys.replace(keys.find(L"%CD_TYPE%"), 9, cdType);
    medium.WriteScript(keys, actions, names, kStartSections + sections);
    medium.WriteFile(L"res\\message\\English\\message.ini", L"[STRING]\nEnglish=English\nGerman=German\n");
    medium.WriteFile(L"res\\message\\German\\message.ini", L"[STRING]\nEnglish=Englisch\nGerman=Deutsch\n");
}

void WriteDiscDocument(RecordingMedium& medium)
{
    medium.WriteFile(L"CDC\\medium.xml",
                     L"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CDConst><cd_format>2.1</cd_format>"
                     L"<cd_type>XR_UCD(2)</cd_type><cd_lng>EN;DE</cd_lng><Win type=\"cover_os\"><os>"
                     L"<mj_ver>6.1</mj_ver><sp_ver>1.0</sp_ver><architecture>0</architecture></os></Win>"
                     L"<device_info><device_id>XY-100 series</device_id><device_type>MFP</device_type>"
                     L"<if_type>4</if_type></device_info><kelvor_info><LongName>XY-100 series Setup</LongName>"
                     L"</kelvor_info><app_list><app app_id=\"DRVX\"><cover_lng type=\"single\"><lng lng_id=\"EN\">"
                     L"<app_ver>4.0</app_ver></lng></cover_lng></app></app_list></CDConst>\n");
}

}  // namespace shelltest
