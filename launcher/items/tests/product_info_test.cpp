// Finding and loading the disc-information document into the product record and the variables.
#include <gtest/gtest.h>

#include <string>

#include "cd_const.h"
#include "items_fixture.h"
#include "medium_engine.h"
#include "product_info.h"

#include <shlobj.h>

using svtest::MediumEngine;

namespace {

// The record behind GetProductHolder() is shared by the whole test program, so the fixture frees
// it before and after each test. NoCdcFolderFindsNothing depends on that: it expects a null
// holder, which a record left by an earlier test would spoil.
class ProductInfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FreeProductInfo(GetProductHolder());
        m.Set(L"SRC", m.medium.path());
    }
    void TearDown() override { FreeProductInfo(GetProductHolder()); }

    // Creates the parent folder too, so a test can name "CDC\\medium.xml" without making CDC
    // first. Returns the full path, ready for LATEST_XML.PATH or a comparison.
    std::wstring Write(const std::wstring& relative, const std::string& text)
    {
        const std::wstring path = m.medium.file(relative);
        const size_t slash = path.rfind(L'\\');
        // The result is ignored because an existing folder is reported as an error code; a folder
        // that is really lacking shows up in the write check below.
        SHCreateDirectoryExW(nullptr, path.substr(0, slash).c_str(), nullptr);
        EXPECT_TRUE(testsupport::WriteBytes(path, text.data(), text.size()));
        return path;
    }

    // Any missing link of the record gives a marker text, so a lost record fails the comparison
    // readably instead of crashing the test.
    std::wstring RecordDevice()
    {
        const ProductHolder* holder = GetProductHolder();
        if (holder == nullptr || holder->info == nullptr || holder->info->deviceId == nullptr)
            return L"<none>";
        return holder->info->deviceId->buffer;
    }

    MediumEngine m;
};

TEST_F(ProductInfoTest, FindsTheFirstFileOfTheCdcFolder)
{
    CreateDirectoryW(m.medium.file(L"CDC").c_str(), nullptr);
    CreateDirectoryW(m.medium.file(L"CDC\\a_folder").c_str(), nullptr);
    std::wstring path;
    EXPECT_FALSE(FindCdInfoFile(m.engine, path)) << "a folder is no document";
    EXPECT_EQ(0u, m.engine.cdInfoSearchFlags[0]);
    // The folder made above stays in place, so the search has to pass over it and go on to the
    // document.
    const std::wstring document = Write(L"CDC\\medium.xml", itemstest::DiscDocument("XY-100"));
    ASSERT_TRUE(FindCdInfoFile(m.engine, path));
    EXPECT_EQ(document, path);
    // The first search flag follows the last result: 1 after a find, 0 after a miss.
    EXPECT_EQ(1u, m.engine.cdInfoSearchFlags[0]);
}

TEST_F(ProductInfoTest, NoCdcFolderFindsNothing)
{
    std::wstring path;
    EXPECT_FALSE(FindCdInfoFile(m.engine, path));
    EXPECT_FALSE(InitProductInfo(m.engine));
    EXPECT_EQ(nullptr, GetProductHolder());
}

TEST_F(ProductInfoTest, LatestDocumentWinsOverTheCdcFolder)
{
    Write(L"CDC\\medium.xml", itemstest::DiscDocument("OLD-1"));
    const std::wstring latest = Write(L"download\\latest.xml", itemstest::DiscDocument("NEW-2"));
    m.Set(L"LATEST_XML.PATH", latest);
    std::wstring path;
    ASSERT_TRUE(FindCdInfoFile(m.engine, path));
    EXPECT_EQ(latest, path);
    ASSERT_TRUE(InitProductInfo(m.engine));
    EXPECT_EQ(L"NEW-2", m.Var(L"DEVICEID"));

    m.Set(L"LATEST_XML.PATH", L"C:\\" + std::wstring(257, L'x'));  // 260 characters
    // With its terminating null a path of 260 characters needs 261. The CDC document still exists,
    // so this also shows that a refused latest path does not fall back to it.
    EXPECT_FALSE(FindCdInfoFile(m.engine, path));
    EXPECT_EQ(0u, m.engine.cdInfoSearchFlags[0]);
}

TEST_F(ProductInfoTest, LoadSetsRecordAndVariables)
{
    Write(L"CDC\\medium.xml", itemstest::DiscDocument("XY-100 series"));
    ASSERT_TRUE(InitProductInfo(m.engine));
    EXPECT_EQ(L"XY-100 series", RecordDevice());
    EXPECT_EQ(L"UCD", m.Var(L"CDTYPE_INCDC"));
    EXPECT_EQ(L"USCD", m.Var(L"CDTYPE"));
    EXPECT_EQ(L"UCD", m.Var(L"CDTYPE_FORXMLURL"));
    EXPECT_EQ(L"XY-100 series Setup", m.Var(L"WELCOMETITLE"));
    // The driver id is the device id up to " series", while NAME below keeps the whole id and adds
    // " Printer".
    EXPECT_EQ(L"XY-100", m.Var(L"2KDRVID"));
    EXPECT_EQ(L"XY-100 series Printer", m.Var(L"NAME"));
    EXPECT_EQ(L"0", m.Var(L"LANFLAG"));
}

TEST_F(ProductInfoTest, FailedReloadKeepsRecordAndVariables)
{
    Write(L"CDC\\medium.xml", itemstest::DiscDocument("XY-100 series"));
    ASSERT_TRUE(InitProductInfo(m.engine));
    // Kept as a pointer, so the test notices a record that was rebuilt with equal contents as well
    // as one that changed.
    const CdConstInfo* before = GetProductHolder()->info;
    struct Case {
        const char* name;
        std::string text;  // empty: no file at all
    };
    // The cases fail at successive stages: no file, a root element never closed, a well-formed
    // document without device data, and an id of 32 characters. The last one also carries another
    // medium type, so CDTYPE would turn into JCD1 if variables were set before the id was refused.
    const Case cases[] = {
        {"missing", ""},
        {"damaged", "<CDConst><cd_format>2.1</cd_format>"},
        {"incomplete", "<?xml version=\"1.0\"?><CDConst><cd_format>2.1</cd_format></CDConst>"},
        {"over-long device id", itemstest::DiscDocument("ABCDEFGHIJKLMNOPQRSTUVWXYZ123456", "X_JCD1")},
    };
    for (const Case& c : cases) {
        const std::wstring latest = m.medium.file(L"latest.xml");
        // Removes the previous case's document, so that an empty text really stands for a missing
        // file.
        DeleteFileW(latest.c_str());
        if (!c.text.empty())
            Write(L"latest.xml", c.text);
        m.Set(L"LATEST_XML.PATH", latest);
        EXPECT_FALSE(InitProductInfo(m.engine)) << c.name;
        EXPECT_EQ(before, GetProductHolder()->info) << c.name;
        EXPECT_EQ(L"XY-100 series", RecordDevice()) << c.name;
        EXPECT_EQ(L"XY-100 series", m.Var(L"DEVICEID")) << c.name;
        EXPECT_EQ(L"XY-100 series Setup", m.Var(L"WELCOMETITLE")) << c.name;
        EXPECT_EQ(L"USCD", m.Var(L"CDTYPE")) << c.name;
    }
}

TEST_F(ProductInfoTest, SuccessfulReloadReplacesBoth)
{
    Write(L"CDC\\medium.xml", itemstest::DiscDocument("XY-100 series"));
    ASSERT_TRUE(InitProductInfo(m.engine));
    m.Set(L"LATEST_XML.PATH", Write(L"latest.xml", itemstest::DiscDocument("ZZ-9", "Q_JCD1")));
    ASSERT_TRUE(InitProductInfo(m.engine));
    EXPECT_EQ(L"ZZ-9", RecordDevice());
    EXPECT_EQ(L"ZZ-9", m.Var(L"DEVICEID"));
    // Only the part of "Q_JCD1" after the underscore reaches the scripts.
    EXPECT_EQ(L"JCD1", m.Var(L"CDTYPE"));
    EXPECT_EQ(L"ZZ-9 Printer", m.Var(L"NAME"));
}

}  // namespace
