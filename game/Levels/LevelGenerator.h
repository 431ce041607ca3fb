#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Board/LevelContainer.h"
#include "Board/LevelData.h"
#include "Levels/LevelAsset.h"
#include "Levels/LevelDifficulty.h"
#include "Levels/LevelProgressionConfig.h"
#include "Levels/LevelSecrets.h"

// Decides which level file a main level number or a challenge day stands for. Deterministic:
// the same number or date gives the same file and difficulty on every call and every device.
class LevelGenerator {
public:
    // 1 January 2025 is day 1 of the daily list.
    static constexpr int DAILY_START_YEAR = 2025;
    // Past the end of the daily list its last entries repeat in this cycle.
    static constexpr int DAILY_CYCLE = 300;

    // Which file a level comes from, before the file is read.
    struct Selection {
        std::string path;
        LevelDifficulty difficulty = LevelDifficulty::Normal;
        std::int32_t bucketIdx = -1;
        bool isShaped = false;
        // Main levels after the onboarding are named after the loaded asset, the rest by their path.
        bool nameFromAsset = false;
        // The entry of the list the path was taken from (onboarding, bucket or daily list); -1 if none.
        std::int32_t listIndex = -1;
    };

    // The progression config from its resource and the level secrets (ResolveLevelSecrets).
    LevelGenerator();
    // A given config; secrets absent means encrypted files cannot be opened (each attempt is logged).
    LevelGenerator(LevelProgressionConfig config, std::optional<LevelSecrets> secrets);

    // levelIndex is the 1-based main level number. Always gives a container.
    LevelContainer GenerateLevel(std::int32_t levelIndex) const;
    // date is a date code (yymmdd); nothing before 31 December 2024 or for a date that does not exist.
    std::optional<LevelContainer> GenerateChallengeLevel(std::int32_t date) const;
    // Days since 1 January 2025 plus one; nothing for a code that is not a real calendar date.
    static std::optional<std::int32_t> ConvertToDayCount(std::int32_t dateCode);

    std::optional<Selection> SelectMainLevel(std::int32_t levelIndex) const;
    std::optional<Selection> SelectChallengeLevel(std::int32_t date) const;
    LevelContainer LoadSelection(const Selection& selection) const;

    LevelContainer GenerateOnboardingLevel(std::int32_t levelIndex) const;
    LevelDifficulty GetDifficultyPreset(std::int32_t levelIndex) const;
    LevelDifficulty GetLevelDifficulty(std::int32_t levelIndex) const;
    static LevelDifficulty GetChallengeDifficulty(std::int32_t levelIndex);
    // Whether post-onboarding index j takes a shaped level: every frequency-th one, only the first for 0.
    static bool IsShapedIndex(std::int64_t j, std::int32_t frequency) { return frequency == 0 ? j == 0 : j % frequency == 0; }
    // The first bucket of that difficulty, else (logged) the first bucket; null only without buckets.
    const LevelBucket* GetBucketByDifficulty(LevelDifficulty difficulty) const;
    std::int32_t GetBucketIndex(LevelDifficulty difficulty) const;
    // Empty when the list to draw from is empty (logged).
    std::string GetLevelFromBucket(const LevelBucket& bucket, bool isShaped, std::int32_t levelIndex) const;
    // Null asset: a missing file. Every failure is logged and gives nothing.
    std::optional<LevelData> LoadLevelData(const LevelAsset* levelAsset) const;

    // Plain JSON starts with '{' or '[' after at most nine whitespace bytes; anything else is encrypted.
    static bool IsEncryptedData(std::span<const std::uint8_t> data);
    std::optional<std::string> DecryptLevelAsset(const LevelAsset& asset) const;
    // With the salt in effect (JsonEncryption::Salt); no password means encrypted files fail, logged.
    static std::optional<std::string> DecryptLevelAsset(const LevelAsset& asset,
                                                        std::optional<std::string_view> password);

    const LevelProgressionConfig& Config() const { return levelConfig; }

private:
    LevelProgressionConfig levelConfig;
    std::optional<LevelSecrets> m_secrets;
};
