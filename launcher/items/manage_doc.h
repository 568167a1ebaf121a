// The manage document ("manage_inf") that the web offers for each install item: numbered records
// of device models and operating systems, each with the download of its full package. The read
// picks the first record that fits this computer and device and hands back the package's address,
// size and capacity; nothing else of the document is kept.
#pragma once
#include <windows.h>

#include "counted_string.h"
#include "xml_dom.h"

class KV4VARMACRO;

constexpr DWORD kManageNoDocument = 0x80000002;
constexpr DWORD kManageNotFitting = 0x80001000;   // root not "manage_inf", no record fits, no download_set
constexpr DWORD kManageNoRecord = 0x80001010;     // no record_set, or the chosen record cannot be found
constexpr DWORD kManageUrlTooLong = 0x80000003;   // the address does not fit its buffer
constexpr DWORD kNoRecordChosen = 0x1008;

constexpr size_t kManageUrlChars = 256;

// This computer and device as the records name them.
struct SystemFilter {
    wchar_t osVersion[10];   // OS_MAJOR.OS_MINOR
    wchar_t spVersion[10];   // SP_MAJOR.SP_MINOR
    wchar_t architecture[10];  // "0" for x86, "1" otherwise
    wchar_t model[100];      // DEVICEID
};

// The temporary parse of a record's "download" element with id "full".
struct DownloadEntry {
    CountedStringList urls;  // by ascending priority
    LONGLONG size;
    LONG capacity;
};

// What the read gives back.
struct ManageResult {
    wchar_t url[kManageUrlChars];
    LONGLONG size;
    LONG capacity;
};

struct ManageHolder {
    CXmlDom* document;
};

SystemFilter BuildSystemFilter(KV4VARMACRO& variables);

// Replaces the manage holder with the document at path and reads it with the filter made from the
// variables. False when the document cannot be loaded or read; result is written only as a
// successful read says (a document without a full download leaves it as the caller set it).
bool LoadManageInfFile(KV4VARMACRO& variables, const wchar_t* path, ManageResult& result);
// The holder of the last read (null before the first); freed at the end of the run.
ManageHolder* GetManageHolder();
void FreeManageHolder();

DWORD ParseManageInf(CXmlDom& document, const SystemFilter& filter, ManageResult& result);
// The id of the chosen record, or kNoRecordChosen.
DWORD ParseRecordSet(CXmlDom& document, const SystemFilter& filter, IXMLDOMNode* recordSet, DWORD count);
bool IsTargetModel(const XmlNodeList& models, const wchar_t* model);
// 0 when a "cover_os" of the record fits exactly; 1 otherwise.
int MatchCoverOsSet(CXmlDom& document, IXMLDOMNode* record, const SystemFilter& filter);
// 0 when a "cover_os" of the record fits an older or equal system; 1 otherwise.
int MatchCoverOsLower(CXmlDom& document, IXMLDOMNode* record, const SystemFilter& filter);
// A new entry for the full download below the element, or null when there is none.
DownloadEntry* ParseDownloadSet(CXmlDom& document, IXMLDOMNode* downloadSet);
void FreeDownloadEntry(DownloadEntry* entry);
