// Install records: one registry key per install below the launcher's key, at most four per month,
// and the XML report of the month's records handed to the usage-log library.
#pragma once
#include <windows.h>

#include "action_dispatch.h"
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace install_log {

constexpr wchar_t kInstalledLogPath[] = L"SOFTWARE\\BRIVANE\\KELVOR4\\InstalledLog";
constexpr int kRecordsPerMonth = 4;

// One record: the fifteen values in the order they are written.
using Record = std::vector<std::pair<std::wstring, std::wstring>>;

// "KELVOR_" + device id + "_" + CD type.
std::wstring ApplicationKeyName(const std::wstring& deviceId, const std::wstring& cdType);
// The application key name followed by the two-digit year and month of the UTC date.
std::wstring MonthKeyName(const std::wstring& applicationKey, const SYSTEMTIME& utc);

// Local time with its offset from UTC, "2024-07-01T09:30:00+02:00". The bias is in minutes as
// Windows counts it (UTC = local + bias) and must be the one in effect, daylight saving included.
std::wstring FormatInstallDate(const SYSTEMTIME& local, long biasMinutes);
// Now, with the bias in effect now.
std::wstring CurrentInstallDate();

// Gathers the record: variable reads through the function given; the screen size comes from the
// action's parameter section and the date from the caller.
Record GatherRecord(const std::function<std::wstring(const wchar_t* variable)>& variable,
                    const std::wstring& screenSize, const std::wstring& installDate);

enum class StoreResult { Stored, MonthFull, Failed };

// Keeps only the month key below the application key (older months are deleted with their
// records) and stores the record under the first free number of the month. The key paths are
// relative to root (HKEY_LOCAL_MACHINE in the product).
StoreResult StoreRecord(HKEY root, const std::wstring& applicationKeyPath, const std::wstring& monthKeyName,
                        const Record& record, int* number = nullptr);

// The records of one month in enumeration order; each as the value names of the XML report with
// their stored texts (at most 511 characters; a missing value reads as empty).
std::vector<Record> ReadMonthRecords(HKEY root, const std::wstring& monthKeyPath);

// "<Application Name="KELVOR">" + one "<Install>" element per record + "</Application>"; every
// value is escaped for XML.
std::wstring BuildInstallLogXml(const std::vector<Record>& records);

// Deletes the key and one level of sub-keys below it; false when a step fails. Never loops on a
// sub-key that cannot be deleted.
bool DeleteKeyWithSubKeys(HKEY root, const std::wstring& keyPath);

// Hands the report to the usage-log library's WriteAppInfoW (month key name, "DruvexSetup", XML).
// The library is loaded by path (a relative one against the source folder) with what it depends
// on from its own folder and the system folder. The text of a failure goes to the log function;
// true when the library reported success.
bool ReportToUsageLog(const std::wstring& library, const std::wstring& sourceFolder, const std::wstring& monthKeyName,
                      const std::wstring& xml, const std::function<void(const std::wstring&)>& log);

}  // namespace install_log

// SAVE_ZORVIKLOG: stores this install's record under HKEY_LOCAL_MACHINE and reports the month's
// records to the usage-log library that DLL names.
void DoSaveZorvikLog(CScriptEngine& engine, const ActionCall& call);
