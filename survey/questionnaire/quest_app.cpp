// The program is single-threaded: a message-only window receives the page steps as posted
// messages and runs each page as a modal dialog without owner, so the installer's broadcast
// of the close message reaches the page that is open.
#include "quest_app.h"

#include "close_message.h"
#include "command_line.h"
#include "instance_mutexes.h"
#include "language_table.h"
#include "page_layout.h"
#include "resource_ids.h"
#include "result_file.h"

namespace quest {

namespace {

// Runs one questionnaire from the command line to the result file. RunQuestionnaire checks the
// arguments, takes the mutexes, builds the view model and creates a hidden step window, whose
// first posted message opens the answer page. Each page runs modally inside the step window's
// procedure, and its result decides which step is posted next: the other page, the result write or
// the close. The dialog procedures reach the running program through g_currentPage, which is set
// only while a page is open.
constexpr wchar_t kWindowClass[] = L"ZORVIKQUEST";

// What the dialog procedures need of the running program; set before every page.
struct PageController {
    QuestApp* app = nullptr;
    HWND page = nullptr;
    bool type3 = false;
    std::wstring language;
};

// Null outside RunPage; the dialog procedures then leave messages to the default handling.
PageController* g_currentPage = nullptr;

bool IsType3(const QuestApp& app)
{
    return app.type == L"ENQ_TYPE3";
}

// Can run twice for one page: on the close message, and again when EndDialog leads to WM_DESTROY.
void DetachPage(PageController& controller)
{
    if (controller.app->viewModel)
        controller.app->viewModel->Detach();
    controller.page = nullptr;
}

// The close message leaves any page with its own result, which closes the program without a result.
bool HandleCloseMessage(PageController& controller, HWND dialog, UINT message)
{
    // A close message of 0 would match WM_NULL, so it counts as not registered.
    if (controller.app->closeMessage == 0 || message != controller.app->closeMessage)
        return false;
    DetachPage(controller);
    EndDialog(dialog, PAGE_CLOSED_BY_MESSAGE);
    return true;
}

bool EndsPage(int id, std::initializer_list<int> ids)
{
    for (int candidate : ids) {
        if (id == candidate)
            return true;
    }
    return false;
}

INT_PTR CALLBACK AnswerPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    PageController* controller = g_currentPage;
    if (!controller)
        return FALSE;
    if (HandleCloseMessage(*controller, dialog, message))
        return TRUE;
    EnqDialogVMBase* model = controller->app->viewModel.get();
    switch (message) {
    case WM_INITDIALOG:
        controller->page = dialog;
        return controller->type3 ? InitType3AnswerPage(dialog, model)
                                 : InitAnswerPage(dialog, model, controller->language);
    case WM_SHOWWINDOW:
        // The initialisers return FALSE to keep the dialog manager from setting the focus; the
        // first combo box gets it here.
        SetFocus(GetDlgItem(dialog, controller->type3 ? 3002 : IDC_Q1_COMBO));
        return TRUE;
    case WM_COMMAND:
        if (!EndsPage(LOWORD(wParam), {IDCANCEL, IDC_NEXT, IDC_NO_ANSWER}))
            return FALSE;
        // The button id becomes the return value of DialogBoxParamW, which ShowAnswerPage
        // evaluates.
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    case WM_DESTROY:
        // WM_DESTROY reaches the dialog before its child windows are destroyed, so the view model
        // can still read the combo boxes.
        DetachPage(*controller);
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR CALLBACK ConfirmPageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    PageController* controller = g_currentPage;
    if (!controller)
        return FALSE;
    if (HandleCloseMessage(*controller, dialog, message))
        return TRUE;
    EnqDialogVMBase* model = controller->app->viewModel.get();
    switch (message) {
    case WM_INITDIALOG:
        controller->page = dialog;
        return controller->type3 ? InitType3ConfirmPage(dialog, model)
                                 : InitConfirmPage(dialog, model, controller->language);
    case WM_SHOWWINDOW:
        return TRUE;
    case WM_COMMAND:
        if (!EndsPage(LOWORD(wParam), {IDCANCEL, IDC_SEND, IDC_BACK}))
            return FALSE;
        EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    case WM_DESTROY:
        DetachPage(*controller);
        return FALSE;
    default:
        return FALSE;
    }
}

INT_PTR RunPage(QuestApp& app, int templateId, DLGPROC procedure)
{
    // One static controller is enough because only one page is open at a time; it is refilled for
    // each page.
    static PageController controller;
    controller = PageController{&app, nullptr, IsType3(app),
                                survey::GetLanguageFolder(survey::LanguageIdRule::QuestionnaireAndInstaller)};
    // Has to be set before the dialog is created, since WM_INITDIALOG arrives inside
    // DialogBoxParamW.
    g_currentPage = &controller;
    const INT_PTR result = DialogBoxParamW(app.instance, MAKEINTRESOURCEW(templateId), nullptr, procedure, 0);
    g_currentPage = nullptr;
    return result;
}

void ShowAnswerPage(HWND window, QuestApp& app)
{
    const bool rtl = app.viewModel->IsRightToLeft();
    const int templateId = IsType3(app) ? (rtl ? IDD_ANSWER_TYPE3_RTL : IDD_ANSWER_TYPE3) : (rtl ? IDD_ANSWER_RTL : IDD_ANSWER);
    const INT_PTR result = RunPage(app, templateId, AnswerPageProc);
    // The next step is posted, not called, so going back and forth between the pages does not nest
    // ever deeper calls.
    if (result == IDC_NEXT)
        PostMessageW(window, kShowConfirmPage, 0, 0);
    else if (result == PAGE_CLOSED_BY_MESSAGE)
        PostMessageW(window, WM_CLOSE, 0, 0);
    else
        PostMessageW(window, kWriteResult, 0, 0);
}

void ShowConfirmPage(HWND window, QuestApp& app)
{
    const bool rtl = app.viewModel->IsRightToLeft();
    const int templateId = IsType3(app) ? (rtl ? IDD_CONFIRM_TYPE3_RTL : IDD_CONFIRM_TYPE3) : (rtl ? IDD_CONFIRM_RTL : IDD_CONFIRM);
    const INT_PTR result = RunPage(app, templateId, ConfirmPageProc);
    // Only Send passes 1 and so keeps the answers; cancelling here discards them even though
    // choices were made.
    if (result == IDC_SEND)
        PostMessageW(window, kWriteResult, 1, 0);
    else if (result == IDC_BACK)
        PostMessageW(window, kShowAnswerPage, 0, 0);
    else if (result == PAGE_CLOSED_BY_MESSAGE)
        PostMessageW(window, WM_CLOSE, 0, 0);
    else
        PostMessageW(window, kWriteResult, 0, 0);
}

void WriteResult(QuestApp& app, bool withAnswers)
{
    std::wstring folder;
    // Without a folder nothing is written, and the caller still closes the program.
    if (!PrepareResultFolder(folder))
        return;
    QuestionnaireRecord record;
    record.type = app.viewModel->GetType();
    record.model = app.model;
    if (withAnswers)
        app.viewModel->GetAnswers(record.answers);
    // Type 2 has four questions, so the entry of the hidden fifth row is dropped: 2:1:3:1:0 is
    // written as 2:1:3:1.
    if (record.type == L"ENQ_TYPE2" && record.answers.size() == 5)
        record.answers.pop_back();
    WriteResultIni(record, folder);
}

LRESULT CALLBACK QuestWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* app = reinterpret_cast<QuestApp*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    // The messages sent during CreateWindowExW arrive before the pointer is stored.
    if (!app)
        return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case kShowAnswerPage:
        ShowAnswerPage(window, *app);
        return 0;
    case kShowConfirmPage:
        ShowConfirmPage(window, *app);
        return 0;
    case kWriteResult:
        WriteResult(*app, wParam == 1);
        // WM_CLOSE goes to DefWindowProcW, which destroys the window; WM_DESTROY then posts the
        // quit message that ends MessageLoop.
        PostMessageW(window, WM_CLOSE, 0, 0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Another questionnaire is open: this run is answered as "no answers" at once.
void WriteResultWithoutAnswers(const QuestApp& app)
{
    std::wstring folder;
    if (!PrepareResultFolder(folder))
        return;
    QuestionnaireRecord record;
    record.type = app.type;
    record.model = app.model;
    WriteResultIni(record, folder);
}

// Needs the view model, and runs before CreateStepWindow, which uses the icons. LR_SHARED leaves
// the handles to the system, so nothing here destroys them.
void LoadPageResources(QuestApp& app)
{
    app.resources.bigIcon = static_cast<HICON>(
        LoadImageW(app.instance, MAKEINTRESOURCEW(IDI_QUEST), IMAGE_ICON, 48, 48, LR_SHARED));
    app.resources.smallIcon = static_cast<HICON>(
        LoadImageW(app.instance, MAKEINTRESOURCEW(IDI_QUEST), IMAGE_ICON, 16, 16, LR_SHARED));
    app.resources.picture = static_cast<HBITMAP>(LoadImageW(app.instance, MAKEINTRESOURCEW(IDB_QUEST_PAGE), IMAGE_BITMAP,
                                                            0, 0, LR_SHARED | LR_LOADMAP3DCOLORS | LR_LOADTRANSPARENT));
    app.viewModel->SetPageResources(app.resources);
}

HWND CreateStepWindow(QuestApp& app)
{
    WNDCLASSEXW windowClass{sizeof windowClass};
    windowClass.lpfnWndProc = QuestWindowProc;
    windowClass.hInstance = app.instance;
    windowClass.hIcon = app.resources.bigIcon;
    windowClass.hIconSm = app.resources.smallIcon;
    windowClass.lpszClassName = kWindowClass;
    // A failed registration shows up as a failed window creation below.
    RegisterClassExW(&windowClass);
    HWND window = CreateWindowExW(0, kWindowClass, L"", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                  CW_USEDEFAULT, CW_USEDEFAULT, HWND_MESSAGE, nullptr, app.instance, nullptr);
    if (!window)
        return nullptr;
    // The window keeps a plain pointer, so app must outlive it; RunQuestionnaire holds app until
    // the message loop has ended.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&app));
    PostMessageW(window, kShowAnswerPage, 0, 0);
    return window;
}

int MessageLoop()
{
    MSG message;
    BOOL got;
    // GetMessageW returns 0 for WM_QUIT and -1 on an error; both end the loop.
    while ((got = GetMessageW(&message, nullptr, 0, 0)) != 0 && got != -1) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return got == 0 ? static_cast<int>(message.wParam) : 0;
}

}  // namespace

int RunQuestionnaire(HINSTANCE instance, int argc, const wchar_t* const* argv)
{
    QuestArguments arguments;
    // The failure text is dropped, and a bad line ends the program before any mutex or window
    // exists.
    if (!ParseCommandLine(argc, argv, arguments).ok)
        return 0;
    QuestApp app;
    app.instance = instance;
    app.model = arguments.model;
    app.type = arguments.type;
    app.closeMessage = survey::RegisterCloseMessage();

    // The handles live in app, so both mutexes exist until this function returns.
    const int state = AcquireInstanceMutexes(app.model, app.appMutex, app.modelMutex);
    // A run for the same model is already open: this one leaves without writing a result.
    if (state == kModelBusy)
        return 0;
    if (state == kOtherInstanceRuns) {
        WriteResultWithoutAnswers(app);
        return 0;
    }
    // Model and type are set before the step window exists, because the pages ask the view model
    // for them.
    app.viewModel = CreateViewModel(app.type);
    if (!app.viewModel)
        return 0;
    app.viewModel->SetModel(app.model);
    app.viewModel->SetType(app.type);
    LoadPageResources(app);
    if (!CreateStepWindow(app))
        return 0;
    MessageLoop();
    return 0;
}

}  // namespace quest
