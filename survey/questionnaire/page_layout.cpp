// The pages of types 1 and 2 share one template: type 2 has four questions, so its rows move
// one row down and the fifth row is hidden; some languages need the taller labels.
#include "page_layout.h"

#include <algorithm>

#include "view_model.h"

namespace quest {

namespace {

// Fills a freshly created page and arranges it for its questionnaire type and language. Each
// initialiser attaches the view model to the page, has it set the texts, adjusts the rows where
// types 1 and 2 share a template, and places the window last. Language groups decide which of two
// labels for the same question is visible. The rectangle kept by the view model carries the window
// position from one page to the next.
const wchar_t* const kGroupW[] = {L"French", L"German", L"Hungarian", L"Italian", L"Portuguese", L"Rumanian", L"Spanish"};
const wchar_t* const kGroupE[] = {L"Japanese", L"Lithuanian", L"Simplified_Chinese", L"Traditional_Chinese"};

template <size_t N>
bool InGroup(const wchar_t* const (&group)[N], const std::wstring& language)
{
    // The comparison is exact, including case and underscores; a name in neither group gets the
    // normal labels.
    return std::any_of(std::begin(group), std::end(group), [&](const wchar_t* name) { return language == name; });
}

void Show(HWND page, int id, bool visible)
{
    // An id that the template lacks is skipped.
    if (HWND control = GetDlgItem(page, id))
        ShowWindow(control, visible ? SW_SHOW : SW_HIDE);
}

// Shows the first control and hides the second.
void ChooseLabel(HWND page, bool tall, int normalId, int tallId)
{
    Show(page, tall ? tallId : normalId, true);
    Show(page, tall ? normalId : tallId, false);
}

// The control's rectangle in the page's logical client coordinates. On a mirrored page the
// mapping turns the screen's left edge into the control's right edge; the smaller x is the
// logical left edge either way.
RECT ClientRectOf(HWND page, int id)
{
    RECT rect{};
    HWND control = GetDlgItem(page, id);
    // A missing control yields an all-zero rectangle.
    if (!control)
        return rect;
    GetWindowRect(control, &rect);
    POINT corners[2] = {{rect.left, rect.top}, {rect.right, rect.bottom}};
    ScreenToClient(page, &corners[0]);
    ScreenToClient(page, &corners[1]);
    return RECT{std::min(corners[0].x, corners[1].x), std::min(corners[0].y, corners[1].y),
                std::max(corners[0].x, corners[1].x), std::max(corners[0].y, corners[1].y)};
}

void MoveDown(HWND page, const int* ids, size_t count, int distance)
{
    for (size_t i = 0; i < count; ++i) {
        const RECT rect = ClientRectOf(page, ids[i]);
        // Only the position changes: SWP_NOSIZE makes the two zero sizes ignored, and the tab
        // order stays as it was.
        SetWindowPos(GetDlgItem(page, ids[i]), nullptr, rect.left, rect.top + distance, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void SetTexts(EnqDialogVMBase* model, std::initializer_list<int> ids)
{
    for (int id : ids)
        model->SetControlText(id);
}

// First show of the answer page: centred on the screen, minimised and flashing so that the
// user notices it without it taking the focus; later shows come back where the user left it.
void PlaceAnswerPage(HWND page, EnqDialogVMBase* model)
{
    RECT saved{};
    model->GetSavedRect(saved);
    // An empty saved rectangle means that the page has not been placed before.
    if (saved.right - saved.left >= 1 && saved.bottom - saved.top >= 1) {
        MoveWindow(page, saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top, FALSE);
        return;
    }
    RECT rect{};
    GetWindowRect(page, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // RunPage opens pages without an owner, so the page is normally centred on the primary screen;
    // a parent's rectangle is used only if there is one.
    RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    if (HWND parent = GetParent(page))
        GetWindowRect(parent, &area);
    // With a width of 600 on a screen 1920 wide, x is (1920 - 600) / 2 = 660.
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    // The outer max wins when the page is larger than the screen: the top left corner stays at 0
    // and the overflow goes to the right and bottom.
    x = std::max(0, std::min(x, GetSystemMetrics(SM_CXSCREEN) - width));
    y = std::max(0, std::min(y, GetSystemMetrics(SM_CYSCREEN) - height));
    SetWindowPos(page, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(page, SW_MINIMIZE);
    // FLASHW_TIMERNOFG keeps the taskbar button flashing until the window comes to the foreground.
    FLASHWINFO flash{sizeof flash, page, FLASHW_TRAY | FLASHW_TIMERNOFG, 1000, 0};
    FlashWindowEx(&flash);
}

// The size is not checked here, unlike in PlaceAnswerPage: this relies on an answer page having
// been shown before and its rectangle kept.
void MoveToSavedRect(HWND page, EnqDialogVMBase* model)
{
    RECT saved{};
    model->GetSavedRect(saved);
    MoveWindow(page, saved.left, saved.top, saved.right - saved.left, saved.bottom - saved.top, FALSE);
}

}  // namespace

bool IsTallSecondLabelLanguage(const std::wstring& language)
{
    return InGroup(kGroupW, language);
}

bool IsTallLabelLanguage(const std::wstring& language)
{
    return InGroup(kGroupE, language);
}

BOOL InitAnswerPage(HWND page, EnqDialogVMBase* model, const std::wstring& language)
{
    if (!model)
        return FALSE;
    // Attaching comes first because SetControlText receives only an id, so the model must already
    // know the page.
    model->Attach(page, kAnswerPage);
    // Both variants of a label get their text, so either can be shown afterwards.
    SetTexts(model, {1021, 1022, 1000, 1001, 1002, 1003, 1004, 1023, 1025, 1028, 1032, 1006, 1007, 1008, 1009, 1030});
    if (model->GetType() == L"ENQ_TYPE2") {
        Show(page, 1022, true);
        const bool tallSecond = IsTallSecondLabelLanguage(language);
        const bool tallFourth = IsTallLabelLanguage(language);
        ChooseLabel(page, tallSecond, 1002, 1025);
        ChooseLabel(page, tallFourth, 1004, 1023);
        // The row pitch is measured before anything moves. With the first two combo boxes at y 40
        // and 70 it is 30, and each listed control moves down by 30.
        const int distance = ClientRectOf(page, 1007).top - ClientRectOf(page, 1006).top;
        // Only the visible variant of a label is moved; the hidden one keeps its template
        // position.
        const int rows[] = {1001, tallSecond ? 1025 : 1002, 1003, tallFourth ? 1023 : 1004, 1006, 1007, 1008, 1009};
        MoveDown(page, rows, std::size(rows), distance);
        for (int id : {1028, 1030, 1032})
            Show(page, id, false);
    } else {
        // With five questions the rows stay where the template puts them, and only the fifth label
        // has a variant to choose.
        for (int id : {1022, 1023, 1025})
            Show(page, id, false);
        ChooseLabel(page, IsTallLabelLanguage(language), 1028, 1032);
    }
    PlaceAnswerPage(page, model);
    return FALSE;
}

BOOL InitConfirmPage(HWND page, EnqDialogVMBase* model, const std::wstring& language)
{
    if (!model)
        return FALSE;
    model->Attach(page, kConfirmPage);
    SetTexts(model, {1020, 1019, 1014, 1010, 1011, 1012, 1013, 1024, 1026, 1029, 1033, 1015, 1016, 1017, 1018, 1031});
    if (model->GetType() == L"ENQ_TYPE2") {
        const bool tallSecond = IsTallSecondLabelLanguage(language);
        const bool tallFourth = IsTallLabelLanguage(language);
        ChooseLabel(page, tallSecond, 1011, 1026);
        ChooseLabel(page, tallFourth, 1013, 1024);
        // Same measure as on the answer page, taken from the first two value texts.
        const int distance = ClientRectOf(page, 1016).top - ClientRectOf(page, 1015).top;
        const int rows[] = {1010, tallSecond ? 1026 : 1011, 1012, tallFourth ? 1024 : 1013, 1015, 1016, 1017, 1018};
        MoveDown(page, rows, std::size(rows), distance);
        for (int id : {1029, 1031, 1033})
            Show(page, id, false);
    } else {
        for (int id : {1024, 1026})
            Show(page, id, false);
        ChooseLabel(page, IsTallLabelLanguage(language), 1029, 1033);
    }
    MoveToSavedRect(page, model);
    return FALSE;
}

BOOL InitType3AnswerPage(HWND page, EnqDialogVMBase* model)
{
    if (!model)
        return FALSE;
    model->Attach(page, kAnswerPage);
    // The label ids advance by 4 per question and the combo ids follow at label + 2; no rows move,
    // so no language is needed.
    SetTexts(model, {1021, 1022, 1000, 3000, 3004, 3008, 3012, 3016, 3020, 3002, 3006, 3010, 3014, 3018, 3022});
    PlaceAnswerPage(page, model);
    return FALSE;
}

BOOL InitType3ConfirmPage(HWND page, EnqDialogVMBase* model)
{
    if (!model)
        return FALSE;
    model->Attach(page, kConfirmPage);
    SetTexts(model, {1020, 1019, 1014, 3001, 3005, 3009, 3013, 3017, 3021, 3003, 3007, 3011, 3015, 3019, 3023});
    MoveToSavedRect(page, model);
    return FALSE;
}

}  // namespace quest
