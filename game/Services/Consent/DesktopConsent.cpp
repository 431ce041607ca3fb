/*
 * Plays the consent service on the desktop, with the preferences store holding the answer.
 * RequestInfoUpdate only reports back; LoadAndShowFormIfRequired gets the answer, from the mode or
 * from ConsentWindow, and stores it before calling done, so that the callback can already read the
 * new status.
 */
#include "Services/Consent/DesktopConsent.h"

#include <spdlog/spdlog.h>

#include "engine/store/Prefs.h"
#include "Services/Consent/ConsentWindow.h"
#include "Services/Internal/QZMainThread.h"

namespace Quorzy {

const char* ToString(IConsentPlatform::Status status)
{
    switch (status) {
    case IConsentPlatform::Status::Unknown: return "Unknown";
    case IConsentPlatform::Status::Required: return "Required";
    case IConsentPlatform::Status::NotRequired: return "NotRequired";
    case IConsentPlatform::Status::Obtained: return "Obtained";
    }
    // Reached only by a value outside the enum.
    return "?";
}

void DesktopConsent::Reset()
{
    eng::Prefs::DeleteKey(ANSWER_KEY);
    spdlog::info("Consent: the stored answer was reset");
}

void DesktopConsent::StartAdLibrary() { m_adLibraryStarted = true; }

IConsentPlatform::Status DesktopConsent::ConsentStatus() const
{
    // Every desktop player is asked once.
    return eng::Prefs::HasKey(ANSWER_KEY) ? Status::Obtained : Status::Required;
}

// Anything other than the stored accept text counts as no.
bool DesktopConsent::PersonalisedAds() const { return eng::Prefs::GetString(ANSWER_KEY) == ACCEPT; }

void DesktopConsent::StoreAnswer(bool personalised)
{
    eng::Prefs::SetString(ANSWER_KEY, personalised ? ACCEPT : DECLINE);
    spdlog::info("Consent: personalised adverts {}", personalised ? "allowed" : "declined");
}

void DesktopConsent::RequestInfoUpdate(bool, bool debugEea, Done done)
{
    if (m_mode == ServiceOptions::Consent::NeverAnswer) {
        spdlog::warn("Consent: the consent service does not answer (--consent never-answer)");
        // done is dropped uncalled here, so a caller waiting for it keeps waiting.
        return;
    }
    if (debugEea) {
        spdlog::info("Consent: the device counts as in the European Economic Area (developer mode)");
    }
    // The answer comes on a later frame, as from the real service.
    Bundles::Internal::QZMainThread::Post([done = std::move(done)] { done(std::nullopt); });
}

void DesktopConsent::LoadAndShowFormIfRequired(Done done)
{
    // A stored answer wins over the command line: with decline stored, the Accept mode does not
    // change it.
    if (ConsentStatus() == Status::Obtained) {
        done(std::nullopt);
        return;
    }
    switch (m_mode) {
    case ServiceOptions::Consent::Accept:
    case ServiceOptions::Consent::Decline:
        StoreAnswer(m_mode == ServiceOptions::Consent::Accept);
        done(std::nullopt);
        return;
    case ServiceOptions::Consent::NeverAnswer:
        return;
    case ServiceOptions::Consent::Ask:
        break;
    }
    ConsentWindow* window = ConsentWindow::Instance();
    if (!window) {
        done(std::string("the consent window cannot be shown"));
        return;
    }
    // StoreAnswer is static and this is not captured, so the pending question does not depend on
    // this object's lifetime.
    window->Ask([done = std::move(done)](bool personalised) {
        StoreAnswer(personalised);
        done(std::nullopt);
    });
}

}  // namespace Quorzy
