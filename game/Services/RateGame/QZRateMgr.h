#pragma once

#include <string>

namespace Quorzy::Bundles::RateGame {

// The store-rating bridge. On a phone it hands over to the store's own rating flow; on the desktop it
// opens the game's web page in the browser when one is configured ("storePageUrl" in Services/RateGame),
// else it logs the request.
class QZRateMgr {
public:
    static constexpr const char* RoutinesClassPath = "com.aar.rate.RateUtils";
    static constexpr const char* SETTINGS = "Services/RateGame";

    static void ShowRate();
    static void ShowJumpRate() { ShowRate(); }

    // The configured page; empty when none.
    static const std::string& StorePageUrl();
    // Replaces the configured page (tests).
    static void SetStorePageUrl(std::string url);
};

}  // namespace Quorzy::Bundles::RateGame
