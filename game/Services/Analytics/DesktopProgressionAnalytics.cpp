/*
 * Writes progression, design and advert events to the shared AnalyticsSink under its PROGRESSION
 * service. Initialize opens the gate; before it, Ready makes the event methods return after a
 * warning. Enum values are turned into fixed names first, so the lines hold readable text instead
 * of numbers.
 */
#include "Services/Analytics/DesktopProgressionAnalytics.h"

#include <spdlog/spdlog.h>

#include "Services/Analytics/AnalyticsSink.h"

namespace Quorzy {

namespace {

const char* StatusName(IProgressionAnalytics::ProgressionStatus status)
{
    // There is no default case, so compilers that check enum switches can report a status added
    // later. A value outside the enum ends as "?".
    switch (status) {
    case IProgressionAnalytics::ProgressionStatus::Start: return "Start";
    case IProgressionAnalytics::ProgressionStatus::Complete: return "Complete";
    case IProgressionAnalytics::ProgressionStatus::Fail: return "Fail";
    }
    return "?";
}

const char* KindName(IProgressionAnalytics::AdKind kind)
{
    switch (kind) {
    case IProgressionAnalytics::AdKind::Interstitial: return "Interstitial";
    case IProgressionAnalytics::AdKind::RewardedVideo: return "RewardedVideo";
    case IProgressionAnalytics::AdKind::Banner: return "Banner";
    }
    return "?";
}

}  // namespace

void DesktopProgressionAnalytics::Initialize(std::string_view gameKey, std::string_view secretKey)
{
    // The desktop service keeps its lines locally whatever the keys; it only says whether any were given.
    spdlog::info("Progression analytics (desktop) started{}",
                 gameKey.empty() || secretKey.empty() ? " without keys" : " with keys");
    m_initialized = true;
}

void DesktopProgressionAnalytics::SetBuildAllPlatforms(std::string_view build) { m_build = build; }

// Gate shared by the event methods: it warns and returns false before Initialize. The text in
// `what` only completes the warning, as in "a design event dropped".
bool DesktopProgressionAnalytics::Ready(std::string_view what) const
{
    if (!m_initialized) {
        spdlog::warn("Progression analytics is not started; {} dropped", what);
    }
    return m_initialized;
}

void DesktopProgressionAnalytics::AddProgressionEvent(ProgressionStatus status, std::string_view progression01,
                                                      std::string_view progression02, std::string_view progression03,
                                                      const Fields& customFields, bool mergeFields)
{
    if (!Ready("a progression event")) {
        return;
    }
    AnalyticsSink::Instance().Write(AnalyticsSink::PROGRESSION, "progression", [&](AnalyticsValues& values) {
        values.Add("status", StatusName(status))
            .Add("progression01", progression01)
            .Add("progression02", progression02)
            .Add("progression03", progression03)
            .Add("customFields", customFields)
            .Add("mergeFields", mergeFields);
    });
}

void DesktopProgressionAnalytics::AddDesignEvent(std::string_view eventId)
{
    if (!Ready("a design event")) {
        return;
    }
    // The event id is itself the name of the line, and no values go with it.
    AnalyticsSink::Instance().Write(AnalyticsSink::PROGRESSION, eventId);
}

// The action parameter is left unnamed because the enum has a single value, Show, which is written
// as fixed text below. A second action would need a name function like KindName.
void DesktopProgressionAnalytics::AddAdEvent(AdAction, AdKind kind, std::string_view network,
                                             std::string_view placement)
{
    if (!Ready("an advert event")) {
        return;
    }
    AnalyticsSink::Instance().Write(AnalyticsSink::PROGRESSION, "ad", [&](AnalyticsValues& values) {
        values.Add("action", "Show").Add("type", KindName(kind)).Add("network", network).Add("placement", placement);
    });
}

}  // namespace Quorzy
