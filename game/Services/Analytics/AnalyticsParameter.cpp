/*
 * Turns whichever type a parameter holds into the matching JSON string, float or integer.
 */
#include "Services/Analytics/AnalyticsParameter.h"

#include <nlohmann/json.hpp>

namespace Quorzy {

nlohmann::json AnalyticsParameter::ValueJson() const
{
    return std::visit([](const auto& v) { return nlohmann::json(v); }, m_value);
}

}  // namespace Quorzy
