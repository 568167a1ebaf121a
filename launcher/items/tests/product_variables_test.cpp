// The variables that the disc-information record gives the scripts.
#include <gtest/gtest.h>

#include <map>

#include "cd_const.h"
#include "product_variables.h"

namespace {

using Values = std::map<std::wstring, std::wstring>;

// A later entry overwrites an earlier one of the same name, so duplicates are visible only in the
// size of the list itself.
Values ToMap(const VariableList& list)
{
    Values values;
    for (const auto& [name, value] : list)
        values[name] = value;
    return values;
}

// Owns the strings of its record and frees them at the end of scope. Pass it by reference, as
// Device does: a copy would share the pointers, and both destructors would free them.
class Record {
public:
    ~Record() { FreeCdConstInfo(&info); }
    // Frees the old text first, so a field can be set repeatedly; a null text leaves the field
    // null, which is how a test omits it. Returns itself for chaining.
    Record& Text(CountedString* CdConstInfo::*field, const wchar_t* text)
    {
        FreeCountedString(info.*field);
        info.*field = text != nullptr ? CreateCountedString(text) : nullptr;
        return *this;
    }
    // Value-initialised, so every field that a test does not set is null or zero.
    CdConstInfo info{};
};

Record& Device(Record& record, const wchar_t* id, const wchar_t* type, DWORD ifType)
{
    record.Text(&CdConstInfo::deviceId, id).Text(&CdConstInfo::deviceType, type);
    record.info.ifType = ifType;
    return record;
}

// The script form is the text after the last underscore, with exactly "UCD" turned into "USCD";
// the address form keeps "UCD". So "A_B_JCD1" gives JCD1 for both, while "XUCD" has no underscore
// and stays as it is. An empty remainder, as from "ABC_", sets the script variables to empty texts
// and leaves the address variable out. CDTYPE_INCDC keeps the full input.
TEST(CdTypeVariables, ScriptAndAddressFormsOfTheMediumType)
{
    struct Case {
        const wchar_t* cdType;
        const wchar_t* script;   // CDTYPE and CDTYPE_FORHINPO
        const wchar_t* address;  // CDTYPE_FORXMLURL; null: not set
    };
    const Case cases[] = {
        {L"XR_UCD", L"USCD", L"UCD"},
        {L"UCD", L"USCD", L"UCD"},
        {L"ABC", L"ABC", L"ABC"},
        {L"A_B_JCD1", L"JCD1", L"JCD1"},
        {L"ABC_", L"", nullptr},
        {L"", L"", nullptr},
        {L"XUCD", L"XUCD", L"XUCD"},
    };
    for (const Case& c : cases) {
        VariableList list;
        CdTypeVariables(c.cdType, list);
        const Values values = ToMap(list);
        EXPECT_EQ(c.cdType, values.at(L"CDTYPE_INCDC"));
        EXPECT_EQ(c.script, values.at(L"CDTYPE")) << c.cdType;
        EXPECT_EQ(c.script, values.at(L"CDTYPE_FORHINPO")) << c.cdType;
        if (c.address != nullptr)
            EXPECT_EQ(c.address, values.at(L"CDTYPE_FORXMLURL")) << c.cdType;
        else
            EXPECT_EQ(0u, values.count(L"CDTYPE_FORXMLURL")) << c.cdType;
    }
    // The limit leaves room for a terminating null in 260 characters: 259 pass whole, and 260 give
    // an empty CDTYPE rather than a shortened one.
    VariableList list;
    CdTypeVariables(std::wstring(260, L'A'), list);
    EXPECT_EQ(L"", ToMap(list).at(L"CDTYPE")) << "a text of 260 characters is refused";
    list.clear();
    CdTypeVariables(std::wstring(259, L'A'), list);
    EXPECT_EQ(259u, ToMap(list).at(L"CDTYPE").size());
}

TEST(ProductVariables, NamesAndTitles)
{
    Record named;
    named.Text(&CdConstInfo::longName, L"XY-100 series Setup").Text(&CdConstInfo::shortName, L"XY-100");
    Device(named, L"XY-100 series", L"MFP", 4);
    VariableList list;
    ASSERT_TRUE(ProductVariables(named.info, list));
    Values values = ToMap(list);
    EXPECT_EQ(L"XY-100 series Setup", values[L"WELCOMETITLE"]);
    EXPECT_EQ(L"Brivane XY-100 series Setup", values[L"TASKBARTITLE"]);
    EXPECT_EQ(L"XY-100", values[L"PRODUCTNAME"]);
    // operator[] adds an empty value for a name that is absent, so this check accepts a variable
    // that was never set as well as one set to an empty text.
    EXPECT_EQ(L"", values[L"PRINTERNAME"]);
    EXPECT_EQ(L"", values[L"FAXNAME"]);

    // Without a long and a short name the titles and the product name fall back to general texts,
    // while the driver names are passed on unchanged.
    Record plain;
    Device(plain, L"XY-100", L"MFP", 2)
        .Text(&CdConstInfo::printerDriverName, L"Brivane XY-100 Printer")
        .Text(&CdConstInfo::faxDriverName, L"Brivane XY-100 FAX");
    list.clear();
    ASSERT_TRUE(ProductVariables(plain.info, list));
    values = ToMap(list);
    EXPECT_EQ(L"Brivane Inkjet Software Installer", values[L"WELCOMETITLE"]);
    EXPECT_EQ(L"Brivane Inkjet Software Installer", values[L"TASKBARTITLE"]);
    EXPECT_EQ(L"Brivane Inkjet Printer", values[L"PRODUCTNAME"]);
    EXPECT_EQ(L"Brivane XY-100 Printer", values[L"PRINTERNAME"]);
    EXPECT_EQ(L"Brivane XY-100 FAX", values[L"FAXNAME"]);
}

// The driver id needs " series" with its leading space: "AB series X" gives AB, "XY-100series"
// gives none. PRODUCTFLAG is 0 for SFP, 2 for SFS and 1 otherwise. NAME is the bare id for SFP,
// absent for SFS, and the id plus " Printer" for the rest. LANFLAG is 0 for interface types 1 and
// 4 and 1 for the other values tried.
TEST(ProductVariables, DeviceIdTypeAndInterface)
{
    struct Case {
        const wchar_t* id;
        const wchar_t* type;
        DWORD ifType;
        const wchar_t* driverId;  // 2KDRVID and MFPID; null: not set
        const wchar_t* flag;
        const wchar_t* name;      // null: NAME not set
        const wchar_t* lan;
    };
    const Case cases[] = {
        {L"XY-100 series", L"MFP", 4, L"XY-100", L"1", L"XY-100 series Printer", L"0"},
        {L"XY-100", L"SFP", 1, nullptr, L"0", L"XY-100", L"0"},
        {L"XY-100 series", L"SFS", 2, L"XY-100", L"2", nullptr, L"1"},
        {L"AB series X", L"OTHER", 0, L"AB", L"1", L"AB series X Printer", L"1"},
        {L"XY-100series", L"MFP", 3, nullptr, L"1", L"XY-100series Printer", L"1"},
    };
    for (const Case& c : cases) {
        Record record;
        Device(record, c.id, c.type, c.ifType);
        VariableList list;
        ASSERT_TRUE(ProductVariables(record.info, list)) << c.id;
        const Values values = ToMap(list);
        EXPECT_EQ(c.id, values.at(L"DEVICEID"));
        EXPECT_EQ(c.id, values.at(L"DEVID"));
        if (c.driverId != nullptr) {
            EXPECT_EQ(c.driverId, values.at(L"2KDRVID")) << c.id;
            EXPECT_EQ(c.driverId, values.at(L"MFPID")) << c.id;
        } else {
            // The sum is zero only if both variables are absent.
            EXPECT_EQ(0u, values.count(L"2KDRVID") + values.count(L"MFPID")) << c.id;
        }
        EXPECT_EQ(c.flag, values.at(L"PRODUCTFLAG")) << c.type;
        if (c.name != nullptr)
            EXPECT_EQ(c.name, values.at(L"NAME")) << c.type;
        else
            EXPECT_EQ(0u, values.count(L"NAME")) << c.type;
        EXPECT_EQ(c.lan, values.at(L"LANFLAG")) << c.ifType;
    }
}

// Variables are added in a fixed order, and the function returns false at the first value it
// lacks, leaving the earlier entries in the list. A caller must therefore check the result before
// it uses the list; FailedReloadKeepsRecordAndVariables checks that InitProductInfo publishes none
// of them.
TEST(ProductVariables, IncompleteDeviceDataStopsWhereItLacks)
{
    Record noId;
    noId.Text(&CdConstInfo::deviceType, L"MFP");
    VariableList list;
    EXPECT_FALSE(ProductVariables(noId.info, list));
    EXPECT_EQ(3u, list.size()) << "the titles and the product name come first";
    EXPECT_EQ(0u, ToMap(list).count(L"DEVICEID"));

    Record longId;
    Device(longId, L"ABCDEFGHIJKLMNOPQRSTUVWXYZ123456", L"MFP", 1);  // 32 characters
    list.clear();
    EXPECT_FALSE(ProductVariables(longId.info, list));
    EXPECT_EQ(0u, ToMap(list).count(L"NAME"));

    // With the terminating null, 31 characters fill 32 exactly, so this is the longest id
    // accepted.
    Record longestId;
    Device(longestId, L"ABCDEFGHIJKLMNOPQRSTUVWXYZ12345", L"MFP", 1);  // 31 characters fit
    list.clear();
    EXPECT_TRUE(ProductVariables(longestId.info, list));

    Record noType;
    noType.Text(&CdConstInfo::deviceId, L"XY-100");
    list.clear();
    EXPECT_FALSE(ProductVariables(noType.info, list));
    EXPECT_EQ(0u, ToMap(list).count(L"PRODUCTFLAG"));
}

}  // namespace
