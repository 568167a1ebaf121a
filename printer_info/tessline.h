// Public C interface of Tessline.dll: the records that cross the library boundary and the
// eleven tess exports (C calling convention). Everything the library hands out inside a
// caller's record comes from its own heap and goes back through the matching free function.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int(__cdecl* TessCancelCheck)(void* context);

typedef struct TessRetrySettings {
    uint16_t option_bits;   // shifted into bit 6 upward of the transport flags word
    uint16_t retry_count;   // replaces TessComConf.retry_count when non-zero
    uint32_t interval_ms;   // between attempts; 1000 when 0
} TessRetrySettings;

typedef struct TessComConf {
    uint32_t type_and_flags;        // bits 0-15 connection type, bit 16 ignore pre-check send failure, bit 17 skip pre-check
    wchar_t address[256];           // printer address or name
    TessCancelCheck cancel_check;   // forwarded to the transport only
    void* cancel_context;
    uint32_t transport_word;        // forwarded unchanged
    uint32_t scope_id;              // IPv6 scope id
    uint32_t retry_count;           // run-loop retries; first word of the link pair
    uint32_t link_second;           // second word of the link pair
    uint32_t reserved;              // not forwarded
    uint32_t flags_second;          // second word of the flags pair
    uint32_t has_retry_settings;    // non-zero: retry_settings is valid
    TessRetrySettings* retry_settings;
} TessComConf;

typedef struct TessPLIType {
    wchar_t** items;  // count upper-cased format names
    int count;
} TessPLIType;

typedef struct TessPLIRecord {
    int size;         // bytes in data
    void* data;
    wchar_t* format;
} TessPLIRecord;

typedef struct TessPLIHint {
    char key[256];    // UTF-8, NUL-terminated
    char value[256];  // UTF-8, NUL-terminated
} TessPLIHint;

typedef struct TessPliCapabilities {
    wchar_t* auth_type;
    wchar_t* encryption_type;
    wchar_t* questionnaire_record_type;
    wchar_t* questionnaire_type;
    wchar_t* agreement_type;
    TessPLIType support_data_format;
} TessPliCapabilities;

// Results of the tess functions: one code space for every export. The numbers are what
// callers compare against and never change.
enum TessResult {
    TESS_OK = 0,
    TESS_FAILURE = 1,                   // an object, parameter, address, transport or filter failed
    TESS_PRINTER_BUSY = 2,              // the pre-check found a status other than idle or sleep
    TESS_TRANSPORT_3 = 3,               // transport result 3, passed through
    TESS_TIMEOUT = 4,                   // transport time-out; the run loop retries it
    TESS_TRANSPORT_5 = 5,               // transport result 5, passed through
    TESS_BAD_ARGUMENT = 6,
    TESS_NO_MEMORY = 7,
    TESS_PROTOCOL_FAILURE = 8,          // cipher or hash failure, a response missing or neither OK nor NG
    TESS_BUFFER_TOO_SMALL = 9,          // the needed length, NUL included, is written back
    TESS_ELEMENT_MISSING = 10,
    TESS_ELEMENT_EMPTY = 11,
    TESS_TRANSPORT_9 = 12,              // transport result 9
    TESS_PASSWORD_UNAVAILABLE = 13,
    TESS_PASSWORD_UNPREPARED = 14,
    TESS_NG_WITHOUT_DETAIL = 15,        // "NG" with an empty or missing detail: also the printer's challenge
    TESS_NG_PARAMETER_ERROR = 16,
    TESS_NG_AUTHENTICATION_ERROR = 17,
    TESS_NG_AUTHENTICATION_REQUIRED = 18,
    TESS_NG_OUT_OF_RANGE = 19,
    TESS_NG_SUSPENDED = 20,
    TESS_NG_DEVICE_USE_OTHER_JOB = 21,
    TESS_NG_WAKEUP = 22,
    TESS_NG_ILLEGAL_JOB_ID = 23,
    TESS_NG_NOT_SUPPORTED = 25,         // service or operation not supported
    TESS_CHECKSUM_MISMATCH = 26,        // a received data block does not match its checksum
    TESS_TRANSPORT_10 = 27,             // transport result 10
    TESS_NG_INITIALIZING = 28,
    TESS_NG_SHUTTING_DOWN = 29,
    TESS_TRANSPORT_11 = 30,             // transport result 11
    TESS_TRANSPORT_TIMEOUT = 32,        // transport result 12; retried like TESS_TIMEOUT
};

enum TessConnectionFlags {
    TESS_CONN_TYPE_MASK = 0xFFFF,
    TESS_CONN_IPV4 = 1,
    TESS_CONN_IPV6 = 2,
    TESS_CONN_NAME = 6,
    TESS_CONN_IGNORE_PRECHECK_FAILURE = 0x10000,
    TESS_CONN_SKIP_PRECHECK = 0x20000,
};

int __cdecl tessQueryPLIType(TessComConf* conf, TessPLIType* type);
int __cdecl tessQueryEncryptType(TessComConf* conf, wchar_t* buffer, unsigned int* length);
int __cdecl tessQueryAuthType(TessComConf* conf, wchar_t* buffer, unsigned int* length);
int __cdecl tessGetPLI(TessComConf* conf, const wchar_t* authText, const wchar_t* format,
                       TessPLIRecord* record, TessPLIHint** hints, int* hintCount);
int __cdecl tessPLIUnobfuscate(const TessPLIRecord* in, TessPLIRecord* out, const wchar_t* keyText,
                               const TessPLIHint* hints, unsigned int count);
int __cdecl tessPliGetCapabilities(TessComConf* conf, TessPliCapabilities* caps);
int __cdecl tessPliSendQuestionnaireData(TessComConf* conf, const wchar_t* authText, const TessPLIRecord* data);
void __cdecl tessPLIFreeRecord(TessPLIRecord* record);
void __cdecl tessPLIFreeHint(TessPLIHint* hints);
int __cdecl tessFreePLIType(TessPLIType* type);
int __cdecl tessPliFreeCapabilities(TessPliCapabilities* caps);

#ifdef __cplusplus
}

static_assert(sizeof(void*) == 4, "the tess records are laid out for 32-bit pointers");
static_assert(sizeof(TessRetrySettings) == 8, "TessRetrySettings size");
static_assert(offsetof(TessRetrySettings, retry_count) == 2, "TessRetrySettings layout");
static_assert(offsetof(TessRetrySettings, interval_ms) == 4, "TessRetrySettings layout");
static_assert(sizeof(TessComConf) == 556, "TessComConf size");
static_assert(offsetof(TessComConf, address) == 4, "TessComConf layout");
static_assert(offsetof(TessComConf, cancel_check) == 516, "TessComConf layout");
static_assert(offsetof(TessComConf, cancel_context) == 520, "TessComConf layout");
static_assert(offsetof(TessComConf, transport_word) == 524, "TessComConf layout");
static_assert(offsetof(TessComConf, scope_id) == 528, "TessComConf layout");
static_assert(offsetof(TessComConf, retry_count) == 532, "TessComConf layout");
static_assert(offsetof(TessComConf, link_second) == 536, "TessComConf layout");
static_assert(offsetof(TessComConf, reserved) == 540, "TessComConf layout");
static_assert(offsetof(TessComConf, flags_second) == 544, "TessComConf layout");
static_assert(offsetof(TessComConf, has_retry_settings) == 548, "TessComConf layout");
static_assert(offsetof(TessComConf, retry_settings) == 552, "TessComConf layout");
static_assert(sizeof(TessPLIType) == 8, "TessPLIType size");
static_assert(offsetof(TessPLIType, count) == 4, "TessPLIType layout");
static_assert(sizeof(TessPLIRecord) == 12, "TessPLIRecord size");
static_assert(offsetof(TessPLIRecord, data) == 4, "TessPLIRecord layout");
static_assert(offsetof(TessPLIRecord, format) == 8, "TessPLIRecord layout");
static_assert(sizeof(TessPLIHint) == 512, "TessPLIHint size");
static_assert(offsetof(TessPLIHint, value) == 256, "TessPLIHint layout");
static_assert(sizeof(TessPliCapabilities) == 28, "TessPliCapabilities size");
static_assert(offsetof(TessPliCapabilities, encryption_type) == 4, "TessPliCapabilities layout");
static_assert(offsetof(TessPliCapabilities, agreement_type) == 16, "TessPliCapabilities layout");
static_assert(offsetof(TessPliCapabilities, support_data_format) == 20, "TessPliCapabilities layout");
#endif
