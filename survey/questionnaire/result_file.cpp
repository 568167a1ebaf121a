// The first result for a type and model is the one that counts: an existing file is never
// touched. The file is written through the private-profile functions, so a new one is 8-bit text.
#include "result_file.h"

#include <windows.h>

#include "data_folder.h"

namespace quest {

namespace {

bool IsExistingFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

bool PrepareResultFolder(std::wstring& path)
{
    return survey::PrepareDataFolder(path);
}

std::wstring JoinAnswers(const std::vector<int>& answers)
{
    std::wstring text;
    for (int answer : answers)
        text += std::to_wstring(answer) + L":";
    if (!text.empty())
        text.pop_back();
    return text;
}

bool WriteResultIni(QuestionnaireRecord& record, const std::wstring& folder)
{
    record.path = folder + L"\\" + record.type + L"_" + record.model + L".ini";
    if (IsExistingFile(record.path))
        return false;
    const wchar_t* path = record.path.c_str();
    for (size_t i = 0; i < record.linkedSerials.size(); ++i)
        WritePrivateProfileStringW(L"linked", (L"sn" + std::to_wstring(i)).c_str(), record.linkedSerials[i].c_str(), path);
    WritePrivateProfileStringW(L"linked", L"cnt", std::to_wstring(record.linkedSerials.size()).c_str(), path);
    WritePrivateProfileStringW(L"Questionnaire", L"enq", JoinAnswers(record.answers).c_str(), path);
    return true;
}

}  // namespace quest
