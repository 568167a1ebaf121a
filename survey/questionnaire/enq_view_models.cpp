// The three questionnaire types: which catalogue keys fill which combo box and which value
// text repeats which answer on the confirmation page.
#include "view_model.h"

namespace quest {

namespace {

// Turns a questionnaire type and a control id into catalogue keys and control texts. Static tables
// map combo boxes to runs of consecutive key numbers, and value texts to the combo box whose
// answer they repeat; ComboKeys picks the table by type name. The SetControlText overrides handle
// the ids of their own questions first and leave the others to EnqDialogVMBase. The type has to be
// set before a page is filled, because the keys are chosen by GetType().
std::wstring Key(int number)
{
    return L"PSVM" + std::to_wstring(number);
}

// PSVM254 (no choice) followed by the keys first..last.
std::vector<std::wstring> KeyRun(int first, int last)
{
    // The no-choice key takes index 0, so 255..268 gives 15 entries with PSVM255 at index 1.
    std::vector<std::wstring> keys{Key(254)};
    for (int n = first; n <= last; ++n)
        keys.push_back(Key(n));
    return keys;
}

// Both key bounds are inclusive.
struct ComboRow {
    int comboId;
    int firstKey;
    int lastKey;
};

const ComboRow kType1Combos[] = {
    {1006, 255, 268}, {1007, 269, 277}, {1008, 269, 277}, {1009, 278, 284}, {1030, 315, 316}};
const ComboRow kType2Combos[] = {
    {1006, 305, 307}, {1007, 308, 311}, {1008, 312, 314}, {1009, 315, 316}, {1030, 315, 316}};
const ComboRow kType3Combos[] = {
    {3002, 419, 422}, {3006, 425, 428}, {3010, 431, 434}, {3014, 437, 440}, {3018, 443, 446}, {3022, 449, 450}};

struct ValueRow {
    int valueId;
    int comboId;
};

const ValueRow kType1Values[] = {{1015, 1006}, {1016, 1007}, {1017, 1008}, {1018, 1009}, {1031, 1030}};
// Both 1018 and 1031 repeat combo 1009 here; InitConfirmPage hides 1031 for this type.
const ValueRow kType2Values[] = {{1015, 1006}, {1016, 1007}, {1017, 1008}, {1018, 1009}, {1031, 1009}};

template <size_t N>
const ComboRow* FindCombo(const ComboRow (&rows)[N], int comboId)
{
    for (const ComboRow& row : rows) {
        if (row.comboId == comboId)
            return &row;
    }
    return nullptr;
}

template <size_t N>
const ValueRow* FindValue(const ValueRow (&rows)[N], int valueId)
{
    for (const ValueRow& row : rows) {
        if (row.valueId == valueId)
            return &row;
    }
    return nullptr;
}

// Type 3 question q (0..5) has the ids 3000 + 4q (answer label) .. 3003 + 4q (value text).
constexpr int kType3LabelKeys[6] = {418, 424, 430, 436, 442, 448};

}  // namespace

std::vector<std::wstring> ComboKeys(const std::wstring& type, int comboId)
{
    const ComboRow* row = nullptr;
    if (type == L"ENQ_TYPE1")
        row = FindCombo(kType1Combos, comboId);
    else if (type == L"ENQ_TYPE2")
        row = FindCombo(kType2Combos, comboId);
    else if (type == L"ENQ_TYPE3")
        row = FindCombo(kType3Combos, comboId);
    // An unknown type or an id outside its table gives an empty list, without even the no-choice
    // entry.
    return row ? KeyRun(row->firstKey, row->lastKey) : std::vector<std::wstring>();
}

void EnqDlgVM_GA::SetControlText(int controlId)
{
    if (controlId >= 1006 && controlId <= 1031) {
        if (FindCombo(kType1Combos, controlId)) {
            FillCombo(controlId, ComboKeys(GetType(), controlId));
            return;
        }
        if (const ValueRow* value = FindValue(kType1Values, controlId)) {
            ShowStoredText(value->valueId, value->comboId);
            return;
        }
    }
    EnqDialogVMBase::SetControlText(controlId);
}

void EnqDlgVM_Home::SetControlText(int controlId)
{
    if (FindCombo(kType2Combos, controlId)) {
        FillCombo(controlId, ComboKeys(GetType(), controlId));
        return;
    }
    if (const ValueRow* value = FindValue(kType2Values, controlId)) {
        ShowStoredText(value->valueId, value->comboId);
        return;
    }
    EnqDialogVMBase::SetControlText(controlId);
}

void EnqDlgVM_Type3::Detach()
{
    if (!page())
        return;
    // Only the answer page has combo boxes to read; the confirmation page shows the stored choices
    // as texts.
    if (pageKind() == kAnswerPage)
        StoreChoices(kType3AnswerIds, std::size(kType3AnswerIds));
    RestorePageLook();
}

void EnqDlgVM_Type3::SetControlText(int controlId)
{
    // The bounds also keep the question index below within 0..5, the size of kType3LabelKeys.
    if (controlId < 3000 || controlId > 3023) {
        EnqDialogVMBase::SetControlText(controlId);
        return;
    }
    // For 3014 the question is 3 and the base 3012, so offset 2 selects the combo box; 3015 has
    // offset 3 and repeats the choice of 3014.
    const int question = (controlId - 3000) / 4;
    const int base = 3000 + 4 * question;
    switch (controlId - base) {
    case 0:
    case 1:
        SetItemText(controlId, Text(Key(kType3LabelKeys[question]).c_str()));
        break;
    case 2:
        FillCombo(controlId, ComboKeys(GetType(), controlId));
        break;
    default:
        ShowStoredText(controlId, base + 2);
        break;
    }
}

void EnqDlgVM_Type3::GetAnswers(std::vector<int>& answers)
{
    CollectAnswers(kType3AnswerIds, std::size(kType3AnswerIds), answers);
}

}  // namespace quest
