#pragma once

#include <memory>

#include "Services/Consent/IConsentPlatform.h"
#include "Services/Internal/QZEvent.h"
#include "Services/Internal/SingletonFamily.h"

namespace Quorzy {

// Asks for privacy consent before the services start. ConsentCallBackEvent is raised when the step is
// over, whatever its outcome (it can be raised twice: at once for a stored answer, then after the update).
class ConsentMgr : public Bundles::Internal::Singleton<ConsentMgr> {
public:
    void Init();
    bool CanRequestAds() const;
    void ConsentCallBack();

    Bundles::Internal::QZEvent<>& ConsentCallBackEvent() { return m_event; }

    // The consent SDK (the desktop form unless another is put in).
    IConsentPlatform& Platform();
    void SetPlatform(std::unique_ptr<IConsentPlatform> platform);

    // Consent is gathered only from this UTC day on (outside developer mode).
    static constexpr int GATHER_FROM_YEAR = 2024, GATHER_FROM_MONTH = 1, GATHER_FROM_DAY = 14;
    static bool IsGatheringTime();

private:
    friend class Bundles::Internal::Singleton<ConsentMgr>;
    ConsentMgr() = default;

    void FinishGathering(const std::optional<std::string>& error);

    Bundles::Internal::QZEvent<> m_event;
    std::unique_ptr<IConsentPlatform> m_platform;
};

}  // namespace Quorzy
