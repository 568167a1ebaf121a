// Tessline's log writers: the library log through QalvoLogger, configured by ostrelbase.ini
// and BRIVANE_ZK_OSTREL_COMLIB_LOGGING, and the CryptoAPI error log tessPli.log.
#pragma once
#include <string>

#include "log_config.h"

namespace tess {

void setModuleName(const std::wstring& name);
const std::wstring& moduleName();

// Formats with the swprintf conventions (%ls wide, %hs narrow), cut at 1024 characters.
void WriteLog(const char* sourceFile, int line, int level, int code, const wchar_t* format, ...);
void WriteTessPliLog(const wchar_t* message, unsigned long errorCode);

// Builds the configuration the next line would be written with; false means no line at all.
bool buildLogConfig(LogConfig& config);
// The same with a given ostrelbase.ini.
bool buildLogConfigFrom(const std::wstring& ini, LogConfig& config);

}  // namespace tess

#define TESS_LOG(level, code, ...) ::tess::WriteLog(__FILE__, __LINE__, (level), (code), __VA_ARGS__)
#define TESS_INFO(code, ...) TESS_LOG(LOG_INFO, (code), __VA_ARGS__)
#define TESS_ERROR(code, ...) TESS_LOG(LOG_ERROR, (code), __VA_ARGS__)
#define TESS_DETAIL(code, ...) TESS_LOG(LOG_DETAIL, (code), __VA_ARGS__)
