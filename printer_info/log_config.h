// The configuration record that every line handed to the outside logger QalvoLogger carries,
// and the logger's entry point (C calling convention).
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

// Writes the first item of BRIVANE_ZK_OSTREL_COMLIB_LOGGING into buffer; 1 when it did.
typedef int(__cdecl* LogEnvCallback)(wchar_t* buffer, uint32_t capacity);

#pragma pack(push, 4)
typedef struct LogConfig {
    wchar_t path[260];
    wchar_t app_id[128];
    wchar_t field_sep[3];
    wchar_t record_sep[3];
    LogEnvCallback env_callback;
    wchar_t level[64];
    uint64_t max_size;
    uint32_t rotation;
} LogConfig;
#pragma pack(pop)

typedef void(__cdecl* AlWriteFn)(const char* sourceFile, int line, const LogConfig* config,
                                 const wchar_t* appId, const wchar_t* moduleName, int code, int level,
                                 const wchar_t* text);

enum LogLevel { LOG_INFO = 100, LOG_ERROR = 101, LOG_DETAIL = 105 };

#ifdef __cplusplus
}
static_assert(sizeof(LogConfig) == 932, "LogConfig size");
static_assert(offsetof(LogConfig, app_id) == 520, "LogConfig layout");
static_assert(offsetof(LogConfig, field_sep) == 776, "LogConfig layout");
static_assert(offsetof(LogConfig, record_sep) == 782, "LogConfig layout");
static_assert(offsetof(LogConfig, env_callback) == 788, "LogConfig layout");
static_assert(offsetof(LogConfig, level) == 792, "LogConfig layout");
static_assert(offsetof(LogConfig, max_size) == 920, "LogConfig layout");
static_assert(offsetof(LogConfig, rotation) == 928, "LogConfig layout");
#endif
