// The questionnaire result file <data folder>\<type>_<model>.ini.
#pragma once
#include <string>
#include <vector>

namespace quest {

struct QuestionnaireRecord {
    std::wstring type;
    std::wstring model;
    std::wstring path;                       // computed by the write
    std::vector<int> answers;                // empty for a result without answers
    std::vector<std::wstring> linkedSerials;  // always empty in this program
};

// Common application data + \Brivane\ZORVIK, created when missing.
bool PrepareResultFolder(std::wstring& path);

// The answers as decimal numbers joined by ":" (empty text for no answers).
std::wstring JoinAnswers(const std::vector<int>& answers);

// Writes the file unless one of that name exists; true when written.
bool WriteResultIni(QuestionnaireRecord& record, const std::wstring& folder);

}  // namespace quest
