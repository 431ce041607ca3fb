#pragma once

#include <string>

namespace Quorzy {

// What the advert network reports for one paid impression.
struct AdImpression {
    std::string adUnitId;
    std::string networkName;
    std::string adFormat;  // "INTER", "REWARDED", "BANNER"
    std::string placement;
    double revenue = 0.0;  // US dollars
};

}  // namespace Quorzy
