// What OK and Cancel of the consent dialog write into the consent store.
#pragma once
#include <windows.h>

#include "consent_store.h"

namespace consent {

inline constexpr DWORD kAgeNotAsked = 2;

struct ConsentAnswers {
    DWORD documentVersion = 0;
    bool service = false;
    bool analysis = false;
    DWORD age = kAgeNotAsked;
};

// A stored VERSION newer than the document only clears boxes left unchecked; otherwise the
// answers and the document version are stored.
void StoreAnswers(const survey::ConsentStore& store, const ConsentAnswers& answers);

// Cancel on a user who never answered records the analysis refusal; nothing else.
void StoreCancel(const survey::ConsentStore& store);

}  // namespace consent
