/*
 * Maps a result to its log text; both login results share one, and a code without a text becomes
 * eight hexadecimal digits, such as "80000009".
 */
#include "download_results.h"

#include <cwchar>

std::wstring DownloadResultText(DWORD result)
{
    switch (result) {
    case kDownloadNotReported:
        return L"触られず";
    case kDownloadFailed:
        return L"失敗";
    case kDownloadServerLogin:
    case kDownloadProxyLogin:
        return L"プロキシ認証エラー";
    case kDownloadNoConnection:
        return L"ネットワーク未接続";
    default: {
        wchar_t text[16];
        swprintf(text, 16, L"%08x", static_cast<unsigned>(result));
        return text;
    }
    }
}
