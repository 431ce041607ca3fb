#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "Levels/LevelDifficulty.h"

// The element records of the progression config; plain data read by member name.
struct DifficultyPreset {
    std::int32_t Level = 0;  // 1-based main level number
    LevelDifficulty Difficulty = LevelDifficulty::Normal;

    bool operator==(const DifficultyPreset&) const = default;
};

struct DifficultyRange {
    LevelDifficulty Min = LevelDifficulty::Normal;
    LevelDifficulty Max = LevelDifficulty::Normal;

    bool operator==(const DifficultyRange&) const = default;
};

struct DifficultyCount {
    LevelDifficulty Difficulty = LevelDifficulty::Normal;
    std::int32_t CumulativeCount = 0;

    bool operator==(const DifficultyCount&) const = default;
};

struct DifficultyChain {
    std::vector<DifficultyCount> Counts;  // entry i: difficulty of post-onboarding level i
    std::vector<DifficultyCount> TotalCounts;

    bool operator==(const DifficultyChain&) const = default;
};

struct LevelBucket {
    std::vector<std::string> LevelNames;
    std::vector<std::string> ShapedLevelNames;
    LevelDifficulty Difficulty = LevelDifficulty::Normal;
    float MinCellCount = 0.0f;
    float MaxCellCount = 0.0f;

    bool operator==(const LevelBucket&) const = default;
};

// Which level file each main level number and each day stands for. Content, authored with the game.
struct LevelProgressionConfig {
    static constexpr std::string_view RESOURCE_PATH = "LevelProgressionConfig";

    std::vector<std::string> OnboardingLevelNames;
    std::vector<std::string> LevelNames;
    std::vector<std::string> ShapedLevelNames;
    std::vector<std::string> DailyLevelNames;
    std::vector<DifficultyPreset> OnboardingDifficulties;
    std::int32_t ShapedLevelFrequency = 0;
    std::vector<DifficultyRange> DifficultyPattern;
    ::DifficultyChain DifficultyChain;
    std::vector<std::int32_t> BucketCutoffs;
    std::vector<LevelBucket> LevelBuckets;

    bool operator==(const LevelProgressionConfig&) const = default;

    // Members by exact name, difficulties by member name ("Normal") or number. A member of the
    // wrong type is logged and keeps its default; a document that is not an object gives nothing.
    // Each misfit is also added to problems when given.
    static std::optional<LevelProgressionConfig> FromJson(const nlohmann::json& doc,
                                                          std::vector<std::string>* problems = nullptr);
    static std::optional<LevelProgressionConfig> FromJsonText(std::string_view text);
    // From the resource; a missing or unreadable asset is logged and gives nothing.
    static std::optional<LevelProgressionConfig> Load();

    // Members in field order, difficulties by name.
    nlohmann::ordered_json ToJson() const;
};
