/*
 * Builds the shipped level files and the progression config from one content description. Run
 * loads and checks the plan, lets ContentLayout turn it into a list of jobs, makes the jobs on
 * several threads, then removes repeats on one thread in list order. Each job carries its level,
 * JSON, file bytes, measures and fault through these steps. The order matters: the salt is set
 * before the threads start, the config is derived after the last level is remade, and the old
 * files are deleted only once all these checks have passed.
 */
#include "gen/ContentBuilder.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <thread>
#include <unordered_map>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "Levels/JsonEncryption.h"
#include "Levels/LevelFileEncryptor.h"
#include "Levels/LevelGenerator.h"
#include "Levels/LevelProgressionConfig.h"
#include "engine/res/Resources.h"
#include "gen/ContentJobs.h"
#include "gen/ContentLayout.h"
#include "gen/ContentPlan.h"
#include "gen/GenFolder.h"

namespace levelgen {

namespace {

namespace fs = std::filesystem;
using Quorzy::Tools::EncryptionTool::JsonEncryption;

constexpr int MIN_DAILY = 300;  // the day list repeats its last 300 entries
// How often one level may be made again before a repeat counts as a fault.
constexpr int RESEED_ROUNDS = 5;

// The plan must give the game what level selection needs.
std::string CheckPlan(const ContentPlan& plan, const std::vector<ChainSlot>& chain)
{
    std::map<LevelDifficulty, int> files;
    for (const BucketPlan& b : plan.buckets) {
        if (files.count(b.difficulty)) {
            return fmt::format("two buckets are {}; level selection would only ever use the first",
                               ToString(b.difficulty));
        }
        // Ordinary and shaped files are counted together here, for the comparison with the tail's
        // bucket at the end.
        files[b.difficulty] = b.ordinary.count + b.shaped.count;
    }
    // The chain starts after the onboarding levels, so with 10 of those, slot 0 is level 11 in the
    // message below. The shaped rhythm, however, counts from the chain's own start, hence the bare
    // j passed to IsShapedIndex.
    for (std::size_t j = 0; j < chain.size(); ++j) {
        for (const LevelDifficulty d : chain[j].allowed) {
            if (!files.count(d)) {
                return fmt::format("the chain asks for {} but no bucket has that difficulty", ToString(d));
            }
        }
        const bool shaped = LevelGenerator::IsShapedIndex(static_cast<std::int64_t>(j), plan.shapedLevelFrequency);
        const auto bucket = std::find_if(plan.buckets.begin(), plan.buckets.end(),
                                         [&](const BucketPlan& b) { return b.difficulty == chain[j].difficulty; });
        // Having files in the bucket is not enough: a slot whose turn is a shaped level needs a
        // shaped file, and a plain slot an ordinary one.
        if (bucket != plan.buckets.end() && (shaped ? bucket->shaped.count : bucket->ordinary.count) == 0) {
            return fmt::format("level {} is a {} {} level, but that bucket has no {} levels",
                               plan.onboarding.levels.size() + j + 1, shaped ? "shaped" : "plain",
                               ToString(chain[j].difficulty), shaped ? "shaped" : "plain");
        }
    }
    if (plan.daily.count < MIN_DAILY) {
        return fmt::format("the daily list needs at least {} levels, the days past its end cycle through them",
                           MIN_DAILY);
    }
    if (plan.shapedLevelFrequency <= 0) {
        return "ShapedLevelFrequency must be positive";
    }
    // Past its end the chain's last difficulty goes on for ever: its bucket must be the deepest.
    const LevelDifficulty tail = chain.back().difficulty;
    for (const auto& [difficulty, count] : files) {
        // A tie fails too: if the tail's bucket has 200 files, another bucket may have at most
        // 199.
        if (difficulty != tail && count >= files[tail]) {
            return fmt::format("the chain ends on {}, whose bucket has {} files, but the {} bucket has {}; the "
                               "endless tail must draw from the bucket with the most files",
                               ToString(tail), files[tail], ToString(difficulty), count);
        }
    }
    return {};
}

// Fills job.bytes with what goes to disk and returns a fault text, empty on success. It runs on
// the worker threads and touches just its own job and the read-only secrets.
std::string Encode(LevelJob& job, const LevelSecrets& secrets)
{
    if (job.plain) {
        job.bytes.assign(job.json.begin(), job.json.end());
        return {};
    }
    // An exception that leaves a thread's function ends the whole program, so it becomes a fault
    // of this one job instead.
    try {
        job.bytes = LevelFileEncryptor::Encrypt(job.json, secrets.password);
        // The encryptor may pad the text with spaces, so compare what the game would read.
        const std::string text = JsonEncryption::DecryptJson(job.bytes, secrets.password);
        const auto back = LevelData::FromJson(std::string_view(text));
        // Comparing levels, not text, lets padding through but still notices any difference in
        // what the level holds.
        if (!back || !(*back == job.level)) {
            return "the encrypted file does not read back to its level";
        }
    } catch (const std::exception& e) {
        return std::string("encryption failed: ") + e.what();
    }
    return {};
}

// ContentJobs calls this while holding its lock, so lines of different threads do not mix. The
// number shown counts finished jobs; with several threads the names need not come in list order.
void Report(std::ostream& out, int done, int total, const LevelJob& job)
{
    const LevelMeasures& m = job.measures;
    out << (job.fault.empty()
                ? fmt::format("[{:>4}/{}] {:<38} {:>2}x{:<2} {:>5} geckos  free {:>3}  chain {:>3}  {:<9} {:5.2f}s\n",
                              done, total, job.resource, m.xSize, m.ySize, m.geckos, m.freeAtStart,
                              m.longestBlockerChain, ToString(m.suggested), job.seconds)
                : fmt::format("[{:>4}/{}] {:<38} FAULT: {}\n", done, total, job.resource, job.fault));
    if (!job.warning.empty()) {
        out << "           warning: " << job.warning << "\n";
    }
    // Flushed for each job, so progress shows at once even when the output goes to a pipe or file.
    out << std::flush;
}

void MakeAll(std::vector<LevelJob>& jobs, const LevelSecrets& secrets, int threads, std::ostream& out)
{
    const int total = static_cast<int>(jobs.size());
    // Encoding is passed in as the finish step, so it runs in parallel along with the making. A
    // job that already has a fault is not encoded, which keeps its first fault.
    ContentJobs::MakeAll(
        jobs, threads,
        [&](LevelJob& job) {
            if (job.fault.empty()) {
                job.fault = Encode(job, secrets);
            }
        },
        [&](const LevelJob& job, int done) { Report(out, done, total, job); });
}

// No two shipped levels alike: a generated level that repeats an earlier one is made again.
std::string MakeUnique(std::vector<LevelJob>& jobs, const LevelSecrets& secrets, std::ostream& out)
{
    // Maps a level's JSON to the index of the first job that has it. Walking the list in order on
    // one thread means the later of two twins is the one remade, however the threads happened to
    // finish.
    std::unordered_map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        LevelJob& job = jobs[i];
        for (int round = 0;; ++round) {
            // Looked up again after each remake, since the new level may repeat yet another one.
            // The loop ends when the JSON is new, and only then is it recorded.
            const auto it = seen.find(job.json);
            if (it == seen.end()) {
                seen.emplace(job.json, i);
                break;
            }
            // A drawn level would come out the same again, so its repeat is a fault at once. A
            // generated one gets five remakes, rounds 0 to 4, and fails if it still repeats in
            // round 5.
            if (!job.sketch.empty() || round >= RESEED_ROUNDS) {
                return fmt::format("{} is the same level as {}", job.resource, jobs[it->second].resource);
            }
            out << fmt::format("{} repeats {}; making it again\n", job.resource, jobs[it->second].resource);
            ContentJobs::Reseed(job, round);
            ContentJobs::Make(job);
            // The remade level needs fresh bytes, as job.bytes still holds the encoding of the
            // repeat.
            if (job.fault.empty()) {
                job.fault = Encode(job, secrets);
            }
            if (!job.fault.empty()) {
                return job.resource + ": " + job.fault;
            }
        }
    }
    return {};
}

std::string WriteFile(const fs::path& file, const void* data, std::size_t size)
{
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, opening the file fails and
    // is reported below.
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closed before the test, so that an error in the final flush is seen as well.
    out.close();
    return out ? std::string() : "cannot write " + file.string();
}

// Level files of an earlier build that the new one no longer has must not linger.
void RemoveOldLevels(const fs::path& levels)
{
    std::error_code ec;
    // On a first build there is no such folder and nothing to remove.
    if (!fs::is_directory(levels, ec)) {
        return;
    }
    // Paths are gathered first and deleted afterwards, because the standard leaves open what a
    // directory iterator sees when entries vanish during the walk.
    std::vector<fs::path> old;
    for (auto it = fs::recursive_directory_iterator(levels, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path& p = it->path();
        // Other kinds of file and the folders themselves are left in place.
        if (it->is_regular_file() && (p.extension() == ".json" || p.extension() == ".bytes")) {
            old.push_back(p);
        }
    }
    for (const fs::path& p : old) {
        fs::remove(p, ec);
    }
}

// Counts 1024 * 1024 bytes to the megabyte, so 1572864 bytes print as "1.50 MB".
std::string Megabytes(std::uintmax_t bytes) { return fmt::format("{:.2f} MB", bytes / (1024.0 * 1024.0)); }

}  // namespace

fs::path ContentBuilder::DefaultContentFile() { return GenFolder() / "content.json"; }

// Errors go to err and progress to out. Each stage returns 1 at its first fault, except the making
// of levels, which reports all failed jobs together.
int ContentBuilder::Run(const Options& options, const LevelSecrets& secrets, std::ostream& out, std::ostream& err)
{
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    const auto plan = ContentPlan::Load(options.contentFile, error);
    if (!plan) {
        err << "error: " << error << "\n";
        return 1;
    }
    if (const std::string fault = CheckPlan(*plan, plan->ChainSlots()); !fault.empty()) {
        err << "error: " << options.contentFile.string() << ": " << fault << "\n";
        return 1;
    }
    // Filled in by Jobs along with the job list; the report, the fault check and the config all
    // read from it.
    ContentLayout layout;
    auto jobs = ContentLayout::Jobs(*plan, layout, error);
    if (!jobs) {
        err << "error: " << error << "\n";
        return 1;
    }
    // Printed before the layout's fault is tested, so --check shows its figures even for a layout
    // that is then refused.
    if (options.checkOnly) {
        out << fmt::format("{} files; chain of {} entries, {} moved off their design; {} unreachable{}{}\n",
                           jobs->size(), layout.chain.size(), layout.changed, layout.unreachable.size(),
                           layout.unreachable.empty() ? "" : " (first " + layout.unreachable.front() + ")",
                           layout.firstRepeat ? fmt::format("; first repeat: level {} uses {} of level {}",
                                                            layout.firstRepeat->level, layout.firstRepeat->path,
                                                            layout.firstRepeat->earlier)
                                              : std::string());
    }
    if (const std::string fault = layout.Fault(); !fault.empty()) {
        err << "error: " << options.contentFile.string() << ": " << fault << "; nothing was written\n";
        return 1;
    }
    // Comes after the fault test, so --check also ends with 1 on a faulty layout. It comes before
    // the password test, so checking a layout needs no secrets.
    if (options.checkOnly) {
        return 0;
    }
    // The secrets are required only when at least one job is not plain; a wholly plain build runs
    // without them.
    const bool encrypts = std::any_of(jobs->begin(), jobs->end(), [](const LevelJob& j) { return !j.plain; });
    if (encrypts && (secrets.password.empty() || secrets.salt.empty())) {
        err << "error: encrypted levels need the level password and salt (config/levels.json or --password/--salt)\n";
        return 1;
    }
    if (encrypts) {
        // Encode passes only the password along, so the salt has to be in place before the first
        // worker starts.
        JsonEncryption::SetSalt(secrets.salt);
    }

    // hardware_concurrency may return 0 when the number is unknown; max turns that into one
    // thread.
    const int threads = options.jobs > 0 ? options.jobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    out << fmt::format("Building {} levels from {} with {} jobs\n", jobs->size(), options.contentFile.string(), threads);
    MakeAll(*jobs, secrets, threads, out);

    // Goes through the whole list before giving up, so one run shows every failed level.
    int faults = 0;
    for (const LevelJob& job : *jobs) {
        if (!job.fault.empty()) {
            err << "error: " << job.resource << ": " << job.fault << "\n";
            ++faults;
        }
    }
    if (faults > 0) {
        err << fmt::format("error: {} levels failed; nothing was written\n", faults);
        return 1;
    }
    if (const std::string fault = MakeUnique(*jobs, secrets, out); !fault.empty()) {
        err << "error: " << fault << "; nothing was written\n";
        return 1;
    }

    // Derived after MakeUnique, since a remade level can differ in its measures from the one it
    // replaces.
    const LevelProgressionConfig config = ContentLayout::Config(*plan, *jobs, layout.chain);
    const std::string configText = config.ToJson().dump(1) + "\n";
    // The text is read back through the game's own config type, so a field lost on the way out or
    // in is noticed before the old files go.
    const auto reread = LevelProgressionConfig::FromJsonText(configText);
    if (!reread || !(*reread == config)) {
        err << "error: the progression config does not read back the same; nothing was written\n";
        return 1;
    }

    const fs::path assets = options.assetsFolder.empty() ? eng::Resources::Root() : options.assetsFolder;
    // The assets folder is untouched up to here, so a fault found by the checks above leaves the
    // earlier build as it was.
    RemoveOldLevels(assets / "Levels");
    std::uintmax_t shipped = 0;
    std::uintmax_t plainJson = 0;
    const LevelJob* largest = nullptr;
    std::map<LevelGroup, int> groupCounts;
    int plainFiles = 0;
    for (const LevelJob& job : *jobs) {
        if (const std::string fault = WriteFile(assets / job.FileName(), job.bytes.data(), job.bytes.size());
            !fault.empty()) {
            err << "error: " << fault << "\n";
            return 1;
        }
        shipped += job.bytes.size();
        plainJson += job.json.size();
        plainFiles += job.plain ? 1 : 0;
        ++groupCounts[job.group];
        // Strictly greater, so among equals the earliest job in the list is named.
        if (!largest || job.measures.geckos > largest->measures.geckos) {
            largest = &job;
        }
    }
    // Written after the level files, so a new config is not put down before the levels it was
    // built from.
    if (const std::string fault =
            WriteFile(assets / (std::string(LevelProgressionConfig::RESOURCE_PATH) + ".json"), configText.data(),
                      configText.size());
        !fault.empty()) {
        err << "error: " << fault << "\n";
        return 1;
    }

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // Indexing the map yields 0 for a group that had no jobs, so the line needs no special case.
    out << fmt::format("Wrote {} levels to {}: {} onboarding, {} ordinary and {} shaped in {} buckets, {} daily\n",
                       jobs->size(), (assets / "Levels").string(), groupCounts[LevelGroup::Onboarding],
                       groupCounts[LevelGroup::Ordinary], groupCounts[LevelGroup::Shaped], plan->buckets.size(),
                       groupCounts[LevelGroup::Daily]);
    for (const LevelBucket& b : config.LevelBuckets) {
        out << fmt::format("  {:<9} {} ordinary, {} shaped, {:.0f} to {:.0f} occupied cells\n", ToString(b.Difficulty),
                           b.LevelNames.size(), b.ShapedLevelNames.size(), b.MinCellCount, b.MaxCellCount);
    }
    out << fmt::format("  {} plain, {} encrypted; {} on disk ({} of JSON)\n", plainFiles,
                       jobs->size() - plainFiles, Megabytes(shipped + configText.size()), Megabytes(plainJson));
    if (largest) {
        out << fmt::format("  largest: {} {}x{}, {} geckos, chain {}\n", largest->resource, largest->measures.xSize,
                           largest->measures.ySize, largest->measures.geckos, largest->measures.longestBlockerChain);
    }
    out << fmt::format("  chain of {} entries ({} moved off their design to reach every file), shaped level every {}\n",
                       layout.chain.size(), layout.changed, plan->shapedLevelFrequency);
    if (layout.firstRepeat) {
        out << fmt::format("  first repeat: level {} uses the file of level {}; longest run without one: levels {} to {}\n",
                           layout.firstRepeat->level, layout.firstRepeat->earlier,
                           layout.longestWithoutRepeat.first, layout.longestWithoutRepeat.last);
    }
    // A warning on a drawn level is about touching colours, not difficulty, so only warnings of
    // generated levels are counted.
    const int unmatched = static_cast<int>(std::count_if(jobs->begin(), jobs->end(), [](const LevelJob& j) {
        return !j.sketch.empty() ? false : !j.warning.empty();
    }));
    out << fmt::format("  {} levels measure another difficulty than their label; took {:.1f} s\n", unmatched, seconds);
    return 0;
}

}  // namespace levelgen
