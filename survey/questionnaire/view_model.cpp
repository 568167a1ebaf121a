// The view-model base: attaching to a page, the texts every type shares, the combo boxes and
// the choices kept between the answer and the confirmation page.
#include "view_model.h"

#include <algorithm>

#include "language_table.h"

namespace quest {

// The order fixes each answer's position in the result. These constants can be used from other
// files only because view_model.h declares them extern; without that include they would be private
// to this one.
const int kAnswerIds[5] = {1006, 1007, 1008, 1009, 1030};
const int kType3AnswerIds[6] = {3002, 3006, 3010, 3014, 3018, 3022};

namespace {

// One question or button text and the controls that show it. For questions the slots run: answer
// page, confirmation page, then the tall labels of each where they exist. Filling all of them lets
// the layout choose which one is visible.
struct BaseTextRow {
    int ids[4];               // controls showing this text (0 = unused slot)
    const wchar_t* type1Key;  // key for ENQ_TYPE1
    const wchar_t* otherKey;  // key for the other types
};

const BaseTextRow kBaseTexts[] = {
    {{1001, 1010, 0, 0}, L"PSVM250", L"PSVM301"},
    {{1002, 1011, 1025, 1026}, L"PSVM251", L"PSVM302"},
    {{1003, 1012, 0, 0}, L"PSVM252", L"PSVM303"},
    {{1004, 1013, 1023, 1024}, L"PSVM253", L"PSVM304"},
    {{1028, 1029, 1032, 1033}, L"PSVM304", L"PSVM304"},
    {{1019, 0, 0, 0}, L"PSVM208", L"PSVM208"},
    {{1020, 0, 0, 0}, L"PSVM207", L"PSVM207"},
    {{1021, 0, 0, 0}, L"PSVM38", L"PSVM38"},
    {{1022, 0, 0, 0}, L"PSVM300", L"PSVM300"},
};

// Expects a real control id: 0 marks unused slots and would match the first row. Null means the id
// has no shared text.
const BaseTextRow* FindBaseText(int controlId)
{
    for (const BaseTextRow& row : kBaseTexts) {
        if (std::find(std::begin(row.ids), std::end(row.ids), controlId) != std::end(row.ids))
            return &row;
    }
    return nullptr;
}

bool IsExistingFile(const std::wstring& path)
{
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The rectangle the page has when it is not minimised.
RECT RestoredWindowRect(HWND page)
{
    // A minimised window reports a position off the screen, so its normal position is read
    // instead. If that query fails, the plain window rectangle is used.
    RECT rect{};
    if (IsIconic(page)) {
        WINDOWPLACEMENT placement{sizeof placement};
        if (GetWindowPlacement(page, &placement))
            return placement.rcNormalPosition;
    }
    GetWindowRect(page, &rect);
    return rect;
}

}  // namespace

// A path set beforehand wins, and the standard location is looked up only when there is none. This
// only checks that the file is there; the texts are looked up later, one key at a time.
bool EnqDialogVMBase::LoadCatalog()
{
    if (catalog_.path().empty())
        catalog_.SetPath(survey::ResolveMessageFilePath());
    return !catalog_.path().empty() && IsExistingFile(catalog_.path());
}

// SetModel has to come first, since the title contains the model. There is room for just one
// page's previous icons and picture, so the old page must be detached before a new one is
// attached, or its originals are lost.
void EnqDialogVMBase::Attach(HWND page, int kind)
{
    page_ = page;
    kind_ = kind;
    // WM_SETICON and STM_SETIMAGE return the image they replace, which is kept so that Detach can
    // put it back.
    previousSmallIcon_ = reinterpret_cast<HICON>(
        SendMessageW(page, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(resources_.smallIcon)));
    previousBigIcon_ = reinterpret_cast<HICON>(
        SendMessageW(page, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(resources_.bigIcon)));
    // A separate flag is needed because a null previous picture can mean either that the control
    // was empty or that the page has no picture control.
    pictureReplaced_ = false;
    if (HWND picture = GetDlgItem(page, 1005)) {
        previousPicture_ = reinterpret_cast<HBITMAP>(
            SendMessageW(picture, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(resources_.picture)));
        pictureReplaced_ = true;
    }
    const wchar_t* titleKey = kind == kConfirmPage ? L"PSVM204" : L"PSVM201";
    SetWindowTextW(page, (L"Brivane " + model_ + L" " + Text(titleKey)).c_str());
}

void EnqDialogVMBase::Detach()
{
    if (!page_)
        return;
    // Choices are read from the live combo boxes, so this must come before RestorePageLook clears
    // the page handle. Leaving a confirmation page stores nothing, and a second call does nothing.
    if (kind_ == kAnswerPage)
        StoreChoices(kAnswerIds, std::size(kAnswerIds));
    RestorePageLook();
}

void EnqDialogVMBase::RestorePageLook()
{
    // Saved on leaving either kind of page, so a move of the confirmation page is carried along
    // too.
    savedRect_ = RestoredWindowRect(page_);
    if (pictureReplaced_)
        SendMessageW(GetDlgItem(page_, 1005), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(previousPicture_));
    SendMessageW(page_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(previousSmallIcon_));
    SendMessageW(page_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(previousBigIcon_));
    pictureReplaced_ = false;
    previousPicture_ = nullptr;
    previousSmallIcon_ = previousBigIcon_ = nullptr;
    page_ = nullptr;
    kind_ = kNoPage;
}

bool EnqDialogVMBase::IsRightToLeft()
{
    return Text(L"RTLREADING") == L"1";
}

// Ids that are not known here are left untouched. The type compared is the one given to SetType,
// not the result of GetType. For example, 1025 shows PSVM251 for ENQ_TYPE1 and PSVM302 otherwise.
void EnqDialogVMBase::SetControlText(int controlId)
{
    if (controlId == 1000) {
        SetItemText(controlId, Text(L"PSVM202") + L"\n" + Text(L"PSVM203"));
        return;
    }
    if (controlId == 1014) {
        SetItemText(controlId, Text(L"PSVM205") + L"\n" + Text(L"PSVM206"));
        return;
    }
    const BaseTextRow* row = FindBaseText(controlId);
    if (!row)
        return;
    SetItemText(controlId, Text(type_ == L"ENQ_TYPE1" ? row->type1Key : row->otherKey));
}

// Reports the choices stored when an answer page was last detached, not what is selected on a page
// that is still open.
void EnqDialogVMBase::GetAnswers(std::vector<int>& answers)
{
    CollectAnswers(kAnswerIds, std::size(kAnswerIds), answers);
}

void EnqDialogVMBase::SetItemText(int controlId, const std::wstring& text)
{
    SetDlgItemTextW(page_, controlId, text.c_str());
}

void EnqDialogVMBase::FillCombo(int comboId, const std::vector<std::wstring>& keys)
{
    HWND combo = GetDlgItem(page_, comboId);
    if (!combo)
        return;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (size_t i = 0; i < keys.size(); ++i) {
        textBuffer_ = Text(keys[i].c_str());
        // CB_INSERTSTRING keeps the order of the keys even in a sorted combo box, where
        // CB_ADDSTRING would not. The order matters because the entry's index is the answer
        // written to the result.
        SendMessageW(combo, CB_INSERTSTRING, i, reinterpret_cast<LPARAM>(textBuffer_.c_str()));
    }
    auto stored = answers_.find(comboId);
    SendMessageW(combo, CB_SETCURSEL, stored == answers_.end() ? 0 : stored->second.index, 0);
}

// Uses the text saved with the choice, as the combo box it came from is no longer at hand on the
// confirmation page. A question without a stored choice shows empty.
void EnqDialogVMBase::ShowStoredText(int valueId, int comboId)
{
    auto stored = answers_.find(comboId);
    SetItemText(valueId, stored == answers_.end() ? std::wstring() : stored->second.text);
}

void EnqDialogVMBase::StoreChoices(const int* comboIds, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        HWND combo = GetDlgItem(page_, comboIds[i]);
        // A combo box that is not on the page keeps whatever was stored for it before. One that is
        // there but has no selection is stored as index 0 with an empty text.
        if (!combo)
            continue;
        StoredAnswer answer;
        const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
        if (index != CB_ERR) {
            answer.index = static_cast<int>(index);
            const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, index, 0);
            if (length > 0) {
                // CB_GETLBTEXTLEN does not count the terminating null, so a text of 5 characters
                // needs room for 6; assigning from c_str() then drops the extra one.
                textBuffer_.assign(static_cast<size_t>(length) + 1, L'\0');
                SendMessageW(combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(&textBuffer_[0]));
                answer.text.assign(textBuffer_.c_str());
            }
        }
        answers_[comboIds[i]] = answer;
    }
}

// Adds one number per id, with 0 for a missing choice, so positions never shift. If only 1007 were
// stored, with index 3, the list would be 0, 3, 0, 0, 0.
void EnqDialogVMBase::CollectAnswers(const int* comboIds, size_t count, std::vector<int>& answers) const
{
    answers.clear();
    for (size_t i = 0; i < count; ++i) {
        auto stored = answers_.find(comboIds[i]);
        answers.push_back(stored == answers_.end() ? 0 : stored->second.index);
    }
}

// Returns null both for an unknown type and for a catalogue that is not there. The caller must
// still call SetType and SetModel before attaching a page. An empty path leaves the choice of
// catalogue to LoadCatalog.
std::unique_ptr<EnqDialogVMBase> CreateViewModelForCatalog(const std::wstring& type, const std::wstring& catalogPath)
{
    std::unique_ptr<EnqDialogVMBase> model;
    if (type == L"ENQ_TYPE1")
        model = std::make_unique<EnqDlgVM_GA>();
    else if (type == L"ENQ_TYPE2")
        model = std::make_unique<EnqDlgVM_Home>();
    else if (type == L"ENQ_TYPE3")
        model = std::make_unique<EnqDlgVM_Type3>();
    if (!model)
        return nullptr;
    if (!catalogPath.empty())
        model->SetCatalogPath(catalogPath);
    if (!model->LoadCatalog())
        return nullptr;
    return model;
}

std::unique_ptr<EnqDialogVMBase> CreateViewModel(const std::wstring& type)
{
    return CreateViewModelForCatalog(type, std::wstring());
}

}  // namespace quest
