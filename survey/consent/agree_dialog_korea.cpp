// The Korean variant: the consent boxes stay disabled until the user confirms being over 14,
// directly or through the select-all box.
#include "agree_dialog.h"

#include "resource.h"

namespace consent {

AgreeDialogKorea::AgreeDialogKorea(AgreeOptions options) : AgreeDialog(IDD_AGREE_KOREA, std::move(options))
{
    // Replaces kAgeNotAsked, so this variant records an age answer of 0 or 1.
    age_ = 0;
}

BOOL AgreeDialogKorea::OnInitDialog()
{
    // The base fills in the stored answers first; disabling the boxes afterwards leaves their
    // check marks as they are.
    const BOOL result = AgreeDialog::OnInitDialog();
    SetItemText(L"PSVM405", IDC_AGE_TEXT);
    SetItemText(L"PSVM411", IDC_AGE_CHECK);
    EnableConsentBoxes(false);
    return result;
}

void AgreeDialogKorea::EnableConsentBoxes(bool enable)
{
    EnableWindow(Item(IDC_SERVICE_CHECK), enable);
    EnableWindow(Item(IDC_ANALYSIS_CHECK), enable);
}

// Copies the select-all state to the other three boxes, the age box included, so ticking it also
// confirms the age and unlocks the consent boxes.
void AgreeDialogKorea::SyncAllBoxes()
{
    const bool all = IsChecked(IDC_SELECT_ALL);
    SetCheck(IDC_SERVICE_CHECK, all);
    SetCheck(IDC_ANALYSIS_CHECK, all);
    SetCheck(IDC_AGE_CHECK, all);
    EnableConsentBoxes(all);
}

bool AgreeDialogKorea::OnCommand(WORD id, WORD code)
{
    // Caught before the base class, whose own handling would leave the age box and the locking
    // alone.
    if (code == BN_CLICKED && id == IDC_SELECT_ALL) {
        SyncAllBoxes();
        return true;
    }
    if (code == BN_CLICKED && id == IDC_AGE_CHECK) {
        if (IsChecked(IDC_AGE_CHECK)) {
            EnableConsentBoxes(true);
        } else {
            // Select-all must be cleared first, because SyncAllBoxes copies its state: both
            // consents are then withdrawn and locked.
            UncheckAll();
            SyncAllBoxes();
        }
        return true;
    }
    return AgreeDialog::OnCommand(id, code);
}

void AgreeDialogKorea::OnOK()
{
    // Set before the base call, which copies age_ into the stored answers.
    age_ = IsChecked(IDC_AGE_CHECK) ? 1 : 0;
    AgreeDialog::OnOK();
}

}  // namespace consent
