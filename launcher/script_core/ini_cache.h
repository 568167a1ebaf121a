// CIniCache: every script file of the launcher, read whole once and kept parsed for the run.
#pragma once
#include <windows.h>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ini_tokenizer.h"
#include "lock.h"

class CIniCache {
public:
    CIniCache();
    ~CIniCache();
    CIniCache(const CIniCache&) = delete;
    CIniCache& operator=(const CIniCache&) = delete;

    void Clear();
    bool KeyExists(const std::wstring& file, const std::wstring& section, const std::wstring& key);
    // First value of the key; empty when anything is missing.
    std::wstring GetString(const std::wstring& file, const std::wstring& section, const std::wstring& key);
    // Replaces out by all values; 0 and out untouched when the key is missing.
    int GetValues(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                  ValueList& out);
    DWORD GetUInt(const std::wstring& file, const std::wstring& section, const std::wstring& key);
    int GetIntList(const std::wstring& file, const std::wstring& section, const std::wstring& key,
                   std::vector<int>& out);
    // All lines of the section in file order; false when the section or file is missing.
    bool GetSection(const std::wstring& file, const std::wstring& section, std::vector<IniLine>& out);

    struct Section;
    struct FileEntry;

private:
    const FileEntry* FindOrParseFile(const std::wstring& file);
    bool ParseFile(const std::wstring& path, FileEntry& entry);
    const Section* FindSection(const std::wstring& file, const std::wstring& section);
    const IniLine* FindLine(const std::wstring& file, const std::wstring& section, const std::wstring& key);
    std::vector<std::wstring> TakeLog();

    // One lock for every public operation, waited on without time-out. A critical section rather
    // than a kernel mutex: the same exclusion within the process, without a kernel call per read.
    lock::CriticalSection lock_;
    std::map<std::wstring, std::unique_ptr<FileEntry>> files_;  // by exact path
    std::vector<std::wstring> pendingLog_;                      // log lines of the last parse
};
