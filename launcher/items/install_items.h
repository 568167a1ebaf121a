// The install-item table: the maker's fixed items (drivers and applications) with what INITITEM
// learns about them on this medium, and the row of the application list on the web.
#pragma once
#include <windows.h>

#include <string>
#include <vector>

struct InstallItemRow {
    const wchar_t* code;  // application code of the disc-information variants
    const wchar_t* name;  // prefix of the item's variables and name of its script section
    const wchar_t* kind;  // recorded in INSTALLEDITEM once installed
    DWORD present;        // the medium offers the item (set by INITITEM)
    wchar_t need[6];      // need_memory of the variant, decimal; "0" until set
    wchar_t url[256];     // app_manage_url of the variant
    DWORD needsSupportList;  // a selected item adds the driver-support list to a download
    DWORD ownDownload;       // the item that VESSARIDOWNLOAD fetches alone
    wchar_t size[6];      // size of the variant, decimal; "0" until set
    DWORD downloadable;   // APPDOWNLOADDLG fetches it when it is selected
};

// The table of this product, in table order; its texts and present flags change at run time.
std::vector<InstallItemRow>& InstallItems();
// The row standing for the application list on the web ("EID_", "WsptList"), made anew per run.
InstallItemRow MakeWebListRow();
// Clears present, need, URL and size of every row (what a fresh start of the launcher has).
void ResetInstallItems();
// True when the application code is one of the five driver codes that a driver-only install keeps.
bool IsDriverCode(const wchar_t* code);

// Writes a text into a row field, cut to the field's room.
template <size_t N>
void SetRowText(wchar_t (&field)[N], const std::wstring& text)
{
    const size_t length = text.size() < N - 1 ? text.size() : N - 1;
    text.copy(field, length);
    field[length] = L'\0';
}

// The name of an item variable: item name, a dot and the key.
inline std::wstring ItemVariable(const InstallItemRow& row, const wchar_t* key)
{
    return std::wstring(row.name) + L"." + key;
}
