// The disc-information document: stage codes, the record read from a medium document, the
// language-list and medium-type rules, and the choice of application variants.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cd_const.h"
#include "items_fixture.h"
#include "xml_dom.h"

using itemstest::FixturePath;
using itemstest::Text;

namespace {

// Tests the disc-information reader from whole documents down to its single rules. CdConstTest
// writes or picks an XML file, loads it through LoadCdConstFile and checks the global product
// holder, which TearDown frees so that each test starts without one. The later suites need no XML:
// AppListBuilder and AppBuilder lay out records in memory, and the checks find the chosen variants
// again by position. Where a rule has many cases, a table holds them and the failure message names
// the case.
std::vector<std::wstring> ListTexts(const CountedStringList& list)
{
    std::vector<std::wstring> texts;
    for (const CountedStringNode* node = list.first; node != nullptr; node = node->next)
        texts.push_back(Text(node->text));
    return texts;
}

class CdConstTest : public itemstest::ComTest {
protected:
    // Without this the holder of one test would be seen by the next: NoDocumentReportsNoDocument
    // counts on there being none. ReloadReplacesTheHolder frees the holder itself, so null is
    // passed here then.
    void TearDown() override { FreeProductInfo(GetProductHolder()); }
    // Gives the record inside the global holder, so the reference holds until the next load or
    // free. EXPECT is used because ASSERT needs a function returning void; after a failed load the
    // empty record lets the checks fail instead of reading through null.
    const CdConstInfo& LoadMedium()
    {
        EXPECT_TRUE(LoadCdConstFile(FixturePath(L"medium.xml").c_str()));
        static const CdConstInfo empty = {};
        ProductHolder* holder = GetProductHolder();
        return holder != nullptr && holder->info != nullptr ? *holder->info : empty;
    }
};

// ---- stage codes ----

const char kSmallMedium[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<CDConst>\n"
    "<cd_format>1</cd_format><cd_type>A_UCD</cd_type><cd_lng>EN;JP</cd_lng>\n"
    "<Win type=\"cover_os\"><os><mj_ver>6.1</mj_ver><sp_ver>1.0</sp_ver><architecture>0</architecture></os></Win>\n"
    "<device_info><device_id>D</device_id><device_type>SFP</device_type><if_type>1</if_type></device_info>\n"
    "<kelvor_info/>\n"
    "<app_list><app app_id=\"A\"><cover_lng><lng lng_id=\"EN\"><app_ver>1</app_ver></lng></cover_lng></app></app_list>\n"
    "</CDConst>\n";

// Replaces each occurrence, so "os>" changes the opening and the closing tag together. The search
// resumes behind the inserted text, because a wrapped replacement contains the text it replaces
// and would be found again without end. An empty from leaves the text unchanged, which the
// "complete" case uses.
std::string Replaced(std::string text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); !from.empty() && at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Each case damages one spot of kSmallMedium and expects the code of the stage that reads it.
// LoadCdConstFile gives only true or false, so the code is taken from a second parse of the
// document that the failed load leaves in the holder.
TEST_F(CdConstTest, EachMissingStageHasItsCode)
{
    struct Case {
        const char* what;
        const char* from;
        const char* to;
        DWORD expected;
    } cases[] = {
        {"complete", "", "", 0},
        {"root name", "CDConst>", "CdConst>", kCdConstBadRoot},
        {"no cd_format", "<cd_format>1</cd_format>", "", kCdConstNoFormat},
        {"empty cd_format", "<cd_format>1</cd_format>", "<cd_format/>", kCdConstNoFormat},
        {"no cd_type", "<cd_type>A_UCD</cd_type>", "", kCdConstNoType},
        {"no cd_lng", "<cd_lng>EN;JP</cd_lng>", "", kCdConstNoLanguages},
        {"one-character cd_lng", "EN;JP", "E", kCdConstNoLanguages},
        {"no cover_os list", "type=\"cover_os\"", "type=\"other\"", kCdConstNoSystems},
        {"cover_os list deeper than a child", "<Win type", "<x><Win type", kCdConstNoSystems},
        {"no os entry", "os>", "system>", kCdConstNoSystems},
        {"empty sp_ver", "<sp_ver>1.0</sp_ver>", "<sp_ver/>", kCdConstNoSystems},
        {"no architecture", "<architecture>0</architecture>", "", kCdConstNoSystems},
        {"no device_info", "device_info>", "device>", kCdConstNoDevice},
        {"no device_id", "<device_id>D</device_id>", "", kCdConstNoDevice},
        {"no device_type", "<device_type>SFP</device_type>", "", kCdConstNoDevice},
        {"no if_type", "<if_type>1</if_type>", "", kCdConstNoDevice},
        {"no kelvor_info", "<kelvor_info/>", "", kCdConstNoDevice},
        {"no app_list", "app_list>", "apps>", kCdConstNoApps},
        {"no app", "<app app_id=\"A\"><cover_lng><lng lng_id=\"EN\"><app_ver>1</app_ver></lng></cover_lng></app>", "",
         kCdConstNoApps},
        {"app_list deeper than a child", "<app_list>", "<x><app_list>", kCdConstNoApps},
    };
    for (const Case& c : cases) {
        std::string xml = Replaced(kSmallMedium, c.from, c.to);
        // These two cases put a list one level too deep. The closing tag must be wrapped as well,
        // or the document would not be well-formed and the nesting would go untested.
        if (std::string(c.to) == "<x><Win type")
            xml = Replaced(xml, "</Win>", "</Win></x>");
        if (std::string(c.to) == "<x><app_list>")
            xml = Replaced(xml, "</app_list>", "</app_list></x>");
        testsupport::TempDir dir(L"cdstage");
        const std::wstring path = itemstest::WriteDocument(dir, L"cd.xml", xml);
        EXPECT_EQ(c.expected == 0, LoadCdConstFile(path.c_str())) << c.what;
        ProductHolder* holder = GetProductHolder();
        ASSERT_NE(nullptr, holder) << c.what;
        ASSERT_NE(nullptr, holder->document) << c.what;
        EXPECT_EQ(c.expected, ParseCdConst()) << c.what;
    }
}

// Taking out device_type stops the reading in the device stage: what came before it, up to the
// device id, stays in the record, while deviceType is null and no application has been read.
TEST_F(CdConstTest, FailedStageKeepsWhatWasReadBefore)
{
    testsupport::TempDir dir(L"cdpartial");
    const std::wstring path =
        itemstest::WriteDocument(dir, L"cd.xml", Replaced(kSmallMedium, "<device_type>SFP</device_type>", ""));
    EXPECT_FALSE(LoadCdConstFile(path.c_str()));
    const CdConstInfo* info = GetProductHolder()->info;
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(L"1", Text(info->cdFormat));
    EXPECT_EQ(L"UCD", Text(info->cdType));
    EXPECT_EQ((std::vector<std::wstring>{L"EN", L"JP"}), ListTexts(info->languages));
    EXPECT_EQ(1u, info->systemCount);
    EXPECT_EQ(L"D", Text(info->deviceId));
    EXPECT_EQ(nullptr, info->deviceType);
    EXPECT_EQ(0u, info->appCount);
}

// Three states count as no document: no holder, a holder with a null document, and a file that
// cannot be parsed. After the last one the holder exists but its document is null, so callers must
// test both.
TEST_F(CdConstTest, NoDocumentReportsNoDocument)
{
    EXPECT_EQ(kCdConstNoDocument, ParseCdConst());
    ProductHolder empty = {};
    EXPECT_EQ(kCdConstNoDocument, ParseCdConst(empty));
    AppPartition partition;
    EXPECT_EQ(kCdConstNoDocument, PartitionAppList(L"EN", partition));

    EXPECT_FALSE(LoadCdConstFile(FixturePath(L"malformed.xml").c_str()));
    ASSERT_NE(nullptr, GetProductHolder());
    EXPECT_EQ(nullptr, GetProductHolder()->document);
    EXPECT_EQ(kCdConstNoDocument, ParseCdConst());
    EXPECT_FALSE(LoadCdConstFile(nullptr));
}

// ---- the medium document ----

TEST_F(CdConstTest, MediumDocumentFillsMediumAndDevice)
{
    const CdConstInfo& info = LoadMedium();
    EXPECT_EQ(L"2.1", Text(info.cdFormat));
    EXPECT_EQ(L"DOC-7", Text(info.cdDocId));
    EXPECT_EQ(L"1.40", Text(info.cdVer));
    EXPECT_EQ(L"UCD", Text(info.cdType));
    EXPECT_EQ((std::vector<std::wstring>{L"EN", L"JP"}), ListTexts(info.languages));
    EXPECT_EQ(L"XY-100 series", Text(info.deviceId));
    EXPECT_EQ(L"MFP", Text(info.deviceType));
    EXPECT_EQ(4u, info.ifType);
    EXPECT_EQ(L"Brivane XY-100 series Printer", Text(info.printerDriverName));
    EXPECT_EQ(nullptr, info.scannerDriverName);
    EXPECT_EQ(L"Brivane XY-100 series FAX", Text(info.faxDriverName));
    EXPECT_EQ(L"XY-100 series Setup", Text(info.longName));
    EXPECT_EQ(L"XY-100", Text(info.shortName));
}

TEST_F(CdConstTest, MediumDocumentSupportedSystems)
{
    const CdConstInfo& info = LoadMedium();
    // The count covers the empty slot too, so code walking systems must test each pointer before
    // use. ASSERT guards the fixed indexes below.
    ASSERT_EQ(3u, info.systemCount);
    ASSERT_NE(nullptr, info.systems[0]);
    EXPECT_EQ(6u, info.systems[0]->major);
    EXPECT_EQ(1u, info.systems[0]->minor);
    EXPECT_EQ(1, info.systems[0]->spMajor);
    EXPECT_EQ(0, info.systems[0]->spMinor);
    EXPECT_EQ(0u, info.systems[0]->architecture);
    EXPECT_EQ(nullptr, info.systems[1]) << "a version without a dot leaves its slot empty";
    ASSERT_NE(nullptr, info.systems[2]);
    EXPECT_EQ(10u, info.systems[2]->major);
    EXPECT_EQ(0u, info.systems[2]->minor);
    EXPECT_EQ(0, info.systems[2]->spMajor) << "an unsplittable service pack counts as 0.0";
    EXPECT_EQ(0, info.systems[2]->spMinor);
    EXPECT_EQ(1u, info.systems[2]->architecture);
}

TEST_F(CdConstTest, MediumDocumentApplications)
{
    const CdConstInfo& info = LoadMedium();
    ASSERT_EQ(7u, info.appCount);
    struct Expected {
        const wchar_t* appId;
        DWORD single;
        DWORD variants;
    } expected[] = {
        {L"DRVX", 1, 1}, {L"MPDRV", 0, 2}, {nullptr, 0, 0}, {L"SCAN", 0, 3},
        {L"QLNV", 0, 1}, {L"<none>", 0, 0}, {L"EID_", 1, 1},
    };
    for (DWORD index = 0; index < info.appCount; ++index) {
        const AppInfo* app = info.apps[index];
        if (expected[index].appId == nullptr) {
            EXPECT_EQ(nullptr, app) << "an app without cover_lng leaves an empty slot";
            continue;
        }
        ASSERT_NE(nullptr, app) << index;
        EXPECT_EQ(expected[index].appId, Text(app->appId)) << index;
        EXPECT_EQ(expected[index].single, app->single) << index;
        EXPECT_EQ(expected[index].variants, app->variantCount) << index;
    }
}

TEST_F(CdConstTest, MediumDocumentVariantWithEveryField)
{
    const CdConstInfo& info = LoadMedium();
    ASSERT_GE(info.appCount, 2u);
    ASSERT_EQ(2u, info.apps[1]->variantCount);
    const AppLangInfo& jp = *info.apps[1]->variants[0];
    EXPECT_EQ(L"MPDRV", Text(jp.appId));
    EXPECT_EQ(L"JP", Text(jp.lngId));
    EXPECT_EQ(1u, jp.custom);
    EXPECT_EQ(L"1.10", Text(jp.appVer));
    EXPECT_EQ(5u, jp.verLevel);
    EXPECT_EQ(0u, jp.cdWebType);
    EXPECT_EQ(L"64MB", Text(jp.needMemory));
    EXPECT_EQ(L"http://example.invalid/jp.xml", Text(jp.appManageUrl));
    EXPECT_EQ(L"12345", Text(jp.size));
    EXPECT_EQ(L"MP_JP", Text(jp.folderName));
    EXPECT_EQ(0x20u, jp.priority);
    EXPECT_EQ(L"7;8;10", Text(jp.installOs));
    EXPECT_EQ(L"ja", Text(jp.installLang));
    EXPECT_EQ(L"http://example.invalid/jp.txt", Text(jp.infoFileUrl));
    EXPECT_EQ(1u, jp.essential);
    EXPECT_EQ(L"MP\\JP\\setup.ini", Text(jp.setupInfoPath));
    EXPECT_EQ(800u, jp.dispMinWidth);
    EXPECT_EQ(600u, jp.dispMinHeight);
    ASSERT_EQ(1u, jp.systemCount);
    ASSERT_NE(nullptr, jp.systems[0]);
    EXPECT_EQ(6u, jp.systems[0]->major);
    EXPECT_EQ(2u, jp.systems[0]->minor);
    EXPECT_EQ(1u, jp.systems[0]->architecture);
}

TEST_F(CdConstTest, MediumDocumentVariantDefaults)
{
    const CdConstInfo& info = LoadMedium();
    ASSERT_GE(info.appCount, 4u);
    const AppLangInfo& en = *info.apps[1]->variants[1];
    EXPECT_EQ(L"EN", Text(en.lngId));
    EXPECT_EQ(0u, en.custom) << "only the exact install-level text marks a custom install";
    EXPECT_EQ(7u, en.priority);
    EXPECT_EQ(0u, en.essential);
    EXPECT_EQ(3u, en.verLevel);
    EXPECT_EQ(2u, en.cdWebType);
    EXPECT_EQ(0u, en.dispMinWidth);
    // The expected defaults are 0 for a number and null for a text. A variant without systems has
    // a null array next to a count of 0, so the count must be tested before systems is used.
    EXPECT_EQ(nullptr, en.needMemory);
    EXPECT_EQ(0u, en.systemCount);
    EXPECT_EQ(nullptr, en.systems);

    // The first SCAN variant keeps its slot although it has no lng_id: its app id is there, the
    // later fields are not. SelectAppLanguage passes such variants over.
    const AppLangInfo& noLanguage = *info.apps[3]->variants[0];
    EXPECT_EQ(L"SCAN", Text(noLanguage.appId));
    EXPECT_EQ(nullptr, noLanguage.lngId);
    EXPECT_EQ(nullptr, noLanguage.appVer) << "reading stops at the missing lng_id";
}

TEST_F(CdConstTest, ReloadReplacesTheHolder)
{
    LoadMedium();
    testsupport::TempDir dir(L"cdreload");
    ASSERT_TRUE(LoadCdConstFile(itemstest::WriteDocument(dir, L"cd.xml", kSmallMedium).c_str()));
    // The record is fetched again because the second load replaced the holder, and the reference
    // from LoadMedium is gone with it. The small document has 1 application and type "SFP" where
    // medium.xml had 7 and "MFP", so leftovers of the first would show.
    const CdConstInfo* info = GetProductHolder()->info;
    ASSERT_NE(nullptr, info);
    EXPECT_EQ(L"1", Text(info->cdFormat));
    EXPECT_EQ(1u, info->appCount);
    EXPECT_EQ(L"SFP", Text(info->deviceType));
    FreeProductInfo(GetProductHolder());
    EXPECT_EQ(nullptr, GetProductHolder());
}

// ---- partition of the application list ----

struct PartitionCase {
    const wchar_t* language;
    const wchar_t* launcher;  // app_ver of the chosen variant, or "<none>"
    const wchar_t* survey;
    const wchar_t* webList;
    std::vector<std::wstring> others;
};

// DRVX, QLNV and EID_ fill the three single places; MPDRV and SCAN go to others. With "DE", MPDRV
// has no such variant and falls back to the English 1.11, while SCAN gives 2.2. "jp" gives the
// same as "FR" because case counts. A null language is no error: the result is 0 and the partition
// stays empty.
TEST_F(CdConstTest, PartitionTakesEachAppInTheWantedLanguage)
{
    LoadMedium();
    const PartitionCase cases[] = {
        {L"JP", L"4.0", L"3.0", L"1.0", {L"1.10", L"2.1"}},
        {L"DE", L"4.0", L"3.0", L"1.0", {L"1.11", L"2.2"}},
        {L"FR", L"4.0", L"3.0", L"1.0", {L"1.11", L"2.1"}},
        {L"jp", L"4.0", L"3.0", L"1.0", {L"1.11", L"2.1"}},
        {nullptr, L"<none>", L"<none>", L"<none>", {}},
    };
    for (const PartitionCase& c : cases) {
        const std::wstring what = c.language != nullptr ? c.language : L"(none)";
        AppPartition partition;
        ASSERT_EQ(0u, PartitionAppList(c.language, partition));
        EXPECT_EQ(c.launcher, Text(partition.launcher ? partition.launcher->appVer : nullptr)) << what;
        EXPECT_EQ(c.survey, Text(partition.survey ? partition.survey->appVer : nullptr)) << what;
        EXPECT_EQ(c.webList, Text(partition.webList ? partition.webList->appVer : nullptr)) << what;
        std::vector<std::wstring> others;
        for (const AppLangInfo* variant : partition.others)
            others.push_back(Text(variant->appVer));
        EXPECT_EQ(c.others, others) << what;
    }
}

// ---- the rules, on their own ----

// An application list built in memory: one app per entry, each with one English variant
// carrying the given app_id (null: a variant without one; "-": an empty slot).
class AppListBuilder {
public:
    // The vectors get their full size first, because the records hold pointers into them and
    // growing could move the elements. appPointers_ does grow in the loop, so its address is taken
    // afterwards. The builder must outlive each partition made from its list.
    explicit AppListBuilder(const std::vector<const wchar_t*>& appIds)
    {
        variants_.resize(appIds.size());
        variantPointers_.resize(appIds.size());
        apps_.resize(appIds.size());
        for (size_t index = 0; index < appIds.size(); ++index) {
            if (appIds[index] != nullptr && std::wstring(appIds[index]) == L"-") {
                appPointers_.push_back(nullptr);
                continue;
            }
            AppLangInfo& variant = variants_[index];
            variant.appId = CreateCountedString(appIds[index]);
            variant.lngId = CreateCountedString(L"EN");
            // The index is stored in priority so that PositionOf can tell which entry a chosen
            // variant came from.
            variant.priority = static_cast<DWORD>(index);
            variantPointers_[index] = &variant;
            apps_[index].variants = &variantPointers_[index];
            apps_[index].variantCount = 1;
            appPointers_.push_back(&apps_[index]);
        }
        info_.apps = appPointers_.data();
        info_.appCount = static_cast<DWORD>(appPointers_.size());
    }
    ~AppListBuilder()
    {
        for (AppLangInfo& variant : variants_) {
            FreeCountedString(variant.appId);
            FreeCountedString(variant.lngId);
        }
    }
    const CdConstInfo* info() const { return &info_; }

private:
    std::vector<AppLangInfo> variants_;
    std::vector<AppLangInfo*> variantPointers_;
    std::vector<AppInfo> apps_;
    std::vector<AppInfo*> appPointers_;
    CdConstInfo info_ = {};
};

int PositionOf(const AppLangInfo* variant)
{
    return variant != nullptr ? static_cast<int>(variant->priority) : -1;
}

// The language plays no part here, as each app has one English variant and EN is asked for. In
// "the last of an id wins", DRVX stands at 0 and 2: launcher is 2, and the variant at 0 is dropped
// rather than moved to others. Near misses such as "drvx", or "QLNV " with its blank, end up in
// others and cause no error.
TEST(PartitionAppList, SortsVariantsByAppId)
{
    struct Case {
        const char* what;
        std::vector<const wchar_t*> appIds;
        int launcher, survey, webList;  // positions in the list, -1 for none
        std::vector<int> others;
    } cases[] = {
        {"one of each", {L"DRVX", L"QLNV", L"EID_", L"MP"}, 0, 1, 2, {3}},
        {"the last of an id wins", {L"DRVX", L"QLNV", L"DRVX", L"QLNV"}, 2, 3, -1, {}},
        {"without app_id counts as other", {nullptr, L"EID_", L"SC"}, -1, -1, 1, {0, 2}},
        {"empty slots passed over", {L"-", L"MP", L"-", L"DRVX"}, 3, -1, -1, {1}},
        {"ids compare exactly", {L"drvx", L"EID", L"QLNV "}, -1, -1, -1, {0, 1, 2}},
    };
    for (const Case& c : cases) {
        AppListBuilder builder(c.appIds);
        AppPartition partition;
        partition.others.push_back(nullptr);  // whatever was there before is replaced
        ASSERT_EQ(0u, PartitionAppList(builder.info(), L"EN", partition)) << c.what;
        EXPECT_EQ(c.launcher, PositionOf(partition.launcher)) << c.what;
        EXPECT_EQ(c.survey, PositionOf(partition.survey)) << c.what;
        EXPECT_EQ(c.webList, PositionOf(partition.webList)) << c.what;
        std::vector<int> others;
        for (const AppLangInfo* variant : partition.others)
            others.push_back(PositionOf(variant));
        EXPECT_EQ(c.others, others) << c.what;
    }
}

// Application variants built in memory, one per language (null: a variant without lng_id).
class AppBuilder {
public:
    // Two loops are needed: storage_ may move its elements while it grows, so pointers into it are
    // taken once it is complete.
    explicit AppBuilder(const std::vector<const wchar_t*>& languages)
    {
        for (const wchar_t* language : languages) {
            AppLangInfo variant = {};
            variant.lngId = CreateCountedString(language);
            storage_.push_back(variant);
        }
        for (AppLangInfo& variant : storage_)
            pointers_.push_back(&variant);
        app_.variants = pointers_.data();
        app_.variantCount = static_cast<DWORD>(pointers_.size());
    }
    ~AppBuilder()
    {
        for (AppLangInfo& variant : storage_)
            FreeCountedString(variant.lngId);
    }
    const AppInfo* app() const { return &app_; }
    // Finds a variant by address, not by its language, since two variants may both be "EN". Null
    // gives -1, which the cases use for no choice.
    int IndexOf(const AppLangInfo* variant) const
    {
        for (size_t index = 0; index < pointers_.size(); ++index)
            if (pointers_[index] == variant)
                return static_cast<int>(index);
        return -1;
    }

private:
    std::vector<AppLangInfo> storage_;
    std::vector<AppLangInfo*> pointers_;
    AppInfo app_ = {};
};

// An exact match comes first, else the last "EN", else the first variant that has an lng_id. So
// EN, JP, EN asked for "FR" gives 2, while JP, DE gives 0. Asking JP, EN for "jp" gives 1, the
// English fallback, since the comparison minds case.
TEST(SelectAppLanguage, ExactThenLastEnglishThenFirstNamed)
{
    struct Case {
        const char* what;
        std::vector<const wchar_t*> variants;
        const wchar_t* wanted;
        int chosen;  // index, -1 for none
    } cases[] = {
        {"exact", {L"JP", L"EN"}, L"JP", 0},
        {"falls back to EN", {L"JP", L"EN"}, L"FR", 1},
        {"the last EN", {L"EN", L"JP", L"EN"}, L"FR", 2},
        {"no EN: the first", {L"JP", L"DE"}, L"FR", 0},
        {"case matters", {L"JP", L"EN"}, L"jp", 1},
        {"exact wins over earlier EN", {L"EN", L"DE"}, L"DE", 1},
        {"without lng_id never chosen", {nullptr, L"DE"}, L"FR", 1},
        {"only variants without lng_id", {nullptr, nullptr}, L"EN", -1},
        {"no variants", {}, L"EN", -1},
    };
    for (const Case& c : cases) {
        AppBuilder builder(c.variants);
        EXPECT_EQ(c.chosen, builder.IndexOf(SelectAppLanguage(builder.app(), c.wanted))) << c.what;
    }
    EXPECT_EQ(nullptr, SelectAppLanguage(nullptr, L"EN"));
}

// A semicolon ends a piece only when the piece already has a character; otherwise it becomes the
// piece's first character. In "EN;;JP" the first semicolon ends "EN" and the second opens ";JP";
// ";;" gives the one piece ";". A semicolon at the very end adds no empty piece. A null text or
// one of a single character is refused with kCdConstNoLanguages, and the list stays empty.
TEST(SplitLangList, SplitsAtSemicolonsThatEndAPiece)
{
    struct Case {
        const wchar_t* text;
        DWORD expected;
        std::vector<std::wstring> pieces;
    } cases[] = {
        {L"EN;JP;", 0, {L"EN", L"JP"}},
        {L"EN;;JP", 0, {L"EN", L";JP"}},
        {L"EN;JP", 0, {L"EN", L"JP"}},
        {L"EN", 0, {L"EN"}},
        {L";EN", 0, {L";EN"}},
        {L"JP;", 0, {L"JP"}},
        {L";;", 0, {L";"}},
        {L"E", kCdConstNoLanguages, {}},
        {nullptr, kCdConstNoLanguages, {}},
    };
    for (const Case& c : cases) {
        CountedString* text = CreateCountedString(c.text);
        CountedStringList list = {};
        const std::wstring what = c.text != nullptr ? c.text : L"(null)";
        EXPECT_EQ(c.expected, SplitLangList(text, &list)) << what;
        EXPECT_EQ(c.pieces, ListTexts(list)) << what;
        EXPECT_EQ(c.pieces.size(), list.count) << what;
        FreeCountedStringList(&list);
        FreeCountedString(text);
    }
}

// The bracket is cut off before the prefix: "AB_CD(1)_EF" becomes "AB_CD" and then "CD", and
// "UCD(A_B)" gives "UCD", where looking for the last '_' first would give "B)". When nothing is
// left, as for "AB_", the result is null.
TEST(NormaliseCdType, DropsPrefixAndBracketedSuffix)
{
    struct Case {
        const wchar_t* text;
        const wchar_t* normalised;
    } cases[] = {
        {L"AB_UCD(2)", L"UCD"}, {L"UCD", L"UCD"},           {L"X_Y_Z", L"Z"},
        {L"UCD(A_B)", L"UCD"},  {L"AB_CD(1)_EF", L"CD"},   {L"AB_", L"<none>"},
    };
    for (const Case& c : cases) {
        CountedString* text = CreateCountedString(c.text);
        CountedString* normalised = NormaliseCdType(text);
        EXPECT_EQ(c.normalised, Text(normalised)) << c.text;
        FreeCountedString(normalised);
        FreeCountedString(text);
    }
}

}  // namespace
