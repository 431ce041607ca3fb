/*
 * Checks an address, hands it to SDL unless the run is headless, and records the outcome in a
 * process-wide list. Rejected and headless requests are recorded too, with opened set to false.
 */
#include "engine/platform/UrlOpener.h"

#include <SDL2/SDL_error.h>
#include <SDL2/SDL_misc.h>
#include <spdlog/spdlog.h>

#include "engine/platform/Platform.h"

namespace eng {

namespace {

std::vector<UrlOpener::Request>& RecordedRequests()
{
    static std::vector<UrlOpener::Request> requests;
    return requests;
}

}  // namespace

bool UrlOpener::IsWebAddress(std::string_view url)
{
    std::string_view rest;
    if (url.starts_with("https://")) {
        rest = url.substr(8);
    } else if (url.starts_with("http://")) {
        rest = url.substr(7);
    } else {
        return false;
    }
    if (rest.empty() || rest.front() == '/') {
        return false;
    }
    for (const char c : rest) {
        // Without the cast, bytes of 0x80 and up would be negative where char is signed and be
        // refused as control characters.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) {
            return false;
        }
    }
    return true;
}

bool UrlOpener::Open(std::string_view url)
{
    bool opened = false;
    if (!IsWebAddress(url)) {
        spdlog::error("Not a web address, not opened: \"{}\"", url);
    } else if (Platform::IsHeadless()) {
        spdlog::info("Would open {} in the browser (headless run)", url);
    } else {
        // SDL hands the address to the system's opener as one argument; no shell reads it.
        const std::string address(url);
        opened = SDL_OpenURL(address.c_str()) == 0;
        if (opened) {
            spdlog::info("Opened {} in the browser", url);
        } else {
            spdlog::error("Could not open {} in the browser: {}", url, SDL_GetError());
        }
    }
    RecordedRequests().push_back({std::string(url), opened});
    return opened;
}

const std::vector<UrlOpener::Request>& UrlOpener::Recorded() { return RecordedRequests(); }

void UrlOpener::ClearRecorded() { RecordedRequests().clear(); }

}  // namespace eng
