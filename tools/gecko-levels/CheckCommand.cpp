/*
 * Checks files in parallel, then judges the results in one sequential pass. CheckOne reads and
 * validates a level, or sends the progression config to ProgressionProblems, and returns an
 * Outcome. RunCheck walks the outcomes in entry order, compares signatures to find repeats, prints
 * the failures and counts. Since printing and comparing wait until the workers are done, the
 * report's order does not depend on thread timing.
 */
#include "CheckCommand.h"

#include <algorithm>
#include <fstream>
#include <ostream>
#include <set>
#include <unordered_map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "LevelFiles.h"
#include "Levels/LevelAnalysis.h"
#include "Levels/LevelGenerator.h"
#include "Levels/LevelProgressionConfig.h"
#include "ParallelFor.h"
#include "ToolContext.h"

namespace fs = std::filesystem;

namespace levelstool {

namespace {

struct Outcome {
    // False for a file that turns out not to be a level: it stays out of the totals, the search
    // for repeats and the count per argument.
    bool counted = true;
    std::string reason;     // empty: the file passed
    std::string signature;  // the level's grid and cells, to find repeats
};

// A 4x3 board with arrows {0, 1} and {5} gives "4x3|0,1,|5,". Arrows are taken in stored order, so
// the same arrows listed in another order make a different signature, and their other fields play
// no part.
std::string Signature(const LevelData& level)
{
    std::string s = fmt::format("{}x{}", level.XSize, level.YSize);
    for (const ArrowData& arrow : level.Arrows) {
        s += '|';
        for (const std::int32_t index : arrow.Indices) {
            s += fmt::format("{},", index);
        }
    }
    return s;
}

bool LevelFileExists(const fs::path& root, const std::string& name)
{
    // An absolute name would replace root when joined to it, and ".." could lead out of it, so
    // both count as having no file. The search is for the two characters anywhere, so "a..b" is
    // refused too.
    if (name.empty() || fs::path(name).is_absolute() || name.find("..") != std::string::npos) {
        return false;
    }
    // With ec, a file system error counts as a missing file instead of throwing.
    std::error_code ec;
    return fs::is_regular_file(root / (name + ".json"), ec) || fs::is_regular_file(root / (name + ".bytes"), ec);
}

// Collects the problems in the order the checks run, and an empty list means the config passed.
// CheckOne shows only the first, so that order decides which one is seen. A file that can't be
// opened, parsed or turned into a config ends the search early.
std::vector<std::string> ProgressionProblems(const fs::path& file)
{
    std::vector<std::string> problems;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return {"cannot be read"};
    }
    const nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded()) {
        return {"is not valid JSON"};
    }
    const auto config = LevelProgressionConfig::FromJson(doc, &problems);
    if (!config) {
        return problems;
    }
    const auto& counts = config->DifficultyChain.Counts;
    if (counts.empty()) {
        problems.push_back("DifficultyChain.Counts is empty");
    }
    if (config->LevelBuckets.empty()) {
        problems.push_back("LevelBuckets is empty");
    }
    if (config->DailyLevelNames.size() < static_cast<std::size_t>(LevelGenerator::DAILY_CYCLE)) {
        problems.push_back(fmt::format("DailyLevelNames has {} entries, the daily cycle needs {}",
                                       config->DailyLevelNames.size(), LevelGenerator::DAILY_CYCLE));
    }
    // Every entry of the chain, and one round of the endless tail, must find a list with files in it.
    std::set<std::pair<LevelDifficulty, bool>> reported;
    // At least 1, so a frequency of zero or less still checks one level past the chain. With 3
    // chain entries and a frequency of 5, j runs from 0 to 7, and 3 to 7 all take the difficulty
    // of entry 2, the last.
    const std::size_t frequency = static_cast<std::size_t>(std::max(1, config->ShapedLevelFrequency));
    for (std::size_t j = 0; j < counts.size() + frequency; ++j) {
        // The empty case is split off first because counts.size() - 1 would wrap round to a huge
        // index.
        const LevelDifficulty difficulty = counts.empty() ? LevelDifficulty::Normal : counts[std::min(j, counts.size() - 1)].Difficulty;
        const bool shaped = LevelGenerator::IsShapedIndex(static_cast<std::int64_t>(j), config->ShapedLevelFrequency);
        // Each pair of difficulty and shaped is examined once, so a gap gives one message however
        // many levels of the chain run into it.
        if (counts.empty() || !reported.insert({difficulty, shaped}).second) {
            continue;
        }
        // Takes the first bucket with this difficulty; a second one with the same difficulty is
        // not looked at here.
        const auto bucket = std::find_if(config->LevelBuckets.begin(), config->LevelBuckets.end(),
                                         [&](const LevelBucket& b) { return b.Difficulty == difficulty; });
        if (bucket == config->LevelBuckets.end()) {
            problems.push_back(fmt::format("the chain uses {} but no bucket has it", ToString(difficulty)));
        } else if ((shaped ? bucket->ShapedLevelNames : bucket->LevelNames).empty()) {
            problems.push_back(fmt::format("the {} bucket has no {} levels, yet a {} level draws from it",
                                           ToString(difficulty), shaped ? "shaped" : "plain", shaped ? "shaped" : "plain"));
        }
    }
    // Level names are resolved against the folder that holds the config.
    const fs::path root = file.parent_path();
    const auto requireFiles = [&](const std::vector<std::string>& names, const std::string& where) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (!LevelFileExists(root, names[i])) {
                problems.push_back(fmt::format("{}[{}] \"{}\" has no level file", where, i, names[i]));
            }
        }
    };
    requireFiles(config->OnboardingLevelNames, "OnboardingLevelNames");
    requireFiles(config->DailyLevelNames, "DailyLevelNames");
    for (std::size_t b = 0; b < config->LevelBuckets.size(); ++b) {
        requireFiles(config->LevelBuckets[b].LevelNames, fmt::format("LevelBuckets[{}].LevelNames", b));
        requireFiles(config->LevelBuckets[b].ShapedLevelNames, fmt::format("LevelBuckets[{}].ShapedLevelNames", b));
    }
    return problems;
}

Outcome CheckOne(const LevelFiles::Entry& entry, ToolContext& context)
{
    Outcome outcome;
    // An entry that already carries an error skips this branch, even under the config's name, and
    // goes to ReadLevel.
    if (entry.error.empty() && entry.path.filename() == LevelFiles::PROGRESSION_FILE) {
        const auto problems = ProgressionProblems(entry.path);
        if (!problems.empty()) {
            outcome.reason = problems.front();
            if (problems.size() > 1) {
                outcome.reason += fmt::format(" (and {} more problems)", problems.size() - 1);
            }
        }
        // The signature stays empty, so a config counts as checked but never takes part in the
        // search for repeats.
        return outcome;
    }
    const LevelFiles::Read read = LevelFiles::ReadLevel(entry, context);
    if (read.notALevel) {
        outcome.counted = false;
        return outcome;
    }
    if (!read.level) {
        outcome.reason = read.error;
        return outcome;
    }
    if (const auto fault = ValidateLevel(*read.level)) {
        outcome.reason = *fault;
        return outcome;
    }
    // Set only once the level has passed, so a broken file is never the one that others are said
    // to repeat.
    outcome.signature = Signature(*read.level);
    return outcome;
}

}  // namespace

int RunCheck(const std::vector<std::string>& args, ToolContext& context, std::ostream& out)
{
    if (args.empty()) {
        context.Err() << "usage: gecko-levels check PATH...\n";
        return 2;
    }
    const std::vector<LevelFiles::Entry> entries = LevelFiles::Collect(args);
    // Sized before the workers start: each assigns only its own element, so the vector never grows
    // under them and the results need no lock.
    std::vector<Outcome> outcomes(entries.size());
    ParallelFor(entries.size(), [&](std::size_t i) { outcomes[i] = CheckOne(entries[i], context); });

    std::unordered_map<std::string, std::size_t> firstWithSignature;
    std::vector<std::size_t> levelsPerPath(args.size(), 0);
    std::size_t checked = 0;
    std::size_t failed = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        Outcome& outcome = outcomes[i];
        if (!outcome.counted) {
            continue;
        }
        ++checked;
        ++levelsPerPath[entries[i].origin];
        if (outcome.reason.empty() && !outcome.signature.empty()) {
            // The first file in entry order keeps the signature and passes, and later ones fail
            // against it: of three equal files A, B and C, both B and C name A. The string can be
            // moved because nothing reads it afterwards.
            const auto [it, fresh] = firstWithSignature.emplace(std::move(outcome.signature), i);
            if (!fresh) {
                outcome.reason = "is the same level as " + entries[it->second].path.string();
            }
        }
        if (!outcome.reason.empty()) {
            ++failed;
            out << entries[i].path.string() << ": " << outcome.reason << "\n";
        }
    }
    // A folder whose files were all something else checked nothing: that must not pass quietly.
    for (std::size_t origin = 0; origin < args.size(); ++origin) {
        // Failed files and a progression config count towards their argument too, so this is
        // reached only when it gave no entries or all were skipped. It adds to both totals, so a
        // run on one such folder ends with "1 levels checked, 1 failed" and exit code 1.
        if (levelsPerPath[origin] == 0) {
            ++checked;
            ++failed;
            out << args[origin] << ": holds no level files\n";
        }
    }
    out << checked << " levels checked, " << failed << " failed\n";
    return failed > 0 ? 1 : 0;
}

}  // namespace levelstool
