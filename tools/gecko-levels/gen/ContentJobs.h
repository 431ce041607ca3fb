#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Board/LevelData.h"
#include "Levels/LevelAnalysis.h"
#include "gen/ContentPlan.h"
#include "gen/LevelBuilder.h"

namespace levelgen {

enum class LevelGroup { Onboarding, Ordinary, Shaped, Daily };

// One shipped level: what to make, and once made, the level and its file.
struct LevelJob {
    std::string resource;  // resource path without extension, e.g. "Levels/Normal/normal_001"
    LevelGroup group = LevelGroup::Ordinary;
    int bucket = -1;       // index into the plan's buckets for ordinary and shaped levels
    bool plain = true;
    std::filesystem::path sketch;  // hand-drawn levels
    std::string shape;             // shaped levels
    BuildRequest request;          // generated levels

    LevelData level;
    LevelMeasures measures;
    std::string json;
    std::vector<std::uint8_t> bytes;  // the file as shipped
    std::string fault;
    std::string warning;  // worth a look, not a reason to stop
    double seconds = 0;
    int rounds = 1;       // builds until the measures told the wanted difficulty

    std::string FileName() const { return resource + (plain ? ".json" : ".bytes"); }
};

// The list of every level a content description asks for, in config order.
class ContentJobs {
public:
    // `progress` places each ordinary and shaped file on its bucket's ramp of boards (0: the first board,
    // 1: the last), by resource path; files it does not name are placed by their place in the list.
    static std::optional<std::vector<LevelJob>> Plan(const ContentPlan& plan, const std::filesystem::path& shapesFolder,
                                                     std::string& error,
                                                     const std::map<std::string, double>& progress = {});
    // Makes the level of a job (or reads its sketch) and checks it; a fault is left in job.fault. A generated
    // level is made again, bigger or smaller, until its measures tell the difficulty it is labelled with.
    static void Make(LevelJob& job);
    // Makes every job on a pool of threads. `finish` runs on the thread that made the job, `report`
    // after it one call at a time. Each level depends only on its own seed, so the result is the same
    // for any pool.
    static void MakeAll(std::vector<LevelJob>& jobs, int threads, const std::function<void(LevelJob&)>& finish = {},
                        const std::function<void(const LevelJob&, int done)>& report = {});
    // A different seed for a job whose level came out like another's.
    static void Reseed(LevelJob& job, int round);
};

}  // namespace levelgen
