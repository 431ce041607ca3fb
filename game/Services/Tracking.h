#pragma once

#include <string_view>

#include "engine/anim/Routine.h"
#include "Services/Internal/QZEvent.h"

namespace Quorzy {

// The tracking-authorisation step. Only iOS asks the player; everywhere else the step completes at once.
class Tracking {
public:
    enum class ATTState { NotInitialized = 0, Requesting = 1, Completed = 2, Failed = 3, Timeout = 4 };
    enum class VersionComparisonResult { Lesser = -1, Equal = 0, Greater = 1 };

    static constexpr const char* TAG = "ATT_Tracking";
    static constexpr int MAX_RETRY_COUNT = 3;
    static constexpr float ATT_TIMEOUT = 30.0f;
    static constexpr float RETRY_DELAY = 2.0f;

    static void TryRequestTrackingSafe();
    static void TryRequestTracking() { TryRequestTrackingSafe(); }
    static void ForceCompleteATT();
    static void ResetATTState();
    // Whether the player must be asked, and whether they allowed tracking: never on this platform.
    static bool TryIsAdvertisingTracking() { return false; }
    static bool isTrackingAllow() { return false; }
    static int CompareVersions(std::string_view versionA, std::string_view versionB);

    static ATTState CurrentATTState() { return s_state; }
    static bool IsProcessing() { return s_isATTProcessing; }
    static int RetryCount() { return s_retryCount; }
    static Bundles::Internal::QZEvent<>& callBackEvent();

    // The ends of a request that the iOS prompt reports: a failure or no answer in time.
    static void OnRequestFailed();
    static void OnRequestTimeout();

private:
    static void InvokeCallBack();
    static void RetryOrGiveUp(bool timeout);
    static void StopRetry();
    static eng::Routine RetryRoutine();
    static eng::Routine DelayedRequestRoutine();

    static inline ATTState s_state = ATTState::NotInitialized;
    static inline bool s_isATTProcessing = false;
    static inline int s_retryCount = 0;
    static inline eng::RoutineHandle s_retryRoutine;
};

}  // namespace Quorzy
