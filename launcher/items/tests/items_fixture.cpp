/*
 * Helpers that locate shipped fixture files, write generated XML into a test's folder, and turn
 * counted strings into text that can be compared.
 */
#include "items_fixture.h"

namespace itemstest {

std::wstring FixturePath(const wchar_t* name)
{
    return testsupport::JoinPath(testsupport::JoinPath(testsupport::ProgramDir(), L"items_fixtures"), name);
}

std::wstring WriteDocument(const testsupport::TempDir& dir, const wchar_t* name, const std::string& xml)
{
    const std::wstring path = dir.file(name);
    // A failed write is recorded but doesn't stop the test; the path is returned all the same.
    EXPECT_TRUE(testsupport::WriteBytes(path, xml.data(), xml.size()));
    return path;
}

std::string DiscDocument(const std::string& deviceId, const std::string& cdType)
{
    // deviceId is inserted unescaped in two places, device_id and LongName, so it must be valid
    // XML text.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CDConst><cd_format>2.1</cd_format><cd_type>" + cdType +
           "</cd_type><cd_lng>EN;JP</cd_lng><Win type=\"cover_os\"><os><mj_ver>6.1</mj_ver><sp_ver>1.0</sp_ver>"
           "<architecture>0</architecture></os></Win><device_info><device_id>" +
           deviceId +
           "</device_id><device_type>MFP</device_type><if_type>4</if_type></device_info>"
           "<kelvor_info><LongName>" +
           deviceId +
           " Setup</LongName></kelvor_info><app_list><app app_id=\"DRVX\"><cover_lng type=\"single\">"
           "<lng lng_id=\"EN\"><app_ver>4.0</app_ver></lng></cover_lng></app></app_list></CDConst>\n";
}

std::wstring Text(const CountedString* text)
{
    // A record without a buffer counts as missing, while an empty buffer gives empty text.
    if (text == nullptr || text->buffer == nullptr)
        return L"<none>";
    return text->buffer;
}

}  // namespace itemstest
