// The product definition of the install items. The codes are the maker's application codes of the
// disc-information document; the names are the script's item names.
#include "install_items.h"

#include <cwchar>

namespace {

// The value initialisation leaves present at 0 and url empty, so a new row counts as not on the
// medium until INITITEM marks it.
InstallItemRow Row(const wchar_t* code, const wchar_t* name, const wchar_t* kind, DWORD needsSupportList,
                   DWORD ownDownload, DWORD downloadable)
{
    InstallItemRow row{};
    row.code = code;
    row.name = name;
    row.kind = kind;
    row.needsSupportList = needsSupportList;
    row.ownDownload = ownDownload;
    row.downloadable = downloadable;
    // need and size are texts, not numbers; they start as "0" so that a reader finds a valid
    // decimal even when the variant never supplies one.
    wcscpy(row.need, L"0");
    wcscpy(row.size, L"0");
    return row;
}

std::vector<InstallItemRow> ProductRows()
{
    return {
        Row(L"PDRV", L"PrinterDriver", L"PRINTER", 1, 0, 1),
        Row(L"SDRV", L"ScannerDriver", L"SCANNER", 1, 0, 1),
        Row(L"FDRV", L"FaxDriver", L"FAX", 1, 0, 1),
        Row(L"UDRV", L"UniversalDriver", L"UNIVERSAL", 1, 0, 1),
        Row(L"PCFX", L"PCFax", L"PCFAX", 1, 0, 1),
        Row(L"STMN", L"StatusMonitor", L"STATUSMONITOR", 0, 0, 1),
        Row(L"SCNU", L"ScanUtility", L"SCANUTILITY", 0, 0, 1),
        Row(L"PHPR", L"PhotoPrint", L"PHOTOPRINT", 0, 0, 1),
        Row(L"LBLE", L"LabelEditor", L"LABELEDITOR", 0, 0, 1),
        Row(L"NWTL", L"NetworkTool", L"NETWORKTOOL", 0, 0, 1),
        Row(L"VSSR", L"VESSARI", L"VESSARI", 0, 1, 1),
        Row(L"OCRT", L"OcrTool", L"OCR", 0, 0, 1),
        Row(L"CLDC", L"CloudConnect", L"CLOUD", 0, 0, 1),
        Row(L"FWUP", L"FirmwareUpdater", L"FIRMWARE", 0, 0, 1),
        Row(L"ADRB", L"AddressBook", L"ADDRESSBOOK", 0, 0, 1),
        Row(L"RMTS", L"RemoteSetup", L"REMOTESETUP", 0, 0, 1),
        Row(L"PDFC", L"PdfCreator", L"PDFCREATOR", 0, 0, 1),
        Row(L"MANU", L"UserManual", L"MANUAL", 0, 0, 0),  // on the medium only
    };
}

// These are the codes of the rows that set needsSupportList above. The two places are independent,
// so a further driver has to be entered in both.
const wchar_t* const kDriverCodes[] = {L"PDRV", L"SDRV", L"FDRV", L"UDRV", L"PCFX"};

}  // namespace

// The table is built on the first call and returned by reference, so every caller reads and
// changes the same rows.
std::vector<InstallItemRow>& InstallItems()
{
    static std::vector<InstallItemRow> rows = ProductRows();
    return rows;
}

InstallItemRow MakeWebListRow()
{
    return Row(L"EID_", L"WsptList", L"WsptList", 0, 0, 0);
}

void ResetInstallItems()
{
    // The assignment replaces the whole vector; references to rows taken before this call must not
    // be used afterwards.
    InstallItems() = ProductRows();
}

bool IsDriverCode(const wchar_t* code)
{
    // The comparison is exact and case-sensitive, and a null code gives false.
    for (const wchar_t* driver : kDriverCodes)
        if (code && wcscmp(code, driver) == 0)
            return true;
    return false;
}
