#pragma once

#include "Services/Consent/IConsentPlatform.h"
#include "Services/ServiceOptions.h"

namespace Quorzy {

// The desktop consent form: our consent window asks on the first launch and the answer is kept in the
// preferences store. The command line can answer in the player's place, or make the service never
// answer at all.
class DesktopConsent : public IConsentPlatform {
public:
    static constexpr const char* ANSWER_KEY = "QZ_CONSENT_ANSWER";
    static constexpr const char* ACCEPT = "accept";
    static constexpr const char* DECLINE = "decline";

    explicit DesktopConsent(ServiceOptions::Consent mode) : m_mode(mode) {}

    void Reset() override;
    void StartAdLibrary() override;
    Status ConsentStatus() const override;
    void RequestInfoUpdate(bool tagForUnderAgeOfConsent, bool debugEea, Done done) override;
    void LoadAndShowFormIfRequired(Done done) override;
    bool PersonalisedAds() const override;

    // The player's answer from the window.
    static void StoreAnswer(bool personalised);

private:
    ServiceOptions::Consent m_mode;
    bool m_adLibraryStarted = false;
};

}  // namespace Quorzy
