// Download records: items, the proxy login of a run, holding a list while a run reads it, and the
// result names of the worker's log.
#include <gtest/gtest.h>

#include <string>

#include "download_list.h"
#include "download_results.h"

namespace {

std::wstring Text(const CountedString* text)
{
    return text && text->buffer ? text->buffer : L"<none>";
}

TEST(DownloadRecords, ItemsStartUnreportedAndNeeded)
{
    DownloadItem* item = CreateDownloadItem(L"http://h/a.zip", L"PhotoPrint_DL", kItemZip, 12);
    ASSERT_NE(nullptr, item);
    EXPECT_EQ(L"http://h/a.zip", Text(item->url));
    EXPECT_EQ(L"PhotoPrint_DL", Text(item->name));
    EXPECT_EQ(1u, item->kind);
    EXPECT_EQ(12u, item->expectedSize);
    EXPECT_EQ(1u, item->needsDownload);
    EXPECT_EQ(1u, item->needsUnzip);
    EXPECT_EQ(0x0FFFFFFFu, item->result);
    EXPECT_EQ(0x0FFFFFFFu, item->unzipResult);
    EXPECT_EQ(nullptr, item->localPath);
    EXPECT_EQ(nullptr, item->extractedFolder);
    // No release call for a single item is used here: the item is put into a list's slot and goes
    // with that list.
    DownloadList* list = CreateDownloadList(1);
    list->items[0] = item;
    ReleaseDownloadList(list);

    // A null address gives no item at all, while empty texts still give an item, whose url and
    // name are then null records.
    EXPECT_EQ(nullptr, CreateDownloadItem(nullptr, L"x", kItemXml, 1000));
    DownloadItem* empty = CreateDownloadItem(L"", L"", kItemXml, 1000);
    ASSERT_NE(nullptr, empty);
    EXPECT_EQ(nullptr, empty->url);
    EXPECT_EQ(nullptr, empty->name);
    DownloadList* other = CreateDownloadList(1);
    other->items[0] = empty;
    ReleaseDownloadList(other);
}

TEST(DownloadRecords, ProxyLogin)
{
    EXPECT_EQ(nullptr, CreateProxyCredentials(nullptr, L"p"));
    // Only the user is required: a missing password is stored as an empty text, not as null.
    ProxyCredentials* login = CreateProxyCredentials(L"user", nullptr);
    ASSERT_NE(nullptr, login);
    EXPECT_EQ(2u, login->target);
    EXPECT_EQ(1u, login->scheme);
    EXPECT_STREQ(L"user", login->user);
    EXPECT_STREQ(L"", login->password);
    DownloadList* list = CreateDownloadList(0);
    SetListCredentials(*list, login);
    ProxyCredentials* second = CreateProxyCredentials(L"other", L"secret");
    // The second login takes the place of the first. The list keeps the very pointer it is given,
    // so the test frees neither login itself.
    SetListCredentials(*list, second);
    EXPECT_EQ(second, list->credentials);
    ReleaseDownloadList(list);
}

TEST(DownloadRecords, AHeldListOutlivesItsRelease)
{
    DownloadList* list = CreateDownloadList(1);
    list->items[0] = CreateDownloadItem(L"http://h/b.zip", L"B", kItemZip, 3);
    // Holds are counted. With two of them the release in between only marks the end of the
    // caller's use, and the list stays readable until the second let-go. After that the test no
    // longer reads through the pointer.
    HoldDownloadList(list);
    HoldDownloadList(list);
    ReleaseDownloadList(list);
    EXPECT_TRUE(IsDownloadListHeld(list));
    EXPECT_EQ(L"http://h/b.zip", Text(list->items[0]->url));  // still readable by the run
    LetGoDownloadList(list);
    EXPECT_TRUE(IsDownloadListHeld(list));
    EXPECT_EQ(L"B", Text(list->items[0]->name));
    LetGoDownloadList(list);
    EXPECT_FALSE(IsDownloadListHeld(list));

    DownloadList* kept = CreateDownloadList(0);
    HoldDownloadList(kept);
    LetGoDownloadList(kept);  // not released: stays the caller's
    EXPECT_FALSE(IsDownloadListHeld(kept));
    EXPECT_EQ(0u, kept->count);
    ReleaseDownloadList(kept);
}

TEST(DownloadRecords, ResultNamesOfTheWorkersLog)
{
    // Codes with a name give that name, and two codes share the proxy text. The others fall back
    // to eight lower-case hex digits, padded with zeros: 6 gives 00000006.
    const struct {
        DWORD result;
        const wchar_t* text;
    } cases[] = {
        {0x0FFFFFFF, L"触られず"},  {0x80000000, L"失敗"},        {0x8000000C, L"プロキシ認証エラー"},
        {0x8000000D, L"プロキシ認証エラー"}, {0x8000000F, L"ネットワーク未接続"}, {0x8000000A, L"8000000a"},
        {0x80000008, L"80000008"}, {6, L"00000006"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, DownloadResultText(c.result)) << std::hex << c.result;
}

}  // namespace
