/*
 * Writes the outcome of the consent dialog into the consent store, after comparing the stored
 * document version with the answered one.
 */
#include "consent_answers.h"

namespace consent {

void StoreAnswers(const survey::ConsentStore& store, const ConsentAnswers& answers)
{
    const DWORD stored = store.Read(survey::kConsentVersion);
    // With version 5 stored and document 4 answered, an unchecked box writes 0, while a checked
    // box, the version and the age change nothing.
    if (stored > answers.documentVersion) {
        if (!answers.service)
            store.Write(survey::kConsentService, 0);
        if (!answers.analysis)
            store.Write(survey::kConsentAnalysis, 0);
        return;
    }
    store.Write(survey::kConsentVersion, answers.documentVersion);
    store.Write(survey::kConsentService, answers.service ? 1 : 0);
    store.Write(survey::kConsentAnalysis, answers.analysis ? 1 : 0);
    if (answers.age != kAgeNotAsked)
        store.Write(survey::kConsentVerifyAgeOver14, answers.age);
}

void StoreCancel(const survey::ConsentStore& store)
{
    if (!store.Exists(survey::kConsentAnalysis))
        store.Write(survey::kConsentAnalysis, 0);
}

}  // namespace consent
