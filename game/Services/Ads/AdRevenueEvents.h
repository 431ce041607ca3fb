#pragma once

#include <string>

#include "Services/Ads/AdImpression.h"
#include "Services/Internal/QZEvent.h"

namespace Quorzy {

// The advert network's revenue-paid callbacks, one per ad unit kind: (ad unit id, impression).
class AdRevenueEvents {
public:
    using Event = Bundles::Internal::QZEvent<const std::string&, const AdImpression&>;

    static Event& Rewarded();
    static Event& Interstitial();
    static Event& Banner();
};

}  // namespace Quorzy
