// INITITEM and ERASEITEM over a medium document and a script file: which rows are present, the
// variables of each listed item offline and online, and their removal.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cd_const.h"
#include "com_apartment.h"
#include "com_ptr.h"
#include "install_items.h"
#include "item_host.h"
#include "item_list.h"
#include "machine_table.h"
#include "manage_doc.h"
#include "script_engine.h"
#include "test_support.h"
#include "variables.h"

namespace {

// One language variant of an application on the medium. The text in extra goes into the XML as it
// stands, so it must be well-formed.
struct Variant {
    const char* appId;
    const char* lng;
    std::string extra;  // further elements of the "lng" element
};

std::string Medium(const std::vector<Variant>& variants)
{
    std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<CDConst><cd_format>1</cd_format><cd_type>A_UCD</cd_type>"
        "<cd_lng>EN;JP</cd_lng><Win type=\"cover_os\"><os><mj_ver>6.1</mj_ver><sp_ver>1.0</sp_ver>"
        "<architecture>0</architecture></os></Win><device_info><device_id>XR-100</device_id>"
        "<device_type>SFP</device_type><if_type>1</if_type></device_info><kelvor_info/><app_list>\n";
    // Consecutive variants of one application id are the language variants of one application.
    for (size_t i = 0; i < variants.size(); ++i) {
        const Variant& v = variants[i];
        // The app element is opened when the id differs from the one before and closed when it
        // differs from the one after. Equal ids that are not neighbours therefore give two
        // separate app elements, which the test of two variants relies on.
        if (i == 0 || std::string(variants[i - 1].appId) != v.appId)
            xml += std::string("<app app_id=\"") + v.appId + "\"><cover_lng type=\"multi\">";
        xml += std::string("<lng lng_id=\"") + v.lng + "\"><app_ver>1.0</app_ver>" + v.extra + "</lng>";
        if (i + 1 == variants.size() || std::string(variants[i + 1].appId) != v.appId)
            xml += "</cover_lng></app>\n";
    }
    return xml + "</app_list></CDConst>\n";
}

// The single record accepts every model on 32-bit Windows 6.1 with any service pack, so it fits
// the machine that SetUp describes. The arguments are placed in the XML unescaped.
std::string ManageDocument(const std::string& url, const std::string& size, const std::string& capacity)
{
    return "<manage_inf><record_set num=\"1\"><record id=\"0\"><target_set><target><model_set><model>all</model>"
           "</model_set></target></target_set><cover_os_set><cover_os><arch>0</arch><os_ver>6.1</os_ver>"
           "<lower>0.0</lower></cover_os></cover_os_set><download_set><download id=\"full\"><url priority=\"0\">" +
           url + "</url><size>" + size + "</size><capacity>" + capacity +
           "</capacity></download></download_set></record></record_set></manage_inf>";
}

// Manage documents by item name, served by the test's item host from the test folder.
std::map<std::wstring, std::string> g_documents;
// Requests in the order they were made, each as name=address, so that tests can check both the
// order and the absence of fetches.
std::vector<std::wstring> g_fetched;
std::wstring g_folder;
bool g_connected = true;

// Stands in for the download. The reply is a file in the test folder whose path is handed over in
// the item's XMLURL variable, and a name without a document in g_documents fails like an
// unreachable address.
class DocumentTable : public ItemHost {
public:
    bool FetchManageDocument(CScriptEngine& engine, const wchar_t* appId, const wchar_t* url) override
    {
        // Noted before the lookup, so a request that fails is listed too.
        g_fetched.push_back(std::wstring(appId) + L"=" + url);
        auto it = g_documents.find(appId);
        if (it == g_documents.end())
            return false;
        const std::wstring path = g_folder + L"\\" + appId + L".xml";
        testsupport::WriteBytes(path, it->second.data(), it->second.size());
        engine.Variables().SetString(std::wstring(appId) + L".XMLURL", path);
        return true;
    }
};

// The replacement is a plain function and can't reach the fixture, which is why the connection
// state is a global.
BOOL Connected(DWORD*)
{
    return g_connected ? TRUE : FALSE;
}

// Runs the item list against a made-up machine: 32-bit Windows 7 with service pack 1, device
// XR-100, language EN. The medium comes from a generated document, the item sections from a script
// file, and downloads from DocumentTable.
class ItemListTest : public ::testing::Test {
protected:
    // One test also calls this by hand before each of its cases, so it must set every shared value
    // again and not count on a fresh object.
    void SetUp() override
    {
        ResetInstallItems();
        machine_->internetGetConnectedState = Connected;
        g_documents.clear();
        g_fetched.clear();
        g_folder = dir_.path();
        g_connected = true;
        Set(L"OS", L"Win7");
        Set(L"OS_MAJOR", L"6");
        Set(L"OS_MINOR", L"1");
        Set(L"SP_MAJOR", L"1");
        Set(L"SP_MINOR", L"0");
        Set(L"ARCHITECTURE", L"x86");
        Set(L"DEVICEID", L"XR-100");
        Set(L"ZKSLANG", L"EN");
        // SIZE=999 is there to be overruled by the medium or the manage document. The comment line
        // holds an equals sign so that it could be mistaken for a key, and NotThere is listed
        // without having a section.
        testsupport::WriteUtf16Ini(script_, L"[PrinterDriver]\nSELECT=1\nSIZE=999\nTEXT=%OS% driver\n; a comment=x\n"
                            L"[PhotoPrint]\nSELECT=0\n[ITEMS]\nPrinterDriver=1\nPhotoPrint=1\nNotThere=1\n");
    }
    // The product information, the manage holder and the item table outlive the fixture object, so
    // they are released here. This runs before the members are destroyed, while apartment_ still
    // exists.
    void TearDown() override
    {
        FreeProductInfo(GetProductHolder());
        FreeManageHolder();
        ResetInstallItems();
    }

    void Load(const std::vector<Variant>& variants)
    {
        const std::string xml = Medium(variants);
        const std::wstring path = dir_.file(L"cdc.xml");
        testsupport::WriteBytes(path, xml.data(), xml.size());
        // A failed ASSERT leaves only this helper, not the calling test, which then goes on
        // without a loaded medium.
        ASSERT_TRUE(LoadCdConstFile(path.c_str()));
    }
    void Set(const wchar_t* name, const std::wstring& value) { engine_.Variables().SetString(name, value); }
    // Tells a variable that was never set from one that is set but empty, which a plain read of
    // the text would not show.
    std::wstring Var(const std::wstring& name)
    {
        std::wstring value;
        return engine_.Variables().Lookup(name, value) ? value : L"<undefined>";
    }
    bool Init() { return InitItems(engine_, script_); }

    // The order of the members matters: they are built from top to bottom and destroyed in
    // reverse. The apartment thus outlives the engine, dir_ exists before script_ asks it for a
    // path, and documents_ before host_ refers to it.
    com::Apartment apartment_;
    testsupport::TempDir dir_{L"kvitems"};
    std::wstring script_ = dir_.file(L"main.ini");
    CScriptEngine engine_;
    DocumentTable documents_;
    ItemHostSlot::Scoped host_{documents_};
    MachineSeam::Override machine_;
};

// The memory value is hexadecimal, 0x40 = 64, and differs from the size of 120, so a test can see
// which of the two was used.
const std::string kDriver = "<need_memory>0x40</need_memory><size>120</size><app_manage_url>http://w/pdrv.xml</app_manage_url>";

// SIZE is need_memory from the medium, 64 for the driver, and replaces the 999 of the script.
// PhotoPrint takes 50 from its EN variant, not 70 from JP. DRVX, QLNV and XXXX lead to no list
// entry, and neither does NotThere from the script.
TEST_F(ItemListTest, OfflineTheMediumDecides)
{
    Load({{"PDRV", "EN", kDriver},
          {"PHPR", "EN", "<need_memory>50</need_memory>"},
          {"PHPR", "JP", "<need_memory>70</need_memory>"},
          {"DRVX", "EN", ""},
          {"QLNV", "EN", ""},
          {"XXXX", "EN", ""}});
    Set(L"WORK_DLAPPXML_FOLDER", dir_.file(L"DL_APPXML"));
    CreateDirectoryW(dir_.file(L"DL_APPXML").c_str(), nullptr);
    // The download folder is given a file, so removing it only works if its contents are deleted
    // as well.
    testsupport::WriteBytes(dir_.file(L"DL_APPXML\\old.xml"), "x", 1);
    ASSERT_TRUE(Init());
    EXPECT_EQ(L"\"PrinterDriver\",\"PhotoPrint\"", Var(L"ITEMLIST_APPL"));
    EXPECT_EQ(L"2", Var(L"ITEMLIST_APPL_NUM"));
    EXPECT_EQ(L"0", Var(L"NO_WEBCONECTED"));
    EXPECT_EQ(L"0", Var(L"DL_CANCEL_EVENT"));
    const std::map<std::wstring, std::wstring> expected = {
        {L"PrinterDriver.SELECT", L"1"}, {L"PrinterDriver.SIZE", L"64"},   {L"PrinterDriver.DL_SIZE", L"0"},
        {L"PrinterDriver.APP_URL", L""}, {L"PrinterDriver.TEXT", L"Win7 driver"}, {L"PhotoPrint.SIZE", L"50"},
        {L"PhotoPrint.SELECT", L"0"},    {L"PhotoPrint.DL_SIZE", L"0"},    {L"; a comment", L"<undefined>"}};
    for (const auto& e : expected)
        EXPECT_EQ(e.second, Var(e.first)) << e.first;
    EXPECT_EQ(L"<undefined>", Var(L"PrinterDriver.; a comment"));
    EXPECT_TRUE(g_fetched.empty());
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(dir_.file(L"DL_APPXML").c_str()));
    // The row keeps the medium's size and address even though offline the APP_URL variable is
    // empty and DL_SIZE is 0.
    const InstallItemRow& driver = InstallItems()[0];
    EXPECT_STREQ(L"120", driver.size);
    EXPECT_STREQ(L"http://w/pdrv.xml", driver.url);
}

// An item can be dropped because of its install_os text, the first system in its own Win element,
// or the drivers-only flow. LabelEditor has no restriction and shows in the first three cases that
// the rest of the list survives.
TEST_F(ItemListTest, VariantsThatArePassedOver)
{
    const std::string vistaOnly = "<install_os>WinVista32/Vista64/Win7 32/Win7 64/Win8 32/Win8 64</install_os>";
    const std::string systems6 = "<Win type=\"cover_os\"><os><mj_ver>6.0</mj_ver><sp_ver>0.0</sp_ver>"
                                 "<architecture>0</architecture></os></Win>";
    struct Case {
        const char* label;
        std::map<std::wstring, std::wstring> variables;
        std::vector<Variant> variants;
        std::wstring list;
    } cases[] = {
        {"systems from Vista on, running XP", {{L"OS", L"WinXP"}, {L"OS_MAJOR", L"5"}},
         {{"PHPR", "EN", vistaOnly}, {"LBLE", "EN", ""}}, L"\"LabelEditor\""},
        {"the same on Windows 7", {}, {{"PHPR", "EN", vistaOnly}, {"LBLE", "EN", ""}}, L"\"PhotoPrint\",\"LabelEditor\""},
        {"first system 6 on system 5", {{L"OS_MAJOR", L"5"}}, {{"PHPR", "EN", systems6}, {"LBLE", "EN", ""}},
         L"\"LabelEditor\""},
        {"drivers only", {{L"INSTALLFLOW", L"DrvOnly"}}, {{"PHPR", "EN", ""}, {"SDRV", "EN", ""}, {"PCFX", "EN", ""}},
         L"\"ScannerDriver\",\"PCFax\""},
        {"the chosen language, else EN", {{L"ZKSLANG", L"JP"}}, {{"PHPR", "JP", "<need_memory>7</need_memory>"}},
         L"\"PhotoPrint\""},
    };
    for (const Case& c : cases) {
        // SetUp undoes the variables changed by the case before. It doesn't touch INSTALLFLOW, so
        // that one is cleared separately; otherwise DrvOnly would carry over into the last case.
        SetUp();
        Set(L"INSTALLFLOW", L"");
        for (const auto& v : c.variables)
            Set(v.first.c_str(), v.second);
        Load(c.variants);
        ASSERT_TRUE(Init()) << c.label;
        EXPECT_EQ(c.list, Var(L"ITEMLIST_APPL")) << c.label;
        // The framework calls TearDown once more after the last case, so it has to bear being run
        // twice in a row.
        TearDown();
    }
}

// The medium loads but none of its ids becomes an item. NO_WEBCONECTED is 1 after this failure
// even though the run is offline. Once the product information is freed, the call has no medium to
// read and fails as well.
TEST_F(ItemListTest, NothingToOfferFails)
{
    Load({{"XXXX", "EN", ""}, {"DRVX", "EN", ""}});
    EXPECT_FALSE(Init());
    EXPECT_EQ(L"", Var(L"ITEMLIST_APPL"));
    EXPECT_EQ(L"0", Var(L"ITEMLIST_APPL_NUM"));
    EXPECT_EQ(L"1", Var(L"NO_WEBCONECTED"));
    FreeProductInfo(GetProductHolder());
    EXPECT_FALSE(Init());
}

// XXXX between the two puts them in separate app elements. The second has only need_memory, so
// SIZE becomes 9 while the address and the 120 of the first remain in the row.
TEST_F(ItemListTest, TheLaterOfTwoVariantsWinsWhereItHasTexts)
{
    Load({{"PDRV", "EN", kDriver}, {"XXXX", "EN", ""}, {"PDRV", "EN", "<need_memory>9</need_memory>"}});
    ASSERT_TRUE(Init());
    EXPECT_EQ(L"9", Var(L"PrinterDriver.SIZE"));
    EXPECT_STREQ(L"http://w/pdrv.xml", InstallItems()[0].url);
    EXPECT_STREQ(L"120", InstallItems()[0].size);
}

// SIZE now comes from the capacity of the manage document, 12.9 cut to 12, and not from the
// medium's 64. PhotoPrint's document has no fitting record, so the item leaves the list;
// LabelEditor's record fits but has no full download, so it stays with zeros and an empty address.
TEST_F(ItemListTest, OnlineTheManageDocumentsDecide)
{
    Set(L"ONLINEFLAG", L"1");
    Load({{"EID_", "EN", "<app_manage_url>http://w/list.xml</app_manage_url>"},
          {"PDRV", "EN", kDriver},
          {"PHPR", "EN", "<app_manage_url>http://w/phpr.xml</app_manage_url>"},
          {"LBLE", "EN", "<app_manage_url>http://w/lble.xml</app_manage_url>"}});
    g_documents[L"WsptList"] = ManageDocument("http://w/support.zip", "10", "1");
    g_documents[L"PrinterDriver"] = ManageDocument("http://w/pdrv.zip", "1048577", "12.9");
    g_documents[L"PhotoPrint"] = "<manage_inf><record_set num=\"0\"/></manage_inf>";  // fits nothing
    g_documents[L"LabelEditor"] =
        "<manage_inf><record_set num=\"1\"><record id=\"0\"><target_set><target><model_set><model>all</model>"
        "</model_set></target></target_set><cover_os_set><cover_os><arch>0</arch><os_ver>6.1</os_ver><lower>0.0</lower>"
        "</cover_os></cover_os_set><download_set><download id=\"diff\"/></download_set></record></record_set>"
        "</manage_inf>";
    ASSERT_TRUE(Init());
    EXPECT_EQ(L"\"PrinterDriver\",\"LabelEditor\"", Var(L"ITEMLIST_APPL"));
    EXPECT_EQ(L"http://w/support.zip", Var(L"WsptList.APP_URL"));
    EXPECT_EQ(L"12", Var(L"PrinterDriver.SIZE"));
    EXPECT_EQ(L"4", Var(L"PrinterDriver.DL_SIZE"));
    EXPECT_EQ(L"1048577", Var(L"PrinterDriver.DL_BYTES"));
    EXPECT_EQ(L"10", Var(L"WsptList.DL_BYTES"));
    EXPECT_EQ(L"http://w/pdrv.zip", Var(L"PrinterDriver.APP_URL"));
    EXPECT_EQ(L"0", Var(L"LabelEditor.SIZE"));  // no full download: nothing, not left-over memory
    EXPECT_EQ(L"0", Var(L"LabelEditor.DL_SIZE"));
    EXPECT_EQ(L"", Var(L"LabelEditor.APP_URL"));
    EXPECT_EQ(L"0", Var(L"LabelEditor.DL_BYTES"));
    // The support list is requested first, under the name WsptList, then the items in their order.
    // PhotoPrint appears because its document must be read before it can be ruled out.
    const std::vector<std::wstring> fetched = {L"WsptList=http://w/list.xml", L"PrinterDriver=http://w/pdrv.xml",
                                               L"PhotoPrint=http://w/phpr.xml", L"LabelEditor=http://w/lble.xml"};
    EXPECT_EQ(fetched, g_fetched);
}

// Three runs over the same medium: no connection, a connection but no document for PrinterDriver,
// and capture mode with ONLINEFLAG still 1.
TEST_F(ItemListTest, OnlineWithoutTheWebFails)
{
    Set(L"ONLINEFLAG", L"1");
    Load({{"EID_", "EN", "<app_manage_url>http://w/list.xml</app_manage_url>"}, {"PDRV", "EN", kDriver}});
    g_connected = false;
    EXPECT_FALSE(Init());
    EXPECT_EQ(L"1", Var(L"NO_WEBCONECTED"));
    g_connected = true;
    g_documents[L"WsptList"] = ManageDocument("http://w/support.zip", "10", "1");
    EXPECT_FALSE(Init());  // the item's document cannot be fetched
    EXPECT_EQ(L"1", Var(L"NO_WEBCONECTED"));
    Set(L"CAPTUREMODE", L"1");  // capture mode never goes online
    // The run before has already recorded requests; without clearing them the check for no fetches
    // would fail.
    g_fetched.clear();
    EXPECT_TRUE(Init());
    EXPECT_TRUE(g_fetched.empty());
}

// The names come from the keys of the ITEMS section, and the variables to remove from the keys of
// each item's own section. KEEP is not a key in the script, so it stays.
TEST_F(ItemListTest, EraseItemRemovesTheItemsVariables)
{
    Load({{"PDRV", "EN", kDriver}, {"PHPR", "EN", ""}});
    ASSERT_TRUE(Init());
    Set(L"ITEMLIST", L"something");
    Set(L"PrinterDriver.KEEP", L"kept");
    EraseItems(engine_, script_, L"ITEMS");
    EXPECT_EQ(L"<undefined>", Var(L"PrinterDriver.SELECT"));
    EXPECT_EQ(L"<undefined>", Var(L"PrinterDriver.TEXT"));
    EXPECT_EQ(L"<undefined>", Var(L"PhotoPrint.SELECT"));
    EXPECT_EQ(L"kept", Var(L"PrinterDriver.KEEP"));
    EXPECT_EQ(L"<undefined>", Var(L"PrinterDriver.SIZE"));  // SIZE is one of the keys of its section
    EXPECT_EQ(L"", Var(L"ITEMLIST"));
    Set(L"ITEMLIST", L"again");
    // With a section that does not exist nothing is erased, and ITEMLIST is not emptied either.
    EraseItems(engine_, script_, L"MISSING");
    EXPECT_EQ(L"again", Var(L"ITEMLIST"));
}

}  // namespace
