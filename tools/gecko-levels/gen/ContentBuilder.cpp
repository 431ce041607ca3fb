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
#include "Levels/LevelProgressionConfig.h"
#include "engine/res/Resources.h"
#include "gen/ContentJobs.h"
#include "gen/ContentPlan.h"
#include "gen/GenFolder.h"

namespace levelgen {

namespace {

namespace fs = std::filesystem;
using Quorzy::Tools::EncryptionTool::JsonEncryption;

constexpr int MIN_DAILY = 300;  // the day list repeats its last 300 entries
constexpr int RESEED_ROUNDS = 5;

int OccupiedCells(const LevelJob& job)
{
    return static_cast<int>(job.measures.occupiedShare * job.measures.xSize * job.measures.ySize + 0.5);
}

// The plan must give the game what level selection needs.
std::string CheckPlan(const ContentPlan& plan, const std::vector<LevelDifficulty>& chain)
{
    std::set<LevelDifficulty> bucketed;
    for (const BucketPlan& b : plan.buckets) {
        if (!bucketed.insert(b.difficulty).second) {
            return fmt::format("two buckets are {}; level selection would only ever use the first",
                               ToString(b.difficulty));
        }
    }
    for (const LevelDifficulty d : chain) {
        if (!bucketed.count(d)) {
            return fmt::format("the chain asks for {} but no bucket has that difficulty", ToString(d));
        }
    }
    if (plan.daily.count < MIN_DAILY) {
        return fmt::format("the daily list needs at least {} levels, the days past its end cycle through them",
                           MIN_DAILY);
    }
    if (plan.shapedLevelFrequency <= 0) {
        return "ShapedLevelFrequency must be positive";
    }
    return {};
}

std::string Encode(LevelJob& job, const LevelSecrets& secrets)
{
    if (job.plain) {
        job.bytes.assign(job.json.begin(), job.json.end());
        return {};
    }
    try {
        job.bytes = LevelFileEncryptor::Encrypt(job.json, secrets.password);
        // The encryptor may pad the text with spaces, so compare what the game would read.
        const std::string text = JsonEncryption::DecryptJson(job.bytes, secrets.password);
        const auto back = LevelData::FromJson(std::string_view(text));
        if (!back || !(*back == job.level)) {
            return "the encrypted file does not read back to its level";
        }
    } catch (const std::exception& e) {
        return std::string("encryption failed: ") + e.what();
    }
    return {};
}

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
    out << std::flush;
}

void MakeAll(std::vector<LevelJob>& jobs, const LevelSecrets& secrets, int threads, std::ostream& out)
{
    const int total = static_cast<int>(jobs.size());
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
    std::unordered_map<std::string, std::size_t> seen;
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        LevelJob& job = jobs[i];
        for (int round = 0;; ++round) {
            const auto it = seen.find(job.json);
            if (it == seen.end()) {
                seen.emplace(job.json, i);
                break;
            }
            if (!job.sketch.empty() || round >= RESEED_ROUNDS) {
                return fmt::format("{} is the same level as {}", job.resource, jobs[it->second].resource);
            }
            out << fmt::format("{} repeats {}; making it again\n", job.resource, jobs[it->second].resource);
            ContentJobs::Reseed(job, round);
            ContentJobs::Make(job);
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

LevelProgressionConfig Assemble(const ContentPlan& plan, const std::vector<LevelJob>& jobs,
                                const std::vector<LevelDifficulty>& chain)
{
    LevelProgressionConfig config;
    config.ShapedLevelFrequency = plan.shapedLevelFrequency;
    config.LevelBuckets.resize(plan.buckets.size());
    std::vector<std::pair<int, int>> cells(plan.buckets.size(), {-1, -1});
    for (std::size_t b = 0; b < plan.buckets.size(); ++b) {
        config.LevelBuckets[b].Difficulty = plan.buckets[b].difficulty;
    }
    for (const LevelJob& job : jobs) {
        switch (job.group) {
        case LevelGroup::Onboarding: config.OnboardingLevelNames.push_back(job.resource); break;
        case LevelGroup::Daily: config.DailyLevelNames.push_back(job.resource); break;
        case LevelGroup::Ordinary:
            config.LevelNames.push_back(job.resource);
            config.LevelBuckets[job.bucket].LevelNames.push_back(job.resource);
            break;
        case LevelGroup::Shaped:
            config.ShapedLevelNames.push_back(job.resource);
            config.LevelBuckets[job.bucket].ShapedLevelNames.push_back(job.resource);
            break;
        }
        if (job.bucket >= 0) {
            auto& [lo, hi] = cells[job.bucket];
            const int n = OccupiedCells(job);
            lo = lo < 0 ? n : std::min(lo, n);
            hi = std::max(hi, n);
        }
    }
    for (std::size_t b = 0; b < plan.buckets.size(); ++b) {
        config.LevelBuckets[b].MinCellCount = static_cast<float>(std::max(0, cells[b].first));
        config.LevelBuckets[b].MaxCellCount = static_cast<float>(std::max(0, cells[b].second));
        if (b + 1 < plan.buckets.size()) {
            config.BucketCutoffs.push_back(std::max(0, cells[b].second));
        }
    }
    for (std::size_t i = 0; i < plan.onboarding.levels.size(); ++i) {
        if (const auto d = plan.onboarding.levels[i].difficulty) {
            config.OnboardingDifficulties.push_back({static_cast<std::int32_t>(i + 1), *d});
        }
    }
    std::size_t at = 0;
    for (const ChainPhase& phase : plan.chain) {
        const auto first = chain.begin() + static_cast<std::ptrdiff_t>(at);
        const auto last = first + phase.count;
        config.DifficultyPattern.push_back({*std::min_element(first, last), *std::max_element(first, last)});
        at += phase.count;
    }
    std::array<int, 4> running{};
    for (const LevelDifficulty d : chain) {
        config.DifficultyChain.Counts.push_back({d, ++running[static_cast<std::size_t>(d)]});
    }
    for (std::size_t d = 0; d < running.size(); ++d) {
        if (running[d] > 0) {
            config.DifficultyChain.TotalCounts.push_back({static_cast<LevelDifficulty>(d), running[d]});
        }
    }
    return config;
}

std::string WriteFile(const fs::path& file, const void* data, std::size_t size)
{
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    return out ? std::string() : "cannot write " + file.string();
}

// Level files of an earlier build that the new one no longer has must not linger.
void RemoveOldLevels(const fs::path& levels)
{
    std::error_code ec;
    if (!fs::is_directory(levels, ec)) {
        return;
    }
    std::vector<fs::path> old;
    for (auto it = fs::recursive_directory_iterator(levels, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::path& p = it->path();
        if (it->is_regular_file() && (p.extension() == ".json" || p.extension() == ".bytes")) {
            old.push_back(p);
        }
    }
    for (const fs::path& p : old) {
        fs::remove(p, ec);
    }
}

std::string Megabytes(std::uintmax_t bytes) { return fmt::format("{:.2f} MB", bytes / (1024.0 * 1024.0)); }

}  // namespace

fs::path ContentBuilder::DefaultContentFile() { return GenFolder() / "content.json"; }

int ContentBuilder::Run(const Options& options, const LevelSecrets& secrets, std::ostream& out, std::ostream& err)
{
    const auto started = std::chrono::steady_clock::now();
    std::string error;
    const auto plan = ContentPlan::Load(options.contentFile, error);
    if (!plan) {
        err << "error: " << error << "\n";
        return 1;
    }
    const std::vector<LevelDifficulty> chain = plan->ChainDifficulties();
    if (const std::string fault = CheckPlan(*plan, chain); !fault.empty()) {
        err << "error: " << options.contentFile.string() << ": " << fault << "\n";
        return 1;
    }
    auto jobs = ContentJobs::Plan(*plan, plan->baseFolder / "shapes", error);
    if (!jobs) {
        err << "error: " << error << "\n";
        return 1;
    }
    const bool encrypts = std::any_of(jobs->begin(), jobs->end(), [](const LevelJob& j) { return !j.plain; });
    if (encrypts && (secrets.password.empty() || secrets.salt.empty())) {
        err << "error: encrypted levels need the level password and salt (config/levels.json or --password/--salt)\n";
        return 1;
    }
    if (encrypts) {
        JsonEncryption::SetSalt(secrets.salt);
    }

    const int threads = options.jobs > 0 ? options.jobs : std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    out << fmt::format("Building {} levels from {} with {} jobs\n", jobs->size(), options.contentFile.string(), threads);
    MakeAll(*jobs, secrets, threads, out);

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

    const LevelProgressionConfig config = Assemble(*plan, *jobs, chain);
    const std::string configText = config.ToJson().dump(1) + "\n";
    const auto reread = LevelProgressionConfig::FromJsonText(configText);
    if (!reread || !(*reread == config)) {
        err << "error: the progression config does not read back the same; nothing was written\n";
        return 1;
    }

    const fs::path assets = options.assetsFolder.empty() ? eng::Resources::Root() : options.assetsFolder;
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
        if (!largest || job.measures.geckos > largest->measures.geckos) {
            largest = &job;
        }
    }
    if (const std::string fault =
            WriteFile(assets / (std::string(LevelProgressionConfig::RESOURCE_PATH) + ".json"), configText.data(),
                      configText.size());
        !fault.empty()) {
        err << "error: " << fault << "\n";
        return 1;
    }

    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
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
    out << fmt::format("  chain of {} entries, shaped level every {}; took {:.1f} s\n", chain.size(),
                       plan->shapedLevelFrequency, seconds);
    return 0;
}

}  // namespace levelgen
