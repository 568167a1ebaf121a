// The manage document: which record fits this computer and device, and what the read hands back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com_apartment.h"
#include "com_ptr.h"
#include "manage_doc.h"
#include "test_support.h"
#include "variables.h"

namespace {

// One cover_os entry. An arch of 0 matches a 32-bit system and 1 a 64-bit one. The lower value is
// the smallest service pack accepted when the version is the same; for a newer system it plays no
// part.
struct Os {
    const char* arch;
    const char* version;
    const char* lower;
};

// The record's id is not stored here: ManageXml numbers the records by their position. With
// targetSet false the models are ignored and the whole target_set element is left out.
struct Record {
    std::vector<const char*> models;
    std::vector<Os> systems;
    std::string download;  // the download_set's content
    bool targetSet = true;
};

std::string FullDownload(const std::string& url, const std::string& size = "1000", const std::string& capacity = "5")
{
    return "<download id=\"full\"><url priority=\"0\">" + url + "</url><size>" + size + "</size><capacity>" +
           capacity + "</capacity></download>";
}

// A negative num writes the true number of records. Any other value is written as given, so a test
// can announce fewer or more records than the document holds.
std::string ManageXml(const std::vector<Record>& records, int num = -1)
{
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<manage_inf>\n<record_set num=\"" +
                      std::to_string(num < 0 ? static_cast<int>(records.size()) : num) + "\">\n";
    for (size_t id = 0; id < records.size(); ++id) {
        const Record& r = records[id];
        xml += "<record id=\"" + std::to_string(id) + "\">";
        if (r.targetSet) {
            xml += "<target_set><target><model_set>";
            for (const char* model : r.models)
                xml += std::string("<model>") + model + "</model>";
            xml += "</model_set></target></target_set>";
        }
        xml += "<cover_os_set>";
        for (const Os& os : r.systems)
            xml += std::string("<cover_os><arch>") + os.arch + "</arch><os_ver>" + os.version + "</os_ver><lower>" +
                   os.lower + "</lower></cover_os>";
        xml += "</cover_os_set><download_set>" + r.download + "</download_set></record>\n";
    }
    return xml + "</record_set>\n</manage_inf>\n";
}

// The filter starts zeroed and the texts are copied without a length check, so they must fit the
// arrays of SystemFilter. The defaults describe a 32-bit XR-100.
SystemFilter Filter(const wchar_t* os, const wchar_t* sp, const wchar_t* arch = L"0", const wchar_t* model = L"XR-100")
{
    SystemFilter filter{};
    wcscpy(filter.osVersion, os);
    wcscpy(filter.spVersion, sp);
    wcscpy(filter.architecture, arch);
    wcscpy(filter.model, model);
    return filter;
}

// Feeds generated documents to the reader and checks the return code together with the result. The
// holder filled by LoadManageInfFile is global, so it is freed after each test.
class ManageDocTest : public ::testing::Test {
protected:
    void TearDown() override { FreeManageHolder(); }

    std::wstring Write(const std::string& xml)
    {
        // The counter gives each document its own file, so a later one never overwrites a file
        // that was loaded before.
        const std::wstring path = dir_.file(L"manage" + std::to_wstring(++count_) + L".xml");
        EXPECT_TRUE(testsupport::WriteBytes(path, xml.data(), xml.size()));
        return path;
    }
    // Reads the document with the filter into a result preset to recognisable values.
    DWORD Read(const std::string& xml, const SystemFilter& filter, ManageResult& result)
    {
        // These values tell a field that was not written from one that was set to 0. A full
        // download without a size gives 0, while a record without a full download leaves the -7.
        wcscpy(result.url, L"untouched");
        result.size = -7;
        result.capacity = -7;
        CXmlDom document;
        EXPECT_EQ(0u, document.Load(Write(xml).c_str()));
        return ParseManageInf(document, filter, result);
    }

    com::Apartment apartment_;
    testsupport::TempDir dir_{L"kvmanage"};
    int count_ = 0;
};

// The search makes two passes over the records. The exact pass wants the same system version and a
// service pack no lower than the record's; the relaxed pass wants a record for an older version
// and ignores its service pack. Device and architecture must match in both.
TEST_F(ManageDocTest, TheRecordThatFits)
{
    const Record exact61{{"XR-100"}, {{"0", "6.1", "1.0"}}, FullDownload("http://h/exact61.zip")};
    const Record older60{{"XR-100"}, {{"0", "6.0", "2.0"}}, FullDownload("http://h/older60.zip")};
    const Record all{{"all"}, {{"0", "6.1", "0.0"}}, FullDownload("http://h/all.zip")};
    const Record other{{"XR-200"}, {{"0", "6.1", "0.0"}}, FullDownload("http://h/other.zip")};
    const Record x64{{"XR-100"}, {{"1", "6.1", "0.0"}}, FullDownload("http://h/x64.zip")};
    const Record noTarget{{}, {{"0", "6.1", "0.0"}}, FullDownload("http://h/none.zip"), false};
    struct Case {
        const char* label;
        std::vector<Record> records;
        SystemFilter filter;
        DWORD code;
        const wchar_t* url;
    } cases[] = {
        {"exact pass runs over all records first", {older60, exact61}, Filter(L"6.1", L"1.0"), 0, L"http://h/exact61.zip"},
        {"relaxed pass takes an older system", {older60, other}, Filter(L"6.1", L"1.0"), 0, L"http://h/older60.zip"},
        {"all fits every device", {other, all}, Filter(L"6.1", L"0.0"), 0, L"http://h/all.zip"},
        {"another device never fits", {other}, Filter(L"6.1", L"0.0"), kManageNotFitting, L"untouched"},
        {"exact 6.1 with service pack 1.0", {exact61}, Filter(L"6.1", L"1.0"), 0, L"http://h/exact61.zip"},
        {"a later service pack still fits", {exact61}, Filter(L"6.1", L"2.0"), 0, L"http://h/exact61.zip"},
        {"6.2 fits only the relaxed pass", {exact61}, Filter(L"6.2", L"0.0"), 0, L"http://h/exact61.zip"},
        {"an older service pack fits neither", {exact61}, Filter(L"6.1", L"0.0"), kManageNotFitting, L"untouched"},
        {"an older system fits neither", {exact61}, Filter(L"6.0", L"9.0"), kManageNotFitting, L"untouched"},
        {"the architecture must be the same", {x64}, Filter(L"6.1", L"0.0", L"0"), kManageNotFitting, L"untouched"},
        {"64-bit record for a 64-bit system", {x64}, Filter(L"6.1", L"0.0", L"1"), 0, L"http://h/x64.zip"},
        {"a record without target_set stops the search", {noTarget, all}, Filter(L"6.1", L"0.0"), kManageNotFitting,
         L"untouched"},
        {"a model compares with case", {other}, Filter(L"6.1", L"0.0", L"0", L"xr-200"), kManageNotFitting, L"untouched"},
    };
    for (const Case& c : cases) {
        ManageResult result;
        EXPECT_EQ(c.code, Read(ManageXml(c.records), c.filter, result)) << c.label;
        EXPECT_STREQ(c.url, result.url) << c.label;
    }
}

// Fixes what is written to the result in each case. A return of 0 means only that a record fitted:
// the address can still be untouched when there is no usable url or no full download.
TEST_F(ManageDocTest, TheDownloadsAddressSizeAndCapacity)
{
    const std::string longUrl = "http://h/" + std::string(255 - 9, 'u');
    struct Case {
        const char* label;
        std::string download;
        DWORD code;
        std::wstring url;
        LONGLONG size;
        LONG capacity;
    } cases[] = {
        {"lowest priority wins",
         "<download id=\"full\"><url priority=\"2\">http://h/2</url><url priority=\"0\">http://h/0</url>"
         "<url priority=\"1\">http://h/1</url><size>10</size><capacity>3</capacity></download>",
         0, L"http://h/0", 10, 3},
        {"the first of two equal priorities",
         "<download id=\"full\"><url priority=\"1\">http://h/a</url><url priority=\"1\">http://h/b</url></download>", 0,
         L"http://h/a", 0, 0},
        {"a url without priority ends the collection",
         "<download id=\"full\"><url>http://h/none</url><url priority=\"0\">http://h/0</url><size>4</size></download>", 0,
         L"untouched", 4, 0},
        {"a size beyond 32 bits reads as the largest", FullDownload("http://h/s", "3000000000", "1"), 0, L"http://h/s",
         2147483647, 1},
        {"a capacity with a fraction is cut", FullDownload("http://h/c", "1", "12.9"), 0, L"http://h/c", 1, 12},
        {"no full download leaves the results", "<download id=\"diff\"><url priority=\"0\">http://h/d</url></download>",
         0, L"untouched", -7, -7},
        {"an address of 255 characters fits", FullDownload(longUrl, "9", "9"), 0,
         std::wstring(longUrl.begin(), longUrl.end()), 9, 9},
        {"a longer address fails the read", FullDownload(longUrl + "x", "9", "9"), kManageUrlTooLong, L"untouched", -7,
         -7},
        {"no download_set", "", 0, L"untouched", -7, -7},
    };
    for (const Case& c : cases) {
        Record record{{"XR-100"}, {{"0", "6.1", "0.0"}}, c.download};
        std::string xml = ManageXml({record});
        if (c.download.empty())
            xml.replace(xml.find("<download_set></download_set>"), 29, "");
        ManageResult result;
        // The case without a download_set is recognised by its empty text and expects
        // kManageNotFitting, whatever code its row carries.
        const DWORD expected = c.download.empty() ? kManageNotFitting : c.code;
        EXPECT_EQ(expected, Read(xml, Filter(L"6.1", L"0.0"), result)) << c.label;
        EXPECT_EQ(c.url, std::wstring(result.url)) << c.label;
        EXPECT_EQ(c.size, result.size) << c.label;
        EXPECT_EQ(c.capacity, result.capacity) << c.label;
    }
}

// A missing record_set has a code of its own, while a wrong root gives the same code as a document
// without a fitting record. With num=3 and a single record the search succeeds because the fit is
// found before the absent ids are asked for.
TEST_F(ManageDocTest, DocumentStages)
{
    const Record all{{"all"}, {{"0", "6.1", "0.0"}}, FullDownload("http://h/all.zip")};
    struct Case {
        const char* label;
        std::string xml;
        DWORD code;
    } cases[] = {
        {"another root", "<manage><record_set num=\"1\"/></manage>", kManageNotFitting},
        {"no record_set", "<manage_inf><records/></manage_inf>", kManageNoRecord},
        {"num 0 means no record", ManageXml({all}, 0), kManageNotFitting},
        {"no num reads as 0", "<manage_inf><record_set><record id=\"0\"/></record_set></manage_inf>", kManageNotFitting},
        {"num beyond the records", ManageXml({all}, 3), 0},
        {"a gap in the ids stops the search",
         "<manage_inf><record_set num=\"2\"><record id=\"1\"><target_set><target><model_set><model>all</model>"
         "</model_set></target></target_set></record></record_set></manage_inf>",
         kManageNotFitting},
    };
    for (const Case& c : cases) {
        ManageResult result;
        EXPECT_EQ(c.code, Read(c.xml, Filter(L"6.1", L"0.0"), result)) << c.label;
    }
}

// Only the exact text x86 gives architecture 0; an empty value and X86 both give 1. The parts of a
// version are joined with a dot.
TEST_F(ManageDocTest, TheFilterComesFromTheVariables)
{
    KV4VARMACRO variables;
    struct Case {
        const wchar_t* architecture;
        const wchar_t* expected;
    } cases[] = {{L"x86", L"0"}, {L"x64", L"1"}, {L"", L"1"}, {L"X86", L"1"}};
    variables.SetString(L"OS_MAJOR", L"10");
    variables.SetString(L"OS_MINOR", L"0");
    variables.SetString(L"SP_MAJOR", L"0");
    variables.SetString(L"SP_MINOR", L"0");
    variables.SetString(L"DEVICEID", std::wstring(150, L'm'));
    for (const Case& c : cases) {
        variables.SetString(L"ARCHITECTURE", c.architecture);
        const SystemFilter filter = BuildSystemFilter(variables);
        EXPECT_STREQ(c.expected, filter.architecture) << c.architecture;
        EXPECT_STREQ(L"10.0", filter.osVersion);
        EXPECT_STREQ(L"0.0", filter.spVersion);
        // The device id of 150 characters is cut to the 99 that the model field holds.
        EXPECT_EQ(std::wstring(99, L'm'), filter.model);
    }
    variables.SetString(L"OS_MAJOR", L"123456");
    variables.SetString(L"OS_MINOR", L"7890");
    // The joined text 123456.7890 is cut to 9 characters, which leaves 123456.78.
    EXPECT_STREQ(L"123456.78", BuildSystemFilter(variables).osVersion);
}

TEST_F(ManageDocTest, LoadingReplacesTheHolder)
{
    KV4VARMACRO variables;
    variables.SetString(L"OS_MAJOR", L"6");
    variables.SetString(L"OS_MINOR", L"1");
    variables.SetString(L"SP_MAJOR", L"1");
    variables.SetString(L"SP_MINOR", L"0");
    variables.SetString(L"ARCHITECTURE", L"x86");
    variables.SetString(L"DEVICEID", L"XR-100");
    const Record record{{"XR-100"}, {{"0", "6.1", "1.0"}}, FullDownload("http://h/p.zip", "2048", "7.5")};
    ManageResult result{};
    ASSERT_TRUE(LoadManageInfFile(variables, Write(ManageXml({record})).c_str(), result));
    EXPECT_STREQ(L"http://h/p.zip", result.url);
    EXPECT_EQ(2048, result.size);
    EXPECT_EQ(7, result.capacity);
    ManageHolder* first = GetManageHolder();
    ASSERT_NE(nullptr, first);
    // A failed load doesn't keep the earlier document: a holder still exists afterwards, but its
    // document is null, so callers have to check both.
    EXPECT_FALSE(LoadManageInfFile(variables, dir_.file(L"missing.xml").c_str(), result));
    ASSERT_NE(nullptr, GetManageHolder());
    EXPECT_EQ(nullptr, GetManageHolder()->document);
    // The file loads this time, but its only record is for XR-100, and a document without a
    // fitting record also returns false.
    variables.SetString(L"DEVICEID", L"XR-999");
    EXPECT_FALSE(LoadManageInfFile(variables, Write(ManageXml({record})).c_str(), result));
}

}  // namespace
