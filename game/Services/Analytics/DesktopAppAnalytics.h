#pragma once

#include "Services/Analytics/IAppAnalytics.h"

namespace Quorzy {

// Records app-analytics events as lines of the "app" service. Its dependency check really runs on another
// thread: it makes sure the analytics folder can be written.
class DesktopAppAnalytics : public IAppAnalytics {
public:
    void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) override;
    void LogEvent(std::string_view name) override;
    void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) override;
};

}  // namespace Quorzy
