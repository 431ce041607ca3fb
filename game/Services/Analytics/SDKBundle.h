#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Services/Analytics/EventValue.h"

namespace Quorzy {

// What game code calls to report play to analytics. For now every call is recorded by
// AnalyticsRecorder; the outside services will take the same calls.
class SDKBundle {
public:
    // An event given as a list should carry at most this many values.
    static constexpr int maxEventCount = 4;

    using CustomFields = std::map<std::string, std::string>;

    static void OnGameStarted(std::int32_t level, std::string_view progression02 = {},
                              std::string_view progression03 = {}, const CustomFields& customFields = {},
                              bool mergeFields = false);
    static void GameSuccess(std::int32_t level, std::string_view progression02 = {},
                            std::string_view progression03 = {}, const CustomFields& customFields = {},
                            bool mergeFields = false);
    static void GameFailed(std::int32_t level, std::string_view progression02 = {},
                           std::string_view progression03 = {}, const CustomFields& customFields = {},
                           bool mergeFields = false);

    // Each advance to the next main level.
    static void LevelTotalEvent();

    // One design event named eventName:value1:value2...; null values are left out. More than
    // maxEventCount values is reported as an error and still sent.
    static void TrackCustomEvent(std::string_view eventName, const std::vector<EventValue>& _objs);

    // eventName followed by ":" and the text of each non-null value.
    static std::string DesignEventName(std::string_view eventName, const std::vector<EventValue>& values);

private:
    static void TrackProgression(std::string_view call, std::int32_t level, std::string_view progression02,
                                 std::string_view progression03, const CustomFields& customFields, bool mergeFields);
};

}  // namespace Quorzy
