// The questionnaire program: command line, instance mutexes, the message-only window that
// steps between the pages, and the result write.
#pragma once
#include <windows.h>

#include <memory>
#include <string>

#include "view_model.h"
#include "win_handles.h"

namespace quest {

// Page steps posted to the program's window.
inline constexpr UINT kShowAnswerPage = WM_APP + 1;
inline constexpr UINT kShowConfirmPage = WM_APP + 2;
inline constexpr UINT kWriteResult = WM_APP + 3;  // wParam 1: with the chosen answers

struct QuestApp {
    HINSTANCE instance = nullptr;
    PageResources resources;
    std::unique_ptr<EnqDialogVMBase> viewModel;
    win::UniqueHandle modelMutex;
    win::UniqueHandle appMutex;
    std::wstring model;
    std::wstring type;
    UINT closeMessage = 0;
};

// Runs the whole program; always 0.
int RunQuestionnaire(HINSTANCE instance, int argc, const wchar_t* const* argv);

}  // namespace quest
