#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Services/Ads/AdImpression.h"
#include "Services/Internal/SingletonFamily.h"

namespace Quorzy {

// Wraps the attribution service: custom events and the revenue of every paid advert impression.
class AttributionMgr : public Bundles::Internal::Singleton<AttributionMgr> {
public:
    void Init();
    void InitMsg() {}
    void Clear();
    void ClearMsg() {}
    void LogEvent(std::string_view eventStr);
    void LogEvent(std::string_view eventStr, const std::map<std::string, std::string>& args);
    void OnPaidEvent(const std::string& adUnitId, const AdImpression& adInfo);

private:
    friend class Bundles::Internal::Singleton<AttributionMgr>;
    AttributionMgr() = default;

    std::vector<int> m_paidTokens;
};

}  // namespace Quorzy
