// The scripts know the medium type by the part after the document's last '_', except that the
// document's "UCD" is "USCD" to them; download addresses keep the document's spelling.
#include "product_variables.h"

#include "cd_const.h"

namespace {

// Turns the parsed disc information into name and value pairs for the scripts, without setting a
// variable itself. InitProductInfo calls CdTypeVariables and then ProductVariables with the same
// list, and applies the pairs in list order once both are done; when ProductVariables gives false,
// the list is dropped there. A missing optional text becomes a default title or an empty value,
// while a missing device id or type stops the build.
constexpr size_t kCdTypeChars = 259;
constexpr size_t kDeviceIdChars = 31;
constexpr wchar_t kSeries[] = L" series";

std::wstring TextOf(const CountedString* text)
{
    return text != nullptr && text->buffer != nullptr ? std::wstring(text->buffer) : std::wstring();
}

// A text that is there but empty counts as present, which TextOf alone could not tell from a
// missing one.
bool Present(const CountedString* text)
{
    return text != nullptr && text->buffer != nullptr;
}

const wchar_t* ProductFlag(const std::wstring& deviceType)
{
    if (deviceType == L"SFP")
        return L"0";
    if (deviceType == L"SFS")
        return L"2";
    return L"1";
}

}  // namespace

void CdTypeVariables(const std::wstring& cdType, VariableList& out)
{
    out.emplace_back(L"CDTYPE_INCDC", cdType);
    // The empty test comes first because back() needs a character. A text ending in '_' has no
    // part to give, and CDTYPE_FORXMLURL is then left out of the list.
    if (cdType.empty() || cdType.size() > kCdTypeChars || cdType.back() == L'_') {
        out.emplace_back(L"CDTYPE_FORHINPO", L"");
        out.emplace_back(L"CDTYPE", L"");
        return;
    }
    // For "A_UCD" the part is "UCD": CDTYPE becomes "USCD" and CDTYPE_FORXMLURL stays "UCD".
    const size_t underscore = cdType.rfind(L'_');
    const std::wstring part = underscore == std::wstring::npos ? cdType : cdType.substr(underscore + 1);
    const std::wstring scriptValue = part == L"UCD" ? L"USCD" : part;
    out.emplace_back(L"CDTYPE_FORHINPO", scriptValue);
    out.emplace_back(L"CDTYPE", scriptValue);
    out.emplace_back(L"CDTYPE_FORXMLURL", part);
}

bool ProductVariables(const CdConstInfo& info, VariableList& out)
{
    const bool named = Present(info.longName);
    out.emplace_back(L"WELCOMETITLE", named ? TextOf(info.longName) : kDefaultInstallerTitle);
    out.emplace_back(L"TASKBARTITLE", named ? L"Brivane " + TextOf(info.longName) : kDefaultInstallerTitle);
    out.emplace_back(L"PRODUCTNAME", Present(info.shortName) ? TextOf(info.shortName) : kDefaultProductName);
    if (!Present(info.deviceId))
        return false;
    const std::wstring deviceId = TextOf(info.deviceId);
    out.emplace_back(L"DEVICEID", deviceId);
    out.emplace_back(L"DEVID", deviceId);
    if (deviceId.size() > kDeviceIdChars)
        return false;
    // "XY-100 series" gives "XY-100" for both names; without " series" neither is added.
    const size_t series = deviceId.find(kSeries);
    if (series != std::wstring::npos) {
        out.emplace_back(L"2KDRVID", deviceId.substr(0, series));
        out.emplace_back(L"MFPID", deviceId.substr(0, series));
    }
    out.emplace_back(L"PRINTERNAME", TextOf(info.printerDriverName));
    out.emplace_back(L"FAXNAME", TextOf(info.faxDriverName));
    if (!Present(info.deviceType))
        return false;
    const std::wstring deviceType = TextOf(info.deviceType);
    out.emplace_back(L"PRODUCTFLAG", ProductFlag(deviceType));
    if (deviceType == L"SFP")
        out.emplace_back(L"NAME", deviceId);
    else if (deviceType != L"SFS")
        out.emplace_back(L"NAME", deviceId + L" Printer");
    out.emplace_back(L"LANFLAG", info.ifType == 1 || info.ifType == 4 ? L"0" : L"1");
    return true;
}
