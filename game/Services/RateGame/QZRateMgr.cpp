/*
 * Answers a rating request by opening the configured store page, whose address is read from a
 * settings resource on first use and then kept.
 */
#include "Services/RateGame/QZRateMgr.h"

#include <optional>

#include <nlohmann/json.hpp>

#include <spdlog/spdlog.h>

#include "engine/platform/UrlOpener.h"
#include "engine/res/Resources.h"

namespace Quorzy::Bundles::RateGame {

namespace {

std::optional<std::string>& Page()
{
    static std::optional<std::string> page;
    return page;
}

}  // namespace

const std::string& QZRateMgr::StorePageUrl()
{
    std::optional<std::string>& page = Page();
    // The optional separates "not read yet" from "read and empty". It is filled before the load,
    // so a missing or malformed resource leaves an empty address and is not tried again.
    if (!page) {
        page.emplace();
        if (const std::optional<nlohmann::json> settings = eng::Resources::LoadJson(SETTINGS)) {
            // The object test has to come first, because value() throws on other kinds of JSON.
            if (settings->is_object() && settings->value("storePageUrl", nlohmann::json()).is_string()) {
                *page = settings->at("storePageUrl").get<std::string>();
            } else {
                spdlog::error(" QZSDKBundle/QZRateMgr: {} has no storePageUrl text", SETTINGS);
            }
        }
    }
    return *page;
}

void QZRateMgr::SetStorePageUrl(std::string url) { Page() = std::move(url); }

void QZRateMgr::ShowRate()
{
    const std::string& url = StorePageUrl();
    if (url.empty()) {
        spdlog::info(" QZSDKBundle/QZRateMgr: rating asked for; no store page is configured on this platform");
        return;
    }
    eng::UrlOpener::Open(url);
}

}  // namespace Quorzy::Bundles::RateGame
