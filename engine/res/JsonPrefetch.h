#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng {

// JSON resources read and parsed ahead on threads of their own, so the big files a start is about to need are
// ready when it gets to them. Resources::LoadJson takes a prefetched document instead of reading the file again.
class JsonPrefetch {
public:
    // Starts on up to `threads` threads, the largest files first. Missing files and paths already asked for are
    // left out.
    static void Start(const std::vector<std::string>& paths, int threads);
    // What LoadJson gives for path, if it was asked for under the current assets folder: waited for when under
    // way, taken once (the next LoadJson reads the file). Nothing when it was not asked for or not begun yet.
    static std::optional<std::optional<nlohmann::json>> Take(std::string_view path);
    // Lets go of every document not taken (on a thread of its own, which also waits for the readers).
    static void Drop();
};

}  // namespace eng
