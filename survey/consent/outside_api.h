// Records and entry points of the two outside libraries the consent program loads at run time:
// Tessline (printer capability query) and QalvoDevice (consent write). Their functions use the C
// calling convention; records are fixed 32-bit layouts.
#pragma once
#include <windows.h>
#include <cstdint>

namespace consent {

struct TessComConf {
    uint32_t connection;                 // bits 0-15 connection type
    wchar_t address[256];                // printer name
    int (*cancelCheck)(void* context);   // asked by the transport whether to give up
    void* cancelContext;
    uint32_t transportValue;
    uint32_t scopeId;
    uint32_t retryCount;                 // first word of the link pair
    uint32_t link;                       // second word of the link pair
    uint32_t reserved;
    uint32_t flags2;
    uint32_t retrySettingsValid;
    void* retrySettings;
};

struct TessPLIType {
    wchar_t** items;
    int count;
};

struct TessPliCapabilities {
    wchar_t* authType;
    wchar_t* encryptionType;
    wchar_t* questionnaireRecordType;
    wchar_t* questionnaireType;
    wchar_t* agreementType;
    TessPLIType supportDataFormat;
};

struct TessPLIRecord {
    int size;
    void* data;
    wchar_t* format;
};

struct TessPLIHint {
    char key[256];
    char value[256];
};

// One consent item as QalvoDevice takes and returns it.
struct QalvoItem {
    wchar_t* text;
    uint32_t maskLow;
    uint32_t maskHigh;
};

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(TessComConf) == 556, "TessComConf is a fixed 556-byte record");
static_assert(sizeof(TessPliCapabilities) == 28, "TessPliCapabilities is a fixed 28-byte record");
static_assert(sizeof(QalvoItem) == 12, "QalvoDevice items are 12 bytes");
#endif

struct TesslineApi {
    int (*tessQueryPLIType)(TessComConf*, TessPLIType*);
    int (*tessQueryEncryptType)(TessComConf*, wchar_t*, unsigned*);
    int (*tessGetPLI)(TessComConf*, const wchar_t*, const wchar_t*, TessPLIRecord*, TessPLIHint**, int*);
    int (*tessPLIUnobfuscate)(const TessPLIRecord*, TessPLIRecord*, const wchar_t*, TessPLIHint*, unsigned);
    void (*tessPLIFreeRecord)(TessPLIRecord*);
    void (*tessPLIFreeHint)(TessPLIHint*);
    int (*tessFreePLIType)(TessPLIType*);
    int (*tessPliSendQuestionnaireData)(TessComConf*, const wchar_t*, const TessPLIRecord*);
    int (*tessPliGetCapabilities)(TessComConf*, TessPliCapabilities*);
    int (*tessPliFreeCapabilities)(TessPliCapabilities*);
};

// Only PDGetCapabilities, PDReleaseIString and PDSetConfiguration are called; the other
// entries are bound for the outside library's own contract and never called here.
struct QalvoDeviceApi {
    int (*PDQuerySupportService)(TessComConf*, void*);
    int (*PDReleaseSupportService)(void*);
    int (*PDGetMacAddress)(TessComConf*, void*);
    int (*PDReleaseMacAddress)(void*);
    int (*PDGetCapabilities)(TessComConf*, uint64_t* mask, QalvoItem** list, int* count);
    int (*PDReleaseIString)(QalvoItem* list, int count);
    int (*PDGetConfiguration)(TessComConf*, QalvoItem*, int);
    int (*PDSetConfiguration)(TessComConf*, QalvoItem* list, int count);
    int (*PDGetDeviceUniqueId)(TessComConf*, void*);
};

}  // namespace consent
