#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "Services/Analytics/AnalyticsParameter.h"

namespace Quorzy {

// The app-analytics and crash-reporting service: named events with typed parameters.
class IAppAnalytics {
public:
    enum class DependencyStatus { Available, UnavailableDisabled, UnavailableInvalid, UnavailableMissing,
                                  UnavailableOther };

    virtual ~IAppAnalytics() = default;

    // Checks (and fixes what it can of) what the service needs, on another thread; `done` runs on the main
    // thread.
    virtual void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus)> done) = 0;
    virtual void LogEvent(std::string_view name) = 0;
    virtual void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters) = 0;
};

const char* ToString(IAppAnalytics::DependencyStatus status);

}  // namespace Quorzy
