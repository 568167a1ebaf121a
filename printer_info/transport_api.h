// The binary interface between Tessline and the outside command transport QalvoNorrow:
// command and parameter records, the resolved printer address, progress hooks and the
// transport's entry points. All entry points use the C calling convention.
#pragma once
#include <stddef.h>
#include <stdint.h>
#include <wchar.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct cmdparam_t {
    wchar_t* name;
    wchar_t* value;
    uint32_t flag;                 // 1 for ormi:job_description, else 0
    struct cmdparam_t* children;
    uint32_t child_count;
    struct cmdparam_t* attributes; // name and value only
    uint32_t attribute_count;
} cmdparam_t;

typedef struct cmdspec_t {
    wchar_t service[256];
    wchar_t operation[256];
    cmdparam_t* params;
    uint32_t param_count;
    const uint8_t* data;           // borrowed from the request for one send
    uint32_t data_size;
    wchar_t app_data_path[512];
    uint32_t app_data_mode;
} cmdspec_t;

typedef struct ResolvedAddress {
    uint32_t type;                 // 1 IPv4, 2 IPv6, 3-5 passed on unchanged
    wchar_t address[256];
    uint32_t cancel_check;         // TessComConf offset 516
    uint32_t cancel_context;       // TessComConf offset 520
    uint32_t transport_word;       // TessComConf offset 524
    uint32_t scope_id;
} ResolvedAddress;

typedef struct NamespacePair {
    const wchar_t* prefix;
    const wchar_t* uri;
} NamespacePair;

// A progress hook: the transport calls fn(response or NULL, context, record) during an exchange
// and abandons the exchange when it returns non-zero.
typedef int(__cdecl* StepHookFn)(const cmdspec_t* response, void* context, void* record);

typedef struct StepHook {
    StepHookFn fn;
    void* context;
    void* record;
    uint32_t kind;                 // 1 data size, 2 progress, 4 status, 8 start extra
} StepHook;

typedef void*(__cdecl* NorrowInitializeFn)(const ResolvedAddress* address, uint32_t connWord,
                                           const wchar_t* service, const wchar_t* operation);
typedef int(__cdecl* NorrowSendCommandFn)(const ResolvedAddress* address, const uint32_t* linkPair,
                                          const uint32_t* flagsPair, const cmdspec_t* command,
                                          const NamespacePair* namespaces, uint32_t namespaceCount,
                                          cmdspec_t** responses, uint32_t* responseCount,
                                          uint32_t* responseExpected, void* handle,
                                          const StepHook* hooks, uint32_t hookCount);
typedef void(__cdecl* NorrowTerminateFn)(void* handle);
typedef void(__cdecl* NorrowFreeResponseFn)(cmdspec_t* responses, uint32_t count);

#ifdef __cplusplus
}

static_assert(sizeof(cmdparam_t) == 28, "cmdparam_t size");
static_assert(offsetof(cmdparam_t, flag) == 8, "cmdparam_t layout");
static_assert(offsetof(cmdparam_t, children) == 12, "cmdparam_t layout");
static_assert(offsetof(cmdparam_t, child_count) == 16, "cmdparam_t layout");
static_assert(offsetof(cmdparam_t, attributes) == 20, "cmdparam_t layout");
static_assert(offsetof(cmdparam_t, attribute_count) == 24, "cmdparam_t layout");
static_assert(sizeof(cmdspec_t) == 2068, "cmdspec_t size");
static_assert(offsetof(cmdspec_t, operation) == 512, "cmdspec_t layout");
static_assert(offsetof(cmdspec_t, params) == 1024, "cmdspec_t layout");
static_assert(offsetof(cmdspec_t, param_count) == 1028, "cmdspec_t layout");
static_assert(offsetof(cmdspec_t, data) == 1032, "cmdspec_t layout");
static_assert(offsetof(cmdspec_t, data_size) == 1036, "cmdspec_t layout");
static_assert(offsetof(cmdspec_t, app_data_path) == 1040, "cmdspec_t layout");
static_assert(offsetof(cmdspec_t, app_data_mode) == 2064, "cmdspec_t layout");
static_assert(sizeof(ResolvedAddress) == 532, "ResolvedAddress size");
static_assert(offsetof(ResolvedAddress, address) == 4, "ResolvedAddress layout");
static_assert(offsetof(ResolvedAddress, cancel_check) == 516, "ResolvedAddress layout");
static_assert(offsetof(ResolvedAddress, transport_word) == 524, "ResolvedAddress layout");
static_assert(offsetof(ResolvedAddress, scope_id) == 528, "ResolvedAddress layout");
static_assert(sizeof(StepHook) == 16, "StepHook size");
static_assert(offsetof(StepHook, kind) == 12, "StepHook layout");
#endif
