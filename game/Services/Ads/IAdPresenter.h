#pragma once

#include <functional>

#include "Services/Ads/AdImpression.h"

namespace Quorzy {

// What puts a full-screen advert in front of the player: on the desktop, the advert window.
class IAdPresenter {
public:
    enum class Outcome { ClosedEarly, WatchedToEnd };

    virtual ~IAdPresenter() = default;

    // Shows the advert; `done` runs once, when the player has closed it. False when it cannot be shown.
    virtual bool Present(const AdImpression& advert, bool rewarded, std::function<void(Outcome)> done,
                         std::function<void()> clicked) = 0;
};

}  // namespace Quorzy
