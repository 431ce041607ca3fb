// Level file costs: opening a shipped level (and its steps), one key derivation, solving against the
// straightforward sweep, and checking the whole shipped set. Each level case runs on the largest shipped
// level (Arg 0) and on one of median size (Arg 1).
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Levels/JsonEncryption.h"
#include "Levels/LevelAnalysis.h"
#include "Levels/LevelGenerator.h"
#include "engine/res/Resources.h"

namespace fs = std::filesystem;
using Quorzy::Tools::EncryptionTool::JsonEncryption;

namespace {

// The pointer refers to an element of ShippedSet::files, so a ShippedLevel is valid only while
// that vector lives and is not resized.
struct ShippedLevel {
    const LevelAsset* file = nullptr;
    LevelData level;
};

// The files vector holds each asset that could be read, in plain or encrypted form, while bySize
// holds only the encrypted ones that also loaded as a level. Without secrets the optional stays
// empty.
struct ShippedSet {
    std::optional<LevelSecrets> secrets;
    std::vector<LevelAsset> files;
    std::vector<ShippedLevel> bySize;  // encrypted files by gecko count, most first

    // 0: the largest level, 1: one of median size.
    const ShippedLevel* Case(std::int64_t which) const
    {
        // An empty set gives null, which CaseOrSkip turns into a skipped run.
        if (bySize.empty()) {
            return nullptr;
        }
        // With 5 levels the median is index 2. With a single level both cases give the same one.
        return which == 0 ? &bySize.front() : &bySize[bySize.size() / 2];
    }
};

// Built on the first call and shared by all the benchmarks, which call it before their timed
// loops. Returning the set from the lambda moves its vectors at most, and a moved vector keeps its
// elements where they are, so the file pointers in bySize stay good.
const ShippedSet& Shipped()
{
    static const ShippedSet set = [] {
        ShippedSet s;
        s.secrets = ResolveLevelSecrets();
        // DecryptJson is handed only the bytes and a password, so the salt has to be set here,
        // before anything is decrypted.
        if (s.secrets) {
            JsonEncryption::SetSalt(s.secrets->salt);
        }
        const fs::path root = eng::Resources::Root() / "Levels";
        std::error_code ec;
        // No folder leaves an empty set, and the benchmarks that need levels then skip.
        if (!fs::is_directory(root, ec)) {
            return s;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root, ec)) {
            const std::string ext = entry.path().extension().string();
            if (entry.is_regular_file() && (ext == ".json" || ext == ".bytes")) {
                if (auto asset = LevelAsset::FromFile(entry.path())) {
                    s.files.push_back(std::move(*asset));
                }
            }
        }
        const LevelGenerator reader(LevelProgressionConfig{}, s.secrets);
        // A second loop, run once the files vector is complete: a push_back could move its
        // elements and leave the addresses taken here dangling.
        for (const LevelAsset& file : s.files) {
            auto level = reader.LoadLevelData(&file);
            if (level && LevelGenerator::IsEncryptedData(file.bytes)) {
                s.bySize.push_back({&file, std::move(*level)});
            }
        }
        // Equal gecko counts fall back to the name, because directory order is unspecified and the
        // chosen cases should not depend on it.
        std::sort(s.bySize.begin(), s.bySize.end(), [](const ShippedLevel& a, const ShippedLevel& b) {
            return a.level.Arrows.size() != b.level.Arrows.size() ? a.level.Arrows.size() > b.level.Arrows.size()
                                                                   : a.file->name < b.file->name;
        });
        return s;
    }();
    return set;
}

// A null return means the run is already marked as skipped and the caller must return at once.
// Secrets are checked too, since callers dereference them for the password.
const ShippedLevel* CaseOrSkip(benchmark::State& state)
{
    const ShippedLevel* level = Shipped().Case(state.range(0));
    if (!level || !Shipped().secrets) {
        state.SkipWithError("no encrypted shipped levels under assets/Levels, or no level secrets");
        return nullptr;
    }
    state.SetLabel(fmt::format("{}, {}x{}, {} geckos, {} bytes", level->file->name, level->level.XSize,
                               level->level.YSize, level->level.Arrows.size(), level->file->bytes.size()));
    return level;
}

// Decrypt, inflate and read, as the game opens a level.
void BM_OpenLevel(benchmark::State& state)
{
    const ShippedLevel* shipped = CaseOrSkip(state);
    if (!shipped) {
        return;
    }
    const LevelGenerator reader(LevelProgressionConfig{}, Shipped().secrets);
    benchmark::DoNotOptimize(reader.LoadLevelData(shipped->file));  // key derivation done once, cached
    for (auto _ : state) {
        auto level = reader.LoadLevelData(shipped->file);
        benchmark::DoNotOptimize(level);
    }
}
BENCHMARK(BM_OpenLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The steps of opening: the cipher and gzip, then reading the JSON.
void BM_DecryptLevel(benchmark::State& state)
{
    const ShippedLevel* shipped = CaseOrSkip(state);
    if (!shipped) {
        return;
    }
    const std::string& password = Shipped().secrets->password;
    // One untimed call first, as in BM_OpenLevel, so that first-call work stays out of the loop.
    benchmark::DoNotOptimize(JsonEncryption::DecryptJson(shipped->file->bytes, password));
    for (auto _ : state) {
        auto text = JsonEncryption::DecryptJson(shipped->file->bytes, password);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_DecryptLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_ParseLevel(benchmark::State& state)
{
    const ShippedLevel* shipped = CaseOrSkip(state);
    if (!shipped) {
        return;
    }
    // Decrypted once outside the loop, so only the JSON reading is timed.
    const std::string text = JsonEncryption::DecryptJson(shipped->file->bytes, Shipped().secrets->password);
    for (auto _ : state) {
        auto level = LevelData::FromJson(text);
        benchmark::DoNotOptimize(level);
    }
    // The rate counts the decrypted text, not the bytes of the file.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The progression config as the game loads it once at start.
void BM_LoadProgressionConfig(benchmark::State& state)
{
    for (auto _ : state) {
        auto config = LevelProgressionConfig::Load();
        benchmark::DoNotOptimize(config);
    }
}
BENCHMARK(BM_LoadProgressionConfig)->Unit(benchmark::kMillisecond);

// Fixed inputs, so this runs without shipped levels or secrets.
void BM_KeyDerivation(benchmark::State& state)
{
    for (auto _ : state) {
        auto material = JsonEncryption::DeriveKeyMaterial("A 32-character password for it!", "an 18-char salt!!!");
        benchmark::DoNotOptimize(material);
    }
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond);

void BM_SolveLevel(benchmark::State& state)
{
    const ShippedLevel* shipped = CaseOrSkip(state);
    if (!shipped) {
        return;
    }
    for (auto _ : state) {
        auto solution = SolveLevel(shipped->level);
        benchmark::DoNotOptimize(solution);
    }
}
BENCHMARK(BM_SolveLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The straightforward solver, for comparison: sweep the geckos still on the board, taking away each
// whose way to the edge is clear, until a sweep takes none.
std::vector<int> NaiveScan(const LevelData& level)
{
    const int xSize = level.XSize;
    const int ySize = level.YSize;
    // Maps each cell, numbered y * xSize + x, to the gecko on it, with -1 for free.
    std::vector<int> owner(static_cast<std::size_t>(xSize) * static_cast<std::size_t>(ySize), -1);
    std::vector<int> left;
    for (int g = 0; g < static_cast<int>(level.Arrows.size()); ++g) {
        for (const int cell : level.Arrows[static_cast<std::size_t>(g)].Indices) {
            // The first gecko to claim a shared cell keeps it.
            if (owner[static_cast<std::size_t>(cell)] < 0) {
                owner[static_cast<std::size_t>(cell)] = g;
            }
        }
        left.push_back(g);
    }
    const auto clear = [&](int g) {
        // Needs at least two cells. The way out runs from cell 1 through cell 0 and on. With xSize
        // 10 and cells 34, 33 the head is at (4, 3), dx is 1 and dy 0, so cells 35 to 39 must be
        // free. Equal distances count as vertical.
        const std::vector<std::int32_t>& cells = level.Arrows[static_cast<std::size_t>(g)].Indices;
        int x = cells[0] % xSize;
        int y = cells[0] / xSize;
        const int dx = x - cells[1] % xSize;
        const int dy = y - cells[1] / xSize;
        const int sx = std::abs(dx) > std::abs(dy) ? (dx > 0 ? 1 : -1) : 0;
        const int sy = sx != 0 ? 0 : (dy > 0 ? 1 : -1);
        // Starts one step past the head, and the gecko's own body blocks the way like another's.
        for (x += sx, y += sy; x >= 0 && x < xSize && y >= 0 && y < ySize; x += sx, y += sy) {
            if (owner[static_cast<std::size_t>(y * xSize + x)] >= 0) {
                return false;
            }
        }
        return true;
    };
    std::vector<int> order;
    for (bool progress = true; progress;) {
        progress = false;
        std::size_t kept = 0;
        // Blocked geckos are packed to the front while reading on; kept never passes the read
        // position. If 0 and 2 leave {0, 1, 2, 3}, the list becomes {1, 3}.
        for (const int g : left) {
            if (!clear(g)) {
                left[kept++] = g;
                continue;
            }
            for (const int cell : level.Arrows[static_cast<std::size_t>(g)].Indices) {
                // Frees only cells this gecko owns, so one claimed by another stays blocked.
                if (owner[static_cast<std::size_t>(cell)] == g) {
                    owner[static_cast<std::size_t>(cell)] = -1;
                }
            }
            // Its cells are free already, so a later gecko in this same sweep can leave through
            // them.
            order.push_back(g);
            progress = true;
        }
        left.resize(kept);
    }
    // Shorter than the gecko list when the rest block one another.
    return order;
}

void BM_NaiveScanLevel(benchmark::State& state)
{
    const ShippedLevel* shipped = CaseOrSkip(state);
    if (!shipped) {
        return;
    }
    // Checked before timing, since a sweep that gets stuck would time only part of the work.
    if (NaiveScan(shipped->level).size() != shipped->level.Arrows.size()) {
        state.SkipWithError("the sweep does not clear the level");
        return;
    }
    for (auto _ : state) {
        auto order = NaiveScan(shipped->level);
        benchmark::DoNotOptimize(order);
    }
}
BENCHMARK(BM_NaiveScanLevel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// What check does per file, on one core: open either form, parse, validate (solving included).
void BM_CheckWholeSet(benchmark::State& state)
{
    const ShippedSet& set = Shipped();
    if (set.files.empty()) {
        state.SkipWithError("no shipped levels under assets/Levels");
        return;
    }
    const LevelGenerator reader(LevelProgressionConfig{}, set.secrets);
    for (auto _ : state) {
        int faults = 0;
        for (const LevelAsset& file : set.files) {
            const auto level = reader.LoadLevelData(&file);
            // A level that fails to load counts as a fault, and the short circuit keeps
            // ValidateLevel from dereferencing it.
            faults += !level || ValidateLevel(*level) ? 1 : 0;
        }
        benchmark::DoNotOptimize(faults);
    }
    state.SetLabel(std::to_string(set.files.size()) + " files");
}
BENCHMARK(BM_CheckWholeSet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
