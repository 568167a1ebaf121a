// The download window's figures: amount, remaining minutes, bar and megabytes, and message texts
// used as formats without printf.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "download_list.h"
#include "download_progress.h"

namespace {

constexpr DWORD kMB = 1 << 20;

class DownloadProgressTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list_ = CreateDownloadList(3);
        // Together 90 thirds, so 30 MB are expected in these tests unless a test sets another
        // total.
        const DWORD sizes[] = {30, 45, 15};  // thirds of a megabyte: 10, 15 and 5 MB
        for (DWORD i = 0; i < 3; ++i)
            list_->items[i] = CreateDownloadItem(L"http://h/x", L"X", kItemZip, sizes[i]);
        progress_.expectedTotal = ExpectedTotal(*list_);
    }
    void TearDown() override { ReleaseDownloadList(list_); }
    // A result of 0 is what makes an item count as completed; its received bytes then enter the
    // amount for the items after it.
    void Complete(DWORD index, DWORD bytes)
    {
        list_->items[index]->result = 0;
        list_->items[index]->bytesReceived = bytes;
    }

    DownloadList* list_ = nullptr;
    // Carries state from one update to the next, so the order of calls inside a test matters.
    // Tests do not affect one another, since gtest builds a new fixture for each.
    DownloadProgress progress_;
};

TEST_F(DownloadProgressTest, AmountCountsCompletedItemsAndTheCurrentOne)
{
    EXPECT_EQ(90u, progress_.expectedTotal);
    Complete(0, 10 * kMB);
    list_->items[1]->bytesReceived = 7 * kMB;
    list_->items[1]->result = 0x8000000A;  // a failed item before the current one does not count
    // The bar counts in thirds of a megabyte like the expected sizes: 13 MB and 5 bytes give 39.
    // It is not capped, so 35 MB give 105, while the megabytes done stop at 30. With mode 0 the
    // current item's bytes are left out, as the 999 in the second row show.
    struct Case {
        DWORD index;
        int mode;
        DWORD bytes;
        DWORD amount;
        int bar;
        DWORD done;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},
        {1, 0, 999, 10 * kMB, 30, 10},
        {2, 1, 3 * kMB + 5, 13 * kMB + 5, 39, 13},
        {2, 1, 25 * kMB, 35 * kMB, 105, 30},  // done never beyond what is expected
    };
    for (const Case& c : cases) {
        ProgressView view = UpdateProgress(progress_, *list_, c.bytes, c.index, c.mode, 1000);
        EXPECT_EQ(c.amount, view.amount) << c.index << " " << c.bytes;
        EXPECT_EQ(c.bar, view.barPosition) << c.bytes;
        EXPECT_EQ(c.done, view.megabytesDone) << c.bytes;
        EXPECT_EQ(30u, view.megabytesExpected);
    }
    // Thirds are rounded up to whole megabytes: 90 gave 30, 91 gives 31.
    progress_.expectedTotal = 91;
    EXPECT_EQ(31u, UpdateProgress(progress_, *list_, 0, 0, 0, 1000).megabytesExpected);
}

TEST_F(DownloadProgressTest, TheAmountNeverGoesBack)
{
    // After 5 MB a report of 1 MB is below what was shown, so it is added on top: 5 + 1 = 6, later
    // 5 + 9 = 14. Once the report itself passes the last amount, 15 against 14, it is taken as it
    // is.
    const struct {
        DWORD bytes;
        DWORD amount;
    } steps[] = {{5 * kMB, 5 * kMB}, {1 * kMB, 6 * kMB}, {2 * kMB, 7 * kMB}, {6 * kMB, 11 * kMB}, {9 * kMB, 14 * kMB},
                 {15 * kMB, 15 * kMB}};
    for (const auto& step : steps)
        EXPECT_EQ(step.amount, UpdateProgress(progress_, *list_, step.bytes, 0, 1, 1000).amount) << step.bytes;
}

TEST_F(DownloadProgressTest, RemainingMinutes)
{
    // The rate is the whole amount over the time since the first update. For 900 thirds, 300 MB,
    // 10 MB in 10 seconds leave 290 MB at 1 MB a second: 290 seconds, cut to 4 minutes.
    struct Case {
        const char* label;
        DWORD expectedTotal;
        DWORD bytes;
        DWORD elapsed;
        bool shown;
        DWORD minutes;
    } cases[] = {
        {"fast: an estimate of 0 shows 1", 90, 10 * kMB, 10000, true, 1},
        {"a few minutes", 900, 10 * kMB, 10000, true, 4},
        {"98 minutes still show", 90, 16 * kMB, 3 * 60 * 1000 * 98, false, 0},
        {"slow: 99 and more leave the text", 300, 1024, 10000, false, 0},
        {"beyond the expected size the difference wraps", 3, 5 * kMB, 10000, false, 0},
    };
    for (const Case& c : cases) {
        // A new record for each row, as an earlier row's amount and start time would distort the
        // rate.
        DownloadProgress progress;
        progress.expectedTotal = c.expectedTotal;
        ProgressView first = UpdateProgress(progress, *list_, c.bytes / 2 + 1, 0, 1, 5000);
        EXPECT_FALSE(first.haveMinutes) << c.label;  // no rate at the first bytes
        ProgressView later = UpdateProgress(progress, *list_, c.bytes, 0, 1, 5000 + c.elapsed);
        DWORD minutes = 0;
        EXPECT_EQ(c.shown, MinutesToShow(later, minutes)) << c.label << " minutes " << later.minutes;
        if (c.shown) {
            EXPECT_EQ(c.minutes, minutes) << c.label;
        }
    }
}

TEST(MessageTextFormat, OnlyTheFirstConversionTakesTheValue)
{
    // Width and flags are dropped, so %-5d gives a bare 7. A doubled percent sign becomes one, and
    // conversions other than the number and text ones stay in the text and do not use up the
    // value.
    const struct {
        const wchar_t* format;
        const wchar_t* value;
        const wchar_t* text;
    } cases[] = {
        {L"残り約 %d 分", L"5", L"残り約 5 分"},
        {L"%s MB downloaded", L"3/10 ", L"3/10  MB downloaded"},
        {L"%ls", L"x", L"x"},
        {L"%-5d|", L"7", L"7|"},
        {L"100%% done, %d left, %s", L"2", L"100% done, 2 left, %s"},
        {L"%n%p %d", L"9", L"%n%p 9"},
        {L"no conversion", L"9", L"no conversion"},
        {L"trailing %", L"9", L"trailing %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.text, FormatMessageText(c.format, c.value)) << c.format;
}

}  // namespace
