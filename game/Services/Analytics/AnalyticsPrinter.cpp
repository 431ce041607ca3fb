/*
 * Merges the service files of a data folder into one timeline and prints its tail. Reading parses
 * each line on its own, so a damaged one costs only itself; printing then works on the sorted
 * result.
 */
#include "Services/Analytics/AnalyticsPrinter.h"

#include <algorithm>
#include <fstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Services/Analytics/AnalyticsSink.h"

namespace Quorzy {

std::vector<nlohmann::json> AnalyticsPrinter::ReadAll(const std::filesystem::path& dataDir, std::size_t* skipped)
{
    std::vector<nlohmann::json> events;
    std::size_t bad = 0;
    const std::filesystem::path folder = dataDir / AnalyticsSink::FOLDER;
    // A file that does not exist yields no lines. This order also decides ties between services,
    // because the sort below is stable.
    for (const char* service :
         {AnalyticsSink::PROGRESSION, AnalyticsSink::APP, AnalyticsSink::ATTRIBUTION, AnalyticsSink::SOCIAL}) {
        std::ifstream in(folder / (std::string(service) + ".jsonl"));
        for (std::string line; std::getline(in, line);) {
            // With exceptions off, bad text comes back as a discarded value, which the next check
            // counts.
            auto event = nlohmann::json::parse(line, nullptr, false);
            if (event.is_discarded() || !event.is_object() || !event.contains("time")) {
                ++bad;  // a line cut short by a crash, say
                continue;
            }
            events.push_back(std::move(event));
        }
    }
    // Times are UTC text of one width, so they sort as text; a file's own order breaks ties.
    std::stable_sort(events.begin(), events.end(), [](const nlohmann::json& a, const nlohmann::json& b) {
        return a.value("time", "") < b.value("time", "");
    });
    if (skipped) {
        *skipped = bad;
    }
    return events;
}

int AnalyticsPrinter::Print(const std::filesystem::path& dataDir, int count, std::FILE* out)
{
    std::size_t skipped = 0;
    const auto events = ReadAll(dataDir, &skipped);
    if (events.empty()) {
        fmt::print(out, "No analytics events in {}\n", (dataDir / AnalyticsSink::FOLDER).string());
        return 0;
    }
    // With 10 events and a count of 3, printing starts at index 7. A negative count converts to a
    // huge size, so everything is printed.
    const std::size_t from = events.size() > static_cast<std::size_t>(count) ? events.size() - count : 0;
    for (std::size_t i = from; i < events.size(); ++i) {
        const nlohmann::json& e = events[i];
        // Eleven columns fit the longest service names, "progression" and "attribution".
        fmt::print(out, "{}  {:<11}  {}  {}\n", e.value("time", ""), e.value("service", ""), e.value("name", ""),
                   e.contains("values") ? e["values"].dump() : "");
    }
    if (skipped > 0) {
        fmt::print(out, "({} unreadable lines skipped)\n", skipped);
    }
    return 0;
}

}  // namespace Quorzy
