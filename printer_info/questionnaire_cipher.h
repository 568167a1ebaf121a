// Encipherment of a questionnaire body with the cipher parameters of the printer's start response.
#pragma once
#include <string>
#include <vector>

#include "tessline.h"
#include "text.h"

namespace tess {

int EncryptQuestionnaireData(const TessPLIRecord* source, std::vector<uint8_t>& enciphered, const wchar_t* format,
                             const wchar_t* baseKey, const PairList& startPairs, std::wstring& checksum);

}  // namespace tess
