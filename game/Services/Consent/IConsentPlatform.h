#pragma once

#include <functional>
#include <optional>
#include <string>

namespace Quorzy {

// The consent-management SDK: what the player has answered about personalised adverts, and the form
// that asks them.
class IConsentPlatform {
public:
    enum class Status { Unknown, Required, NotRequired, Obtained };
    // An error message, or nothing when the step went well.
    using Done = std::function<void(std::optional<std::string> error)>;

    virtual ~IConsentPlatform() = default;

    // Forgets the stored answer (developer mode asks again at every launch).
    virtual void Reset() = 0;
    // Starts the consent vendor's advert library.
    virtual void StartAdLibrary() = 0;
    virtual Status ConsentStatus() const = 0;
    // debugEea: place the device in the European Economic Area for testing.
    virtual void RequestInfoUpdate(bool tagForUnderAgeOfConsent, bool debugEea, Done done) = 0;
    // Shows the form when the answer is still needed; done when it is dismissed (at once when not needed).
    virtual void LoadAndShowFormIfRequired(Done done) = 0;
    // The player allowed personalised adverts.
    virtual bool PersonalisedAds() const = 0;
};

const char* ToString(IConsentPlatform::Status status);

}  // namespace Quorzy
