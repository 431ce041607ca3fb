#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace eng {

// Opens a web page in the system's browser. Only http and https addresses are opened; headless runs
// never start a browser. Every request is recorded and logged, so a test or a person can see it.
// Main thread only.
class UrlOpener {
public:
    // Whether the browser was asked to open the page.
    static bool Open(std::string_view url);

    struct Request {
        std::string url;
        bool opened;
    };
    static const std::vector<Request>& Recorded();
    static void ClearRecorded();

    // http:// or https:// followed by a host, with no spaces or control characters.
    static bool IsWebAddress(std::string_view url);
};

}  // namespace eng
