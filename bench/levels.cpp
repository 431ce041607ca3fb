// Level file costs: opening the largest shipped level, one key derivation, solving the largest
// level and checking the whole shipped set.
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include "Levels/JsonEncryption.h"
#include "Levels/LevelAnalysis.h"
#include "Levels/LevelGenerator.h"
#include "engine/res/Resources.h"

namespace fs = std::filesystem;
using Quorzy::Tools::EncryptionTool::JsonEncryption;

namespace {

struct ShippedSet {
    std::optional<LevelSecrets> secrets;
    std::vector<LevelAsset> files;
    const LevelAsset* largestFile = nullptr;  // most bytes, encrypted preferred
    std::optional<LevelData> mostGeckos;
    std::string mostGeckosName;
};

const ShippedSet& Shipped()
{
    static const ShippedSet set = [] {
        ShippedSet s;
        s.secrets = LoadLevelSecrets(DefaultLevelSecretsPath());
        if (s.secrets) {
            JsonEncryption::SetSalt(s.secrets->salt);
        }
        const fs::path root = eng::Resources::Root() / "Levels";
        std::error_code ec;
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
        std::size_t largest = 0;
        bool largestEncrypted = false;
        for (const LevelAsset& file : s.files) {
            const bool encrypted = LevelGenerator::IsEncryptedData(file.bytes);
            if (encrypted > largestEncrypted || (encrypted == largestEncrypted && file.bytes.size() > largest)) {
                largest = file.bytes.size();
                largestEncrypted = encrypted;
                s.largestFile = &file;
            }
            auto level = reader.LoadLevelData(&file);
            if (level && (!s.mostGeckos || level->Arrows.size() > s.mostGeckos->Arrows.size())) {
                s.mostGeckos = std::move(level);
                s.mostGeckosName = file.name;
            }
        }
        return s;
    }();
    return set;
}

void BM_OpenLargestLevel(benchmark::State& state)
{
    const ShippedSet& set = Shipped();
    if (!set.largestFile) {
        state.SkipWithError("no shipped levels under assets/Levels");
        return;
    }
    const LevelGenerator reader(LevelProgressionConfig{}, set.secrets);
    benchmark::DoNotOptimize(reader.LoadLevelData(set.largestFile));  // key derivation done once, cached
    for (auto _ : state) {
        auto level = reader.LoadLevelData(set.largestFile);
        benchmark::DoNotOptimize(level);
    }
    state.SetLabel(set.largestFile->name + ", " + std::to_string(set.largestFile->bytes.size()) + " bytes");
}
BENCHMARK(BM_OpenLargestLevel)->Unit(benchmark::kMillisecond);

void BM_KeyDerivation(benchmark::State& state)
{
    for (auto _ : state) {
        auto material = JsonEncryption::DeriveKeyMaterial("A 32-character password for it!", "an 18-char salt!!!");
        benchmark::DoNotOptimize(material);
    }
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond);

void BM_SolveLargestLevel(benchmark::State& state)
{
    const ShippedSet& set = Shipped();
    if (!set.mostGeckos) {
        state.SkipWithError("no shipped levels under assets/Levels");
        return;
    }
    for (auto _ : state) {
        auto solution = SolveLevel(*set.mostGeckos);
        benchmark::DoNotOptimize(solution);
    }
    state.SetLabel(set.mostGeckosName + ", " + std::to_string(set.mostGeckos->Arrows.size()) + " geckos, " +
                   std::to_string(set.mostGeckos->XSize) + "x" + std::to_string(set.mostGeckos->YSize));
}
BENCHMARK(BM_SolveLargestLevel)->Unit(benchmark::kMillisecond);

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
            faults += !level || ValidateLevel(*level) ? 1 : 0;
        }
        benchmark::DoNotOptimize(faults);
    }
    state.SetLabel(std::to_string(set.files.size()) + " files");
}
BENCHMARK(BM_CheckWholeSet)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
