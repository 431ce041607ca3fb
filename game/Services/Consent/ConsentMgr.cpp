/*
 * Runs the consent step and raises m_event when it is over. Init prepares the platform, then
 * either ends early, before the gathering day, or requests an update and, if still needed, the
 * form, both finishing in FinishGathering. The platform is created on first use, so another one
 * has to be put in with SetPlatform before Init.
 */
#include "Services/Consent/ConsentMgr.h"

#include <ctime>

#include <spdlog/spdlog.h>

#include "Services/Analytics/SDKBundle.h"
#include "Services/Consent/DesktopConsent.h"
#include "Services/ServiceOptions.h"

namespace Quorzy {

IConsentPlatform& ConsentMgr::Platform()
{
    if (!m_platform) {
        m_platform = std::make_unique<DesktopConsent>(ServiceOptions::Current().consent);
    }
    return *m_platform;
}

void ConsentMgr::SetPlatform(std::unique_ptr<IConsentPlatform> platform) { m_platform = std::move(platform); }

bool ConsentMgr::CanRequestAds() const
{
    // The platform is not created here, so before the first Platform() or SetPlatform call the
    // answer is no.
    if (!m_platform) {
        return false;
    }
    const auto status = m_platform->ConsentStatus();
    return status == IConsentPlatform::Status::Obtained || status == IConsentPlatform::Status::NotRequired;
}

void ConsentMgr::ConsentCallBack() { m_event.Invoke(); }

bool ConsentMgr::IsGatheringTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    // Packs the date into one number that sorts by day: tm_year 124, tm_mon 0 and tm_mday 14 give
    // 20240114, the first day that passes.
    const int today = (utc.tm_year + 1900) * 10000 + (utc.tm_mon + 1) * 100 + utc.tm_mday;
    return today >= GATHER_FROM_YEAR * 10000 + GATHER_FROM_MONTH * 100 + GATHER_FROM_DAY;
}

void ConsentMgr::Init()
{
    const bool devMode = SDKBundle::IsEnableDevMode();
    IConsentPlatform& platform = Platform();
    // The reset comes before CanRequestAds is read, so that an earlier answer does not count in
    // developer mode.
    if (devMode) {
        platform.Reset();
    }
    platform.StartAdLibrary();
    if (CanRequestAds()) {
        ConsentCallBack();
    }
    if (!devMode && !IsGatheringTime()) {
        spdlog::info("Not Time Show Ads gathering consent.");
        ConsentCallBack();
        return;
    }
    platform.RequestInfoUpdate(false, devMode, [this](std::optional<std::string> error) {
        if (error) {
            FinishGathering(error);
            return;
        }
        if (CanRequestAds()) {
            FinishGathering(std::nullopt);
            return;
        }
        Platform().LoadAndShowFormIfRequired([this](std::optional<std::string> formError) {
            FinishGathering(formError);
        });
    });
}

void ConsentMgr::FinishGathering(const std::optional<std::string>& error)
{
    if (error) {
        spdlog::warn("Failed to gather consent with error: {}", *error);
    } else {
        spdlog::info("Consent has been gathered: {}", ToString(Platform().ConsentStatus()));
    }
    // Raised after an error too, so that listeners waiting for this step are not held up.
    ConsentCallBack();
}

}  // namespace Quorzy
