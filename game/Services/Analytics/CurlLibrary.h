#pragma once

#include <string>

#include <curl/curl.h>

namespace Quorzy {

// libcurl opened on first use rather than linked: it and the two dozen libraries it needs are loaded only by a game
// that delivers analytics, not at every start.
class CurlLibrary {
public:
    // The library, opened and globally initialised once (thread-safe); nullptr when it cannot be loaded, with the
    // reason in error.
    static const CurlLibrary* Get(std::string& error);

    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    CURLcode (*easy_perform)(CURL*) = nullptr;
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode) = nullptr;
    void (*easy_cleanup)(CURL*) = nullptr;
    curl_slist* (*slist_append)(curl_slist*, const char*) = nullptr;
    void (*slist_free_all)(curl_slist*) = nullptr;
};

}  // namespace Quorzy
