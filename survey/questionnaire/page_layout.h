// Page initialisers run on WM_INITDIALOG: texts, the per-type row layout and the placement.
#pragma once
#include <windows.h>

#include <string>

namespace quest {

class EnqDialogVMBase;

// Language groups of the page layouts (folder names of the language table).
bool IsTallSecondLabelLanguage(const std::wstring& language);  // group W
bool IsTallLabelLanguage(const std::wstring& language);        // group E

// Each returns FALSE: the focus is set when the page is shown. language is the page's language
// folder name (the same as the catalogue's).
BOOL InitAnswerPage(HWND page, EnqDialogVMBase* model, const std::wstring& language);
BOOL InitConfirmPage(HWND page, EnqDialogVMBase* model, const std::wstring& language);
BOOL InitType3AnswerPage(HWND page, EnqDialogVMBase* model);
BOOL InitType3ConfirmPage(HWND page, EnqDialogVMBase* model);

}  // namespace quest
