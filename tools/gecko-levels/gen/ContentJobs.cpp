/*
 * Turns a content plan into a list of level jobs and makes them. Plan fixes each job's name, seed,
 * board and wanted difficulty; Make then parses a drawing or builds a level, checks it and stores
 * its JSON; MakeAll runs Make over the list on several threads. Randomness comes from seeds mixed
 * out of the plan's seed and the job's name, not from shared state, so the result does not depend
 * on which thread takes a job.
 */
#include "gen/ContentJobs.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include "gen/ColourOrder.h"
#include "gen/LevelSketch.h"
#include "gen/Rng.h"

namespace levelgen {

namespace {

// Seeds are derived from this value, so changing the arithmetic changes the generated levels.
// Multiplication wraps at 64 bits, and reading unsigned chars keeps bytes above 127 from being
// sign-extended.
std::uint64_t Fnv1a(const std::string& text)
{
    std::uint64_t h = 1469598103934665603ull;
    for (const unsigned char c : text) {
        h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

// Halves go up: 2.5 gives 3 and -2.5 gives -2.
int Round(double v) { return static_cast<int>(std::floor(v + 0.5)); }

// A point on a ramp, kept in fractions so that rounding happens only once the final board is
// chosen.
struct Board {
    double width = 0, height = 0, geckos = 0;
};

// Position t (0..1) along a ramp.
Board Along(const BoardStep& from, const BoardStep& to, double t)
{
    return {from.width + (to.width - from.width) * t, from.height + (to.height - from.height) * t,
            from.geckos + (to.geckos - from.geckos) * t};
}

// The first entry gets 0 and the last 1: five entries sit at 0, 0.25, 0.5, 0.75 and 1. A single
// entry gets 0, which also avoids dividing by zero.
double Progress(int i, int count) { return count > 1 ? static_cast<double>(i) / (count - 1) : 0.0; }

// A rectangle near the ramp's board, a little varied so neighbours in a list differ in size, but
// never beyond the ramp's largest board.
void Rectangle(LevelJob& job, const Board& board, const BoardStep& from, const BoardStep& to, Rng& rng)
{
    // The 4 inside max keeps the upper bound from falling below the lower one, which std::clamp
    // requires. Width is drawn before height; swapping the two lines would change the boards that
    // existing seeds give.
    const int w = std::clamp(Round(board.width) + rng.Between(-1, 1), 4, std::max({4, from.width, to.width}));
    const int h = std::clamp(Round(board.height) + rng.Between(-1, 1), 4, std::max({4, from.height, to.height}));
    job.request.mask = ShapeMask::Rectangle(w, h);
    // The gecko count follows the varied board, keeping the ramp's density: 20 geckos on 10x10 is
    // 0.2 per cell, so an 11x9 board gets Round(19.8) = 20.
    const double perCell = board.geckos / (board.width * board.height);
    job.request.geckos = std::max(1, Round(perCell * w * h));
}

// A shape scaled to the ramp board's area without losing its proportions.
void Shaped(LevelJob& job, const ShapeMask& shape, const Board& board)
{
    // The square root turns a ratio of areas into a factor for both sides. A 10x20 shape on a
    // 20x20 ramp board gives sqrt(400 / 200) = 1.414, so it becomes 14x28, or 392 cells against
    // 400.
    const double scale = std::sqrt(board.width * board.height / (static_cast<double>(shape.Width()) * shape.Height()));
    const int w = std::max(4, Round(shape.Width() * scale));
    const int h = std::max(4, Round(shape.Height() * scale));
    job.request.mask = shape.Scaled(w, h);
    const double perCell = board.geckos / (board.width * board.height);
    // Counts only the cells inside the mask, so a shape with much empty space gets fewer geckos
    // than its outline suggests.
    job.request.geckos = std::max(1, Round(perCell * job.request.mask.InsideCount()));
}

// Pads to three digits but does not cut longer numbers: 7 becomes "_007" and 1234 stays "_1234".
// The result is also hashed for the seed, so a new folder, prefix or number means a new level.
std::string Numbered(const std::string& folder, const std::string& prefix, int number)
{
    return fmt::format("{}/{}_{:03}", folder, prefix, number);
}

// Needs job.resource to be set already. Because the name decides the seed, adding levels elsewhere
// in the plan does not reseed this one.
void Seed(LevelJob& job, std::uint64_t planSeed)
{
    job.request.seed = Rng::Mix(planSeed, Fnv1a(job.resource));
}

constexpr int MATCH_ROUNDS = 8;
constexpr double MORE_GECKOS = 1.18;
constexpr double FEWER_GECKOS = 0.86;
constexpr double FULL_BOARD = 0.92;  // fewer geckos than this share of the wanted number: the board is full
constexpr double GROWTH = 1.07;
constexpr int LARGEST_SIDE = 60;

// Builds until the level's measures suggest the difficulty it will be labelled with: an easier one gets
// more geckos (and a bigger board once the board is full), a harder one fewer. Each round has its own seed.
void BuildToDifficulty(LevelJob& job)
{
    // Works on a copy: job.request keeps its planned board and seed, so a later Reseed and Make
    // start again from the plan and not from the last adjusted round.
    BuildRequest request = job.request;
    const std::uint64_t seed = request.seed;
    for (int round = 0;; ++round) {
        BuildResult result = LevelBuilder::Build(request);
        job.level = std::move(result.level);
        job.measures = result.measures;
        job.rounds = round + 1;
        // The comparison below relies on LevelDifficulty being numbered from easy to hard.
        const int wanted = static_cast<int>(request.difficulty);
        const int got = static_cast<int>(job.measures.suggested);
        // The eighth build is kept even if it misses; that is a warning, not a fault, and the
        // level still carries the wanted label.
        if (got == wanted || round + 1 >= MATCH_ROUNDS) {
            if (got != wanted) {
                job.warning = fmt::format("measures {} after {} builds, wanted {}", ToString(job.measures.suggested),
                                          MATCH_ROUNDS, ToString(request.difficulty));
            }
            return;
        }
        if (got < wanted) {
            // If 100 geckos were asked for and 91 fitted, asking for more would not help, so the
            // board grows first. With 95 placed the board stays and only the number rises.
            if (job.measures.geckos < FULL_BOARD * request.geckos) {
                // The +1 makes small boards grow where rounding would stall: 5 * 1.07 rounds back
                // to 5, but the side becomes 6.
                const int w = std::min(LARGEST_SIDE, std::max(request.mask.Width() + 1, Round(request.mask.Width() * GROWTH)));
                const int h = std::min(LARGEST_SIDE, std::max(request.mask.Height() + 1, Round(request.mask.Height() * GROWTH)));
                // Density is taken before the mask changes and applied to the new one. With 20
                // geckos on 100 cells growing to 121 cells, the request becomes 24, and the step
                // below then raises it to 28.
                const double perCell = static_cast<double>(request.geckos) / std::max(1, request.mask.InsideCount());
                request.mask = request.mask.Scaled(w, h);
                request.geckos = std::max(1, Round(perCell * request.mask.InsideCount()));
            }
            // At least one more gecko each time: 2 * 1.18 rounds back to 2, so the request becomes
            // 3.
            request.geckos = std::max(request.geckos + 1, Round(request.geckos * MORE_GECKOS));
        } else {
            // At least one fewer, but not below 1: 3 * 0.86 rounds back to 3, so the request
            // becomes 2.
            request.geckos = std::max(1, std::min(request.geckos - 1, Round(request.geckos * FEWER_GECKOS)));
        }
        // Mixed from the first seed and the round number, so each round's seed can be worked out
        // without the ones before it.
        request.seed = Rng::Mix(seed, static_cast<std::uint64_t>(round) + 1);
    }
}

}  // namespace

// Lists onboarding first, then each bucket's ordinary and shaped levels, then the daily ones. It
// makes no levels; its only failure is a shape that cannot be loaded, which gives nothing and sets
// error.
std::optional<std::vector<LevelJob>> ContentJobs::Plan(const ContentPlan& plan,
                                                       const std::filesystem::path& shapesFolder, std::string& error,
                                                       const std::map<std::string, double>& progress)
{
    // An entry in progress overrides a level's even place along its ramp, so a caller can move
    // single levels without touching the rest. Daily levels do not use it.
    const auto placeOf = [&](const std::string& resource, int i, int count) {
        const auto it = progress.find(resource);
        return it != progress.end() ? it->second : Progress(i, count);
    };
    std::vector<LevelJob> jobs;
    const OnboardingPlan& onboarding = plan.onboarding;
    for (std::size_t i = 0; i < onboarding.levels.size(); ++i) {
        LevelJob job;
        job.resource = Numbered(onboarding.folder, onboarding.prefix, static_cast<int>(i) + 1);
        job.group = LevelGroup::Onboarding;
        job.sketch = plan.baseFolder / onboarding.levels[i].sketch;
        job.plain = true;
        jobs.push_back(std::move(job));
    }

    std::map<std::string, ShapeMask> shapes;
    for (std::size_t b = 0; b < plan.buckets.size(); ++b) {
        const BucketPlan& bucket = plan.buckets[b];
        for (const std::string& name : bucket.shaped.shapes) {
            // Buckets may share shapes; each mask is loaded once and scaled separately for each
            // job.
            if (shapes.count(name)) {
                continue;
            }
            std::string why;
            auto mask = ShapeMask::LoadNamed(shapesFolder, name, &why);
            if (!mask) {
                error = why;
                return std::nullopt;
            }
            shapes.emplace(name, std::move(*mask));
        }
        for (int i = 0; i < bucket.ordinary.count; ++i) {
            LevelJob job;
            job.resource = Numbered(bucket.folder, bucket.ordinary.prefix, i + 1);
            job.group = LevelGroup::Ordinary;
            job.bucket = static_cast<int>(b);
            job.plain = i < bucket.ordinary.plainCount;
            job.request.difficulty = bucket.difficulty;
            // Must come before the Rng below, which starts from the seed set here.
            Seed(job, plan.seed);
            Rng rng(job.request.seed);
            Rectangle(job, Along(bucket.ordinary.from, bucket.ordinary.to, placeOf(job.resource, i, bucket.ordinary.count)),
                      bucket.ordinary.from, bucket.ordinary.to, rng);
            jobs.push_back(std::move(job));
        }
        for (int i = 0; i < bucket.shaped.count; ++i) {
            LevelJob job;
            job.resource = Numbered(bucket.folder, bucket.shaped.prefix, i + 1);
            job.group = LevelGroup::Shaped;
            job.bucket = static_cast<int>(b);
            job.plain = i < bucket.shaped.plainCount;
            // Takes the shapes in turn: with three of them, levels 1 to 4 get the first, second,
            // third and first again.
            job.shape = bucket.shaped.shapes[i % bucket.shaped.shapes.size()];
            job.request.difficulty = bucket.difficulty;
            Seed(job, plan.seed);
            Shaped(job, shapes.at(job.shape),
                   Along(bucket.shaped.from, bucket.shaped.to, placeOf(job.resource, i, bucket.shaped.count)));
            jobs.push_back(std::move(job));
        }
    }

    const DailyPlan& daily = plan.daily;
    for (int k = 0; k < daily.count; ++k) {
        LevelJob job;
        // Numbered from 0 like the day list the game indexes.
        job.resource = Numbered(daily.folder, daily.prefix, k);
        job.group = LevelGroup::Daily;
        job.plain = k < daily.plainCount;
        const bool even = k % 2 == 0;
        job.request.difficulty = even ? daily.evenDifficulty : daily.oddDifficulty;
        Seed(job, plan.seed);
        Rng rng(job.request.seed);
        // Half the place comes from the day and half from chance: the first day falls between 0
        // and 0.5 of the ramp, the last between 0.5 and 1. Even and odd days each have their own
        // ramp and difficulty.
        const double t = Progress(k, daily.count) * 0.5 + rng.Unit() * 0.5;
        const BoardStep& from = even ? daily.evenFrom : daily.oddFrom;
        const BoardStep& to = even ? daily.evenTo : daily.oddTo;
        Rectangle(job, Along(from, to, t), from, to, rng);
        jobs.push_back(std::move(job));
    }
    return jobs;
}

// Reports trouble through job.fault instead of throwing it, so one bad level does not stop the
// others. A drawing that cannot be read or parsed returns early and leaves the level and JSON as
// they were.
void ContentJobs::Make(LevelJob& job)
{
    const auto started = std::chrono::steady_clock::now();
    // A job can be made a second time after a repeat, so messages of the earlier attempt are
    // cleared.
    job.fault.clear();
    job.warning.clear();
    if (!job.sketch.empty()) {
        std::ifstream in(job.sketch, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        std::string why;
        const auto level = in ? LevelSketch::Parse(text.str(), &why) : std::nullopt;
        if (!level) {
            job.fault = fmt::format("{}: {}", job.sketch.string(), in ? why : "cannot be read");
            return;
        }
        job.level = *level;
        job.measures = MeasureLevel(job.level);
        // Only a warning, because a drawing keeps its own gecko order and the level is still
        // playable by ValidateLevel's rules.
        if (const auto clash = SameColourNeighbours(job.level)) {
            job.warning = fmt::format("geckos {} and {} touch and share a colour; letter them apart", clash->first,
                                      clash->second);
        }
    } else {
        BuildToDifficulty(job);
    }
    if (const auto fault = ValidateLevel(job.level)) {
        job.fault = *fault;
    }
    job.json = job.level.ToJsonText();
    job.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// Runs Make and then finish on each job, outside the lock, so finish must be fit to run on several
// threads at once. report is called under the lock, one call at a time. The list must not change
// size while this runs.
void ContentJobs::MakeAll(std::vector<LevelJob>& jobs, int threads, const std::function<void(LevelJob&)>& finish,
                          const std::function<void(const LevelJob&, int done)>& report)
{
    std::atomic<std::size_t> next{0};
    int done = 0;
    std::mutex lock;
    const auto work = [&] {
        // Each fetch-and-add hands out an index once, so no two threads share a job, and a thread
        // that gets a quick level simply takes the next.
        for (std::size_t i = next++; i < jobs.size(); i = next++) {
            Make(jobs[i]);
            if (finish) {
                finish(jobs[i]);
            }
            const std::lock_guard<std::mutex> guard(lock);
            ++done;
            if (report) {
                report(jobs[i], done);
            }
        }
    };
    std::vector<std::thread> pool;
    // Starts at 1 because the calling thread works too: 4 threads means 3 in the pool, and with 1
    // the pool stays empty.
    for (int t = 1; t < threads; ++t) {
        pool.emplace_back(work);
    }
    work();
    for (std::thread& t : pool) {
        t.join();
    }
}

void ContentJobs::Reseed(LevelJob& job, int round)
{
    // Builds on the current seed, so repeated calls move on from one another. The offset of 1000
    // keeps these numbers apart from the 1 to 7 that BuildToDifficulty mixes in for its own
    // rounds.
    job.request.seed = Rng::Mix(job.request.seed, static_cast<std::uint64_t>(round) + 1000);
}

}  // namespace levelgen
