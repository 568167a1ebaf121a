// The questionnaire's per-model and application mutexes.
#pragma once
#include <string>

#include "win_handles.h"

namespace quest {

enum InstanceState { kInstanceFree = 0, kModelBusy = 1, kOtherInstanceRuns = 2 };

// Creates (not owned, inheritable, NULL access list) the per-model and the application mutex;
// both handles go to the caller, who keeps them until exit.
int AcquireInstanceMutexes(const std::wstring& model, win::UniqueHandle& appMutex, win::UniqueHandle& modelMutex);

}  // namespace quest
