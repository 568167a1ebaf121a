/*
 * Turns the raw byte counts of a download run into the figures a window can show, and fills one
 * value into a message text. UpdateProgress adds the completed items before the current one to the
 * current item's bytes, keeps the amount from falling, and derives the time estimate, bar position
 * and megabytes from it. The caller keeps one DownloadProgress for the whole run, as each call
 * builds on the amounts and start tick left by the previous one. MinutesToShow then decides
 * whether the estimate is fit to display.
 */
#include "download_progress.h"

#include <cwctype>

namespace {

constexpr DWORD kMegabyte = 1 << 20;
constexpr DWORD kMaxShownMinutes = 98;

// Bytes of the items before index that completed.
DWORD CompletedBefore(const DownloadList& list, DWORD index)
{
    DWORD sum = 0;
    for (DWORD i = 0; list.items && i < index && i < list.count; ++i)
        if (list.items[i] && list.items[i]->result == 0)
            sum += list.items[i]->bytesReceived;
    return sum;
}

bool EstimateMinutes(const DownloadProgress& progress, DWORD amount, DWORD now, DWORD& minutes)
{
    // Tick 0 stands for "not started". The call that sets the start tick gives no estimate either,
    // as no time has passed yet.
    if (now == 0 || progress.startTick == 0 || now == progress.startTick || amount == 0)
        return false;
    // The unsigned difference stays right when the tick count wraps past 32 bits.
    DWORD elapsed = (now - progress.startTick) / 1000;
    if (elapsed < 1)
        elapsed = 1;
    DWORD rate = amount / elapsed;
    if (rate < 1)
        rate = 1;
    DWORD rateKb = rate / 1024;
    if (rateKb < 1)
        rateKb = 1;
    // A third of a megabyte is taken as 341 KB. With 300 thirds expected and 2 MB received in 4
    // seconds, the rate is 512 KB/s, and (102300 - 2048) / 512 gives 195 seconds, so 3 minutes.
    DWORD secondsLeft = (progress.expectedTotal * 341 - amount / 1024) / rateKb;
    if (secondsLeft < 1)
        secondsLeft = 1;
    minutes = secondsLeft / 60;
    return true;
}

}  // namespace

DWORD ExpectedTotal(const DownloadList& list)
{
    DWORD total = 0;
    for (DWORD i = 0; list.items && i < list.count; ++i)
        if (list.items[i])
            total += list.items[i]->expectedSize;
    return total;
}

ProgressView UpdateProgress(DownloadProgress& progress, const DownloadList& list, DWORD bytes, DWORD index, int mode,
                            DWORD now)
{
    DWORD sum = CompletedBefore(list, index);
    if (mode == 1)
        sum += bytes;
    ProgressView view;
    // If 1000 bytes were shown and an item restarts, sums of 0, 300 and 500 show 1000, 1300 and
    // 1500.
    if (sum < progress.lastShown) {
        // An item fetched again: keep going up by what arrives now.
        const DWORD growth = sum >= progress.lastRaw ? sum - progress.lastRaw : sum;
        view.amount = progress.lastShown + growth;
        progress.lastRaw = sum;
    } else {
        view.amount = sum;
    }
    progress.lastShown = view.amount;
    if (view.amount > 0 && progress.startTick == 0)
        progress.startTick = now;
    view.haveMinutes = EstimateMinutes(progress, view.amount, now, view.minutes);
    // The bar counts in thirds of a megabyte, like expectedTotal, but moves in whole megabytes:
    // 5.5 MB gives 15.
    view.barPosition = static_cast<int>(3 * (view.amount / kMegabyte));
    const DWORD wholeThirds = progress.expectedTotal / 3;
    // The expected size rounds up while the cap on the done figure rounds down: 10 thirds give 4
    // expected and at most 3 done.
    view.megabytesExpected = wholeThirds + (progress.expectedTotal % 3 ? 1 : 0);
    view.megabytesDone = view.amount / kMegabyte;
    if (view.megabytesDone > wholeThirds)
        view.megabytesDone = wholeThirds;
    return view;
}

bool MinutesToShow(const ProgressView& view, DWORD& shown)
{
    if (!view.haveMinutes || view.minutes > kMaxShownMinutes)
        return false;
    shown = view.minutes == 0 ? 1 : view.minutes;
    return true;
}

std::wstring FormatMessageText(const std::wstring& format, const std::wstring& value)
{
    std::wstring out;
    bool used = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != L'%' || i + 1 >= format.size()) {
            out += format[i];
            continue;
        }
        if (format[i + 1] == L'%') {
            out += L'%';
            ++i;
            continue;
        }
        // Skips flags, width, precision and size prefixes to find the conversion letter, so "%5d"
        // and "%ls" are replaced whole.
        size_t end = i + 1;
        while (end < format.size() && (iswdigit(format[end]) || wcschr(L"-+ #.lhI", format[end])))
            ++end;
        if (!used && end < format.size() && wcschr(L"sSdiuxXc", format[end])) {
            out += value;
            used = true;
            i = end;
            continue;
        }
        // Only the percent sign is copied here and the rest follows as plain text, so "%d of %d"
        // with "5" becomes "5 of %d".
        out += format[i];
    }
    return out;
}
