// CdConstInfo: the record of the medium's disc-information document ("CDConst"): medium,
// languages, supported systems, device and the applications in their language variants.
#pragma once
#include <windows.h>

#include <vector>

#include "counted_string.h"

class CXmlDom;

// Stage codes of the disc-information document.
constexpr DWORD kCdConstNoDocument = 0x80000002;
constexpr DWORD kCdConstBadRoot = 0x80001000;
constexpr DWORD kCdConstNoFormat = 0x80001001;
constexpr DWORD kCdConstNoType = 0x80001002;
constexpr DWORD kCdConstNoLanguages = 0x80001003;
constexpr DWORD kCdConstNoSystems = 0x80001004;
constexpr DWORD kCdConstNoDevice = 0x80001005;
constexpr DWORD kCdConstNoApps = 0x80001006;

struct CoverOsInfo {
    DWORD major;
    DWORD minor;
    WORD spMajor;
    WORD spMinor;
    DWORD architecture;
};

struct AppLangInfo {
    CountedString* appId;
    CountedString* lngId;
    DWORD verLevel;
    DWORD cdWebType;
    DWORD priority;
    DWORD custom;
    DWORD essential;
    DWORD dispMinWidth;
    DWORD dispMinHeight;
    CountedString* installLang;
    CountedString* appVer;
    CountedString* needMemory;
    CountedString* size;
    CountedString* appManageUrl;
    CountedString* folderName;
    CountedString* infoFileUrl;
    CountedString* setupInfoPath;
    CountedString* installOs;
    CoverOsInfo** systems;  // a slot is null when its "os" entry could not be read
    DWORD systemCount;
};

struct AppInfo {
    CountedString* appId;
    DWORD single;
    AppLangInfo** variants;
    DWORD variantCount;
};

struct CdConstInfo {
    CountedString* cdFormat;
    CountedString* cdDocId;
    CountedString* cdVer;
    CountedString* cdType;
    CountedString* longName;
    CountedString* shortName;
    CountedStringList languages;
    CountedString* deviceType;
    CountedString* deviceId;
    CountedString* printerDriverName;
    CountedString* scannerDriverName;
    CountedString* faxDriverName;
    DWORD ifType;
    AppInfo** apps;  // a slot is null when its "app" element was unusable
    DWORD appCount;
    CoverOsInfo** systems;
    DWORD systemCount;
};

struct ProductHolder {
    CXmlDom* document;
    CdConstInfo* info;
};

struct AppPartition {
    AppLangInfo* launcher = nullptr;  // "DRVX"
    AppLangInfo* survey = nullptr;    // "QLNV"
    AppLangInfo* webList = nullptr;   // "EID_"
    std::vector<AppLangInfo*> others;
};

// The one product holder of the run; null before the first load and after FreeProductInfo.
ProductHolder* GetProductHolder();

// Replaces the product holder, loads and parses the document; true only when both work. After
// a failure the new holder stays, possibly with a partly filled record.
bool LoadCdConstFile(const wchar_t* path);
DWORD ParseCdConst();
DWORD ParseCdConst(ProductHolder& holder);
void FreeProductInfo(ProductHolder* holder);
// Makes a holder that was filled on its own the program's product holder, freeing the earlier one.
void InstallProductHolder(ProductHolder* holder);
// Frees everything the record owns, not the record itself.
void FreeCdConstInfo(CdConstInfo* info);

DWORD PartitionAppList(const wchar_t* language, AppPartition& partition);
DWORD PartitionAppList(const CdConstInfo* info, const wchar_t* language, AppPartition& partition);
AppLangInfo* SelectAppLanguage(const AppInfo* app, const wchar_t* language);
DWORD SplitLangList(const CountedString* text, CountedStringList* list);
// The medium type without its prefix up to the last '_' and without a "(...)" suffix.
CountedString* NormaliseCdType(const CountedString* cdType);
