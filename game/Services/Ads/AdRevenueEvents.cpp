/*
 * Keeps each event in a function-local static, built on first use, so subscribers and senders
 * share one instance whatever the initialisation order.
 */
#include "Services/Ads/AdRevenueEvents.h"

namespace Quorzy {

AdRevenueEvents::Event& AdRevenueEvents::Rewarded()
{
    static Event event;
    return event;
}

AdRevenueEvents::Event& AdRevenueEvents::Interstitial()
{
    static Event event;
    return event;
}

AdRevenueEvents::Event& AdRevenueEvents::Banner()
{
    static Event event;
    return event;
}

}  // namespace Quorzy
