/*
 * Turns a main level number or a date code into a file path with a difficulty, then reads that
 * file, decrypts it if needed and parses it into a LevelContainer. Choosing and loading are
 * separate steps joined by Selection: SelectMainLevel and SelectChallengeLevel consult the config,
 * LoadSelection does the file work. Building a generator with secrets also sets the salt that
 * JsonEncryption uses, so it has to come before encrypted files are opened. A file that cannot be
 * loaded is logged and leaves its container without level data.
 */
#include "Levels/LevelGenerator.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "Levels/JsonEncryption.h"
#include "engine/res/Resources.h"
#include "engine/core/CivilDate.h"

using Quorzy::Tools::EncryptionTool::JsonEncryption;

namespace {

constexpr std::size_t FORM_PROBE_BYTES = 10;

bool IsLeapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// m must already be known to be 1 to 12, since m - 1 indexes DAYS unchecked. February 2028 gives
// 29; February 2100 gives 28, as 2100 divides by 100 but not by 400.
int DaysInMonth(std::int64_t y, int m)
{
    constexpr int DAYS[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeapYear(y) ? 29 : DAYS[m - 1];
}

LevelProgressionConfig LoadConfigOrEmpty()
{
    auto config = LevelProgressionConfig::Load();
    return config ? std::move(*config) : LevelProgressionConfig{};
}

}  // namespace

LevelGenerator::LevelGenerator()
    : LevelGenerator(LoadConfigOrEmpty(), ResolveLevelSecrets())
{
}

// The salt is read from m_secrets because the parameter has been moved from by the time the body
// runs. SetSalt changes JsonEncryption, not this object, so a later generator with other secrets
// replaces the salt for this one too. Without secrets the salt stays as it was.
LevelGenerator::LevelGenerator(LevelProgressionConfig config, std::optional<LevelSecrets> secrets)
    : levelConfig(std::move(config)), m_secrets(std::move(secrets))
{
    if (m_secrets) {
        JsonEncryption::SetSalt(m_secrets->salt);
    }
}

LevelContainer LevelGenerator::GenerateLevel(std::int32_t levelIndex) const
{
    const auto selection = SelectMainLevel(levelIndex);
    if (!selection) {
        return LevelContainer{};
    }
    return LoadSelection(*selection);
}

// Gives nothing only when the date selects no entry. An entry whose file cannot be read still
// gives a container, with name and difficulty but no LevelData.
std::optional<LevelContainer> LevelGenerator::GenerateChallengeLevel(std::int32_t date) const
{
    const auto selection = SelectChallengeLevel(date);
    if (!selection) {
        return std::nullopt;
    }
    return LoadSelection(*selection);
}

// Splits the code by decimal places: 250301 is year 2025, month 3, day 1, which lies 59 days after
// 1 January 2025 and so gives 60. 241231 gives 0, and earlier dates give negative counts, which
// are valid results here.
std::optional<std::int32_t> LevelGenerator::ConvertToDayCount(std::int32_t dateCode)
{
    const std::int64_t year = dateCode / 10000 + 2000;
    const int month = (dateCode / 100) % 100;
    const int day = dateCode % 100;
    // The month is tested first because DaysInMonth indexes an array with it. A negative code
    // fails here too, as its remainders are zero or negative.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
        return std::nullopt;
    }
    const std::int64_t days = eng::DaysFromCivil(year, month, day) - eng::DaysFromCivil(DAILY_START_YEAR, 1, 1);
    return static_cast<std::int32_t>(days + 1);
}

std::optional<LevelGenerator::Selection> LevelGenerator::SelectMainLevel(std::int32_t levelIndex) const
{
    if (levelIndex < 1) {
        spdlog::error("Main level numbers start at 1, asked for {}", levelIndex);
        return std::nullopt;
    }
    // Indices are 0-based from here. With 10 onboarding levels, level 10 has i = 9 and is the last
    // of them; level 11 gives j = 0, where the difficulty chain and the buckets start counting.
    const std::int32_t i = levelIndex - 1;
    const auto onboardingCount = static_cast<std::int64_t>(levelConfig.OnboardingLevelNames.size());
    if (i < onboardingCount) {
        return Selection{levelConfig.OnboardingLevelNames[static_cast<std::size_t>(i)], GetDifficultyPreset(i), -1,
                         false, false, i};
    }
    const auto j = static_cast<std::int32_t>(i - onboardingCount);
    Selection selection;
    selection.difficulty = GetLevelDifficulty(j);
    selection.isShaped = IsShapedIndex(j, levelConfig.ShapedLevelFrequency);
    // Stays -1 when no bucket has this difficulty, even though the path below then comes from the
    // first bucket. Without buckets the path is left empty and the selection is still returned.
    selection.bucketIdx = GetBucketIndex(selection.difficulty);
    selection.nameFromAsset = true;
    if (const LevelBucket* bucket = GetBucketByDifficulty(selection.difficulty)) {
        selection.path = GetLevelFromBucket(*bucket, selection.isShaped, j);
        // Must pick the same list and position as GetLevelFromBucket, so that listIndex names the
        // entry the path came from. The count test avoids a remainder by zero.
        const auto count = static_cast<std::int32_t>((selection.isShaped ? bucket->ShapedLevelNames : bucket->LevelNames).size());
        selection.listIndex = count > 0 ? j % count : -1;
    }
    return selection;
}

std::optional<LevelGenerator::Selection> LevelGenerator::SelectChallengeLevel(std::int32_t date) const
{
    const auto dayCount = ConvertToDayCount(date);
    if (!dayCount) {
        spdlog::error("Challenge date code {} is not a calendar date", date);
        return std::nullopt;
    }
    std::int64_t k = *dayCount;
    if (k < 0) {
        return std::nullopt;
    }
    const auto count = static_cast<std::int64_t>(levelConfig.DailyLevelNames.size());
    // Days past the end fall into the last DAILY_CYCLE entries. With 365 entries, day 365 gives
    // 365 - 300 + 65 = 130, and day 600 gives 65 + 0 = 65, the start of that stretch.
    if (k >= count) {
        k = count - DAILY_CYCLE + k % DAILY_CYCLE;
    }
    // A list shorter than the cycle can push k below zero: with 100 entries, day 100 gives 100 -
    // 300 + 100 = -100.
    if (k < 0 || k >= count) {
        spdlog::error("The daily list has {} levels, too few for day {} (it needs at least {})", count, *dayCount,
                      DAILY_CYCLE);
        return std::nullopt;
    }
    const auto index = static_cast<std::int32_t>(k);
    return Selection{levelConfig.DailyLevelNames[static_cast<std::size_t>(index)], GetChallengeDifficulty(index), -1,
                     false, false, index};
}

LevelContainer LevelGenerator::LoadSelection(const Selection& selection) const
{
    const auto asset = LevelAsset::Load(selection.path);
    LevelContainer container;
    container.Difficulty = selection.difficulty;
    container.LevelFileName = selection.nameFromAsset ? eng::Resources::NameOf(selection.path) : selection.path;
    container.BucketIdx = selection.bucketIdx;
    container.IsShaped = selection.isShaped;
    container.LevelData = LoadLevelData(asset ? &*asset : nullptr);
    return container;
}

// Takes a 0-based index, unlike GenerateLevel: 0 here is the file of main level 1.
LevelContainer LevelGenerator::GenerateOnboardingLevel(std::int32_t levelIndex) const
{
    if (levelIndex < 0 || static_cast<std::size_t>(levelIndex) >= levelConfig.OnboardingLevelNames.size()) {
        spdlog::error("There is no onboarding level {}", levelIndex);
        return LevelContainer{};
    }
    return LoadSelection(Selection{levelConfig.OnboardingLevelNames[static_cast<std::size_t>(levelIndex)],
                                   GetDifficultyPreset(levelIndex), -1, false, false});
}

// Presets count levels from 1 and levelIndex from 0, hence the + 1. The first matching preset
// wins, and a level without one is Normal.
LevelDifficulty LevelGenerator::GetDifficultyPreset(std::int32_t levelIndex) const
{
    for (const DifficultyPreset& preset : levelConfig.OnboardingDifficulties) {
        if (preset.Level == levelIndex + 1) {
            return preset.Difficulty;
        }
    }
    return LevelDifficulty::Normal;
}

// The position in Counts is the index itself; CumulativeCount plays no part. With 50 entries,
// indices 0 to 49 read their own entry and 50 onwards repeat the last one.
LevelDifficulty LevelGenerator::GetLevelDifficulty(std::int32_t levelIndex) const
{
    const auto& counts = levelConfig.DifficultyChain.Counts;
    if (counts.empty()) {
        spdlog::error("The difficulty chain is empty; level {} after the onboarding is Normal", levelIndex);
        return LevelDifficulty::Normal;
    }
    if (levelIndex >= 0 && static_cast<std::size_t>(levelIndex) < counts.size()) {
        return counts[static_cast<std::size_t>(levelIndex)].Difficulty;
    }
    return counts.back().Difficulty;
}

// The parity is that of the list position after the cycle has been applied, not of the day: day
// 365 of a 365-entry list sits at position 130 and is Nightmare.
LevelDifficulty LevelGenerator::GetChallengeDifficulty(std::int32_t levelIndex)
{
    return levelIndex % 2 == 0 ? LevelDifficulty::Nightmare : LevelDifficulty::SuperHard;
}

const LevelBucket* LevelGenerator::GetBucketByDifficulty(LevelDifficulty difficulty) const
{
    for (const LevelBucket& bucket : levelConfig.LevelBuckets) {
        if (bucket.Difficulty == difficulty) {
            return &bucket;
        }
    }
    spdlog::error("找不到难度为 {} 的Bucket", ToString(difficulty));
    if (levelConfig.LevelBuckets.empty()) {
        return nullptr;
    }
    return &levelConfig.LevelBuckets.front();
}

// Unlike GetBucketByDifficulty this has no fallback, so -1 tells that the bucket in use is a
// substitute.
std::int32_t LevelGenerator::GetBucketIndex(LevelDifficulty difficulty) const
{
    for (std::size_t i = 0; i < levelConfig.LevelBuckets.size(); ++i) {
        if (levelConfig.LevelBuckets[i].Difficulty == difficulty) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::string LevelGenerator::GetLevelFromBucket(const LevelBucket& bucket, bool isShaped,
                                               std::int32_t levelIndex) const
{
    const auto& list = isShaped ? bucket.ShapedLevelNames : bucket.LevelNames;
    if (list.empty()) {
        spdlog::error("Bucket中没有关卡: {}", ToString(bucket.Difficulty));
        return {};
    }
    const auto count = static_cast<std::int64_t>(list.size());
    // C++ remainders keep the sign of the dividend, so a negative index is shifted back into
    // range: -1 with 5 names gives -1, then 4. Indices past the end start over, 7 giving 2.
    const std::int64_t index = ((levelIndex % count) + count) % count;
    return list[static_cast<std::size_t>(index)];
}

std::optional<LevelData> LevelGenerator::LoadLevelData(const LevelAsset* levelAsset) const
{
    if (!levelAsset) {
        spdlog::error("关卡资源为空");
        return std::nullopt;
    }
    try {
        // Empty text is treated like a failed decryption, so the parser is not given an empty
        // document.
        const auto text = DecryptLevelAsset(*levelAsset);
        if (!text || text->empty()) {
            spdlog::error("解密关卡失败: {}", levelAsset->name);
            return std::nullopt;
        }
        std::string why;
        auto level = LevelData::FromJson(*text, &why);
        if (!level) {
            spdlog::error("Level file {}: {}", levelAsset->name, why);
            spdlog::error("解析关卡JSON失败: {}", levelAsset->name);
            return std::nullopt;
        }
        return level;
    } catch (const std::exception& e) {
        spdlog::error("加载关卡失败 {}: {}", levelAsset->name, e.what());
        return std::nullopt;
    }
}

// LevelFileEncryptor pads its text until this test accepts the ciphertext, so a change here must
// keep files that are already encrypted recognisable.
bool LevelGenerator::IsEncryptedData(std::span<const std::uint8_t> data)
{
    // Fewer than two bytes count as plain, so such a file goes to the JSON parser instead of the
    // cipher.
    if (data.size() < 2) {
        return false;
    }
    const std::size_t probe = std::min(data.size(), FORM_PROBE_BYTES);
    for (std::size_t i = 0; i < probe; ++i) {
        const std::uint8_t b = data[i];
        if (b == ' ' || b == '\t' || b == '\n' || b == '\r') {
            continue;
        }
        return b != '{' && b != '[';
    }
    // Only whitespace was seen in the probed bytes; a '{' behind ten blanks is therefore taken for
    // encrypted.
    return true;
}

std::optional<std::string> LevelGenerator::DecryptLevelAsset(const LevelAsset& asset) const
{
    if (!m_secrets) {
        return DecryptLevelAsset(asset, std::nullopt);
    }
    return DecryptLevelAsset(asset, std::string_view(m_secrets->password));
}

std::optional<std::string> LevelGenerator::DecryptLevelAsset(const LevelAsset& asset,
                                                             std::optional<std::string_view> password)
{
    // Plain files return before the password is looked at, so they load without secrets.
    if (!IsEncryptedData(asset.bytes)) {
        return std::string(asset.Text());
    }
    try {
        // Thrown inside the try so that a missing password takes the same logged path as a failed
        // decryption.
        if (!password) {
            throw std::runtime_error("the level password is not configured");
        }
        return JsonEncryption::DecryptJson(asset.bytes, *password);
    } catch (const std::exception& e) {
        spdlog::error("解密失败 {}: {}\n可能密码错误或数据损坏", asset.name, e.what());
        return std::nullopt;
    }
}
