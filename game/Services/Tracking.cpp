/*
 * Keeps the state of the tracking request in static members and reports its end through one shared
 * event. TryRequestTrackingSafe ends the step at once, while a reported failure or timeout goes
 * through RetryOrGiveUp, which either starts a delayed coroutine or settles the state and fires
 * the event. Each ending writes the state before InvokeCallBack, so listeners read the final
 * value. CompareVersions stands apart from this and orders dotted version strings.
 */
#include "Services/Tracking.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Services/QZCoDelegator.h"

namespace Quorzy {

// The function-local static is built on first use, so code running during static initialisation
// can already subscribe.
Bundles::Internal::QZEvent<>& Tracking::callBackEvent()
{
    static Bundles::Internal::QZEvent<> event;
    return event;
}

void Tracking::TryRequestTrackingSafe()
{
    if (s_isATTProcessing) {
        spdlog::warn("[ATT_Tracking] ATT请求正在进行中，忽略重复请求");
        return;
    }
    spdlog::info("[ATT_Tracking] 非iOS平台，跳过ATT请求");
    s_state = ATTState::Completed;
    InvokeCallBack();
}

void Tracking::InvokeCallBack()
{
    spdlog::info("[ATT_Tracking] 调用ATT完成回调");
    // A std::exception thrown by a listener is logged and stops here, so the caller of the request
    // carries on.
    try {
        callBackEvent().Invoke();
    } catch (const std::exception& e) {
        spdlog::error("[ATT_Tracking] ATT回调执行异常: {}", e.what());
    }
}

// Does nothing unless a request is running, so the listeners are not called again for a step that
// has already ended.
void Tracking::ForceCompleteATT()
{
    if (!s_isATTProcessing) {
        return;
    }
    spdlog::warn("[ATT_Tracking] 强制完成ATT流程");
    StopRetry();
    s_state = ATTState::Completed;
    s_isATTProcessing = false;
    s_retryCount = 0;
    InvokeCallBack();
}

// Unlike ForceCompleteATT, this leaves the listeners uncalled.
void Tracking::ResetATTState()
{
    spdlog::info("[ATT_Tracking] 重置ATT状态");
    s_state = ATTState::NotInitialized;
    s_isATTProcessing = false;
    s_retryCount = 0;
    StopRetry();
}

void Tracking::OnRequestFailed()
{
    spdlog::error("[ATT_Tracking] ATT请求失败");
    RetryOrGiveUp(false);
}

void Tracking::OnRequestTimeout()
{
    spdlog::warn("[ATT_Tracking] ATT请求超时");
    RetryOrGiveUp(true);
}

void Tracking::RetryOrGiveUp(bool timeout)
{
    // The count includes the failure just reported: with a limit of 3, the first and second each
    // start a retry and the third gives up.
    ++s_retryCount;
    if (s_retryCount >= MAX_RETRY_COUNT) {
        spdlog::info(timeout ? "[ATT_Tracking] ATT请求超时重试次数已达上限，标记为超时"
                             : "[ATT_Tracking] ATT请求重试次数已达上限，标记为失败");
        s_state = timeout ? ATTState::Timeout : ATTState::Failed;
        s_isATTProcessing = false;
        s_retryCount = 0;
        InvokeCallBack();
        return;
    }
    spdlog::info(timeout ? fmt::format("[{0}] 超时后准备重试ATT请求 ({1}/{2})", TAG, s_retryCount, MAX_RETRY_COUNT)
                         : fmt::format("[{0}] 准备重试ATT请求 ({1}/{2})", TAG, s_retryCount, MAX_RETRY_COUNT));
    // A retry still waiting is stopped first, because the handle is about to be overwritten and
    // could no longer stop it.
    StopRetry();
    s_retryRoutine = QZCoDelegator::StartCoroutine(RetryRoutine(), "ATTRetry");
}

void Tracking::StopRetry()
{
    if (s_retryRoutine) {
        QZCoDelegator::StopCoroutine(s_retryRoutine);
        s_retryRoutine = {};
    }
}

eng::Routine Tracking::RetryRoutine()
{
    co_await eng::WaitSeconds{RETRY_DELAY};
    spdlog::info("[ATT_Tracking] 开始重试ATT请求");
    co_await DelayedRequestRoutine();
}

eng::Routine Tracking::DelayedRequestRoutine()
{
    co_await eng::NextFrame{};
    co_await eng::WaitSeconds{0.5f};
    spdlog::info("[ATT_Tracking] 开始执行ATT请求");
    // The prompt itself exists only on iOS.
}

namespace {

// The whole text must be a number that fits an int: "12" gives 12, while "", "12a" and an
// overflowing value give 0.
int PartValue(std::string_view text)
{
    int value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size() ? value : 0;
}

// Empty parts are kept, so "1..2" gives three parts and an empty text gives one empty part. The
// parts point into the caller's text and must not outlive it.
std::vector<std::string_view> Split(std::string_view text)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    while (true) {
        const std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) {
            return parts;
        }
        start = dot + 1;
    }
}

struct Version {
    std::string_view base;
    bool beta = false;
    int betaNumber = 0;
};

Version ParseVersion(std::string_view text)
{
    constexpr std::string_view BETA = "-beta";
    const std::size_t at = text.find(BETA);
    if (at == std::string_view::npos) {
        return {text};
    }
    // "1.2.0-beta3" becomes base "1.2.0" with beta number 3; a bare "-beta" gets number 0.
    return {text.substr(0, at), true, PartValue(text.substr(at + BETA.size()))};
}

}  // namespace

int Tracking::CompareVersions(std::string_view versionA, std::string_view versionB)
{
    if (versionA == versionB) {
        return 0;
    }
    const Version a = ParseVersion(versionA);
    const Version b = ParseVersion(versionB);
    // For the same base a beta sorts before its release, and two betas sort by number:
    // 1.2.0-beta2, 1.2.0-beta3, 1.2.0.
    if (a.base == b.base) {
        if (a.beta != b.beta) {
            return a.beta ? -1 : 1;
        }
        if (a.beta && a.betaNumber != b.betaNumber) {
            return a.betaNumber < b.betaNumber ? -1 : 1;
        }
    }
    const auto partsA = Split(a.base);
    const auto partsB = Split(b.base);
    // Parts compare as numbers and a missing one counts as 0, so "1.2" is below "1.10" and equal
    // to "1.2.0".
    for (std::size_t i = 0; i < std::max(partsA.size(), partsB.size()); ++i) {
        const int x = i < partsA.size() ? PartValue(partsA[i]) : 0;
        const int y = i < partsB.size() ? PartValue(partsB[i]) : 0;
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

}  // namespace Quorzy
