// The library's exports, bound by name from ZorvikRecord.dll beside the test program, and a
// context filled the way a caller fills it.
#pragma once
#include <string>

#include "zorvik_record.h"

namespace recordtest {

struct RecordApi {
    HMODULE module = nullptr;
    decltype(&GetNEWROMW) getNewRomW = nullptr;
    decltype(&GetNEWROMA) getNewRomA = nullptr;
    decltype(&MakePLIdataW) makePliW = nullptr;
    decltype(&MakePLIdataA) makePliA = nullptr;
    decltype(&MakeNPLIdataW) makeNpliW = nullptr;
    decltype(&MakeNPLIdataA) makeNpliA = nullptr;
    decltype(&SavePLIdataW) saveW = nullptr;
    decltype(&SavePLIdataA) saveA = nullptr;
    decltype(&GetPLIdataW) getPliW = nullptr;
    decltype(&GetPLIdataA) getPliA = nullptr;
    bool complete = false;
};

// Loaded once per process and kept.
const RecordApi& Api();
PLIdataContextW WideContext(const std::wstring& folder);
PLIdataContextA AnsiContext(const std::string& folder);
// The record file that a save today creates for a name.
std::wstring TodaysRecordFile(const std::wstring& folder, const std::wstring& name);

}  // namespace recordtest
