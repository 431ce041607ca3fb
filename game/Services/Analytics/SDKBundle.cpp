#include "Services/Analytics/SDKBundle.h"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "Services/Analytics/AnalyticsRecorder.h"

namespace Quorzy {

void SDKBundle::OnGameStarted(std::int32_t level, std::string_view progression02, std::string_view progression03,
                              const CustomFields& customFields, bool mergeFields)
{
    TrackProgression("OnGameStarted", level, progression02, progression03, customFields, mergeFields);
}

void SDKBundle::GameSuccess(std::int32_t level, std::string_view progression02, std::string_view progression03,
                            const CustomFields& customFields, bool mergeFields)
{
    TrackProgression("GameSuccess", level, progression02, progression03, customFields, mergeFields);
}

void SDKBundle::GameFailed(std::int32_t level, std::string_view progression02, std::string_view progression03,
                           const CustomFields& customFields, bool mergeFields)
{
    TrackProgression("GameFailed", level, progression02, progression03, customFields, mergeFields);
}

void SDKBundle::LevelTotalEvent()
{
    AnalyticsRecorder::Instance().Record({{"call", "LevelTotalEvent"}, {"event", "level_Total_Count"}});
}

void SDKBundle::TrackCustomEvent(std::string_view eventName, const std::vector<EventValue>& _objs)
{
    if (_objs.size() > static_cast<std::size_t>(maxEventCount)) {
        spdlog::error(" QZSDKBundle/Event Error: More than  {} events count, please use other methods!",
                      maxEventCount);
    }
    nlohmann::json values = nlohmann::json::array();
    for (const EventValue& value : _objs) {
        values.push_back(value.ToJson());
    }
    AnalyticsRecorder::Instance().Record({{"call", "TrackCustomEvent"},
                                          {"event", eventName},
                                          {"values", std::move(values)},
                                          {"design", DesignEventName(eventName, _objs)}});
}

std::string SDKBundle::DesignEventName(std::string_view eventName, const std::vector<EventValue>& values)
{
    std::string name(eventName);
    for (const EventValue& value : values) {
        if (!value.IsNull()) {
            name += ':';
            name += value.Text();
        }
    }
    return name;
}

void SDKBundle::TrackProgression(std::string_view call, std::int32_t level, std::string_view progression02,
                                 std::string_view progression03, const CustomFields& customFields, bool mergeFields)
{
    AnalyticsRecorder::Instance().Record({{"call", call},
                                          {"level", level},
                                          {"progression02", progression02},
                                          {"progression03", progression03},
                                          {"customFields", customFields},
                                          {"mergeFields", mergeFields}});
}

}  // namespace Quorzy
