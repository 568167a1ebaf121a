// What the download window shows of a run: the amount received (never going back when an item is
// fetched again), the remaining minutes estimated from the rate so far, the bar position and the
// megabytes done and expected. Pure arithmetic over the list, in unsigned 32 bits.
#pragma once
#include <windows.h>

#include <string>

#include "download_list.h"

struct DownloadProgress {
    DWORD expectedTotal = 0;  // sum of the items' expected sizes, thirds of a megabyte
    DWORD lastShown = 0;      // amount shown last time, bytes
    DWORD lastRaw = 0;        // the sum remembered when the amount would have gone back
    DWORD startTick = 0;      // when the first bytes arrived; 0 before
};

struct ProgressView {
    DWORD amount = 0;        // bytes
    bool haveMinutes = false;
    DWORD minutes = 0;       // the estimate as computed (may be 99 or more)
    int barPosition = 0;
    DWORD megabytesDone = 0;
    DWORD megabytesExpected = 0;
};

// Sums the expected sizes of the list's items.
DWORD ExpectedTotal(const DownloadList& list);

// mode 0: the item starts (bytes not counted); mode 1: the item reports bytes received so far.
ProgressView UpdateProgress(DownloadProgress& progress, const DownloadList& list, DWORD bytes, DWORD index, int mode,
                            DWORD now);

// The remaining-time text: minutes 0 show as 1, 1 to 98 as they are; false (text unchanged) from 99.
bool MinutesToShow(const ProgressView& view, DWORD& shown);

// A message text used as a format with one value: the first conversion (%d, %s, %ls, ...) takes
// the value, "%%" is a percent sign, and any other percent sign stays as written. Message texts
// come from the medium and are never handed to printf.
std::wstring FormatMessageText(const std::wstring& format, const std::wstring& value);
