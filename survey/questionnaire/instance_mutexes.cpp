// Both mutexes use a NULL access list so that questionnaire runs of other users and the
// installer's probe can open them.
#include "instance_mutexes.h"

#include <windows.h>

#include "survey_mutexes.h"

namespace quest {

namespace {

// Creates a mutex and tells whether it existed before.
win::UniqueHandle CreateSharedMutex(const std::wstring& name, SECURITY_ATTRIBUTES& attributes, bool& existed)
{
    win::UniqueHandle mutex(CreateMutexW(&attributes, FALSE, name.c_str()));
    existed = GetLastError() == ERROR_ALREADY_EXISTS || GetLastError() == ERROR_ACCESS_DENIED;
    return mutex;
}

}  // namespace

int AcquireInstanceMutexes(const std::wstring& model, win::UniqueHandle& appMutex, win::UniqueHandle& modelMutex)
{
    SECURITY_DESCRIPTOR descriptor;
    InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
    SetSecurityDescriptorDacl(&descriptor, TRUE, nullptr, FALSE);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &descriptor, TRUE};

    bool modelExisted = false;
    bool appExisted = false;
    modelMutex = CreateSharedMutex(survey::QuestModelMutexName(model), attributes, modelExisted);
    appMutex = CreateSharedMutex(survey::kQuestAppMutexName, attributes, appExisted);
    if (modelExisted)
        return kModelBusy;
    return appExisted ? kOtherInstanceRuns : kInstanceFree;
}

}  // namespace quest
