#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Levels/LevelProgressionConfig.h"
#include "Levels/LevelSecrets.h"
#include "support/LogCapture.h"
#include "support/TempAssets.h"

namespace {

const std::string SECRET = "Zz9!Secret-Password-Never-Logged";

TEST(LevelSecrets, ReadsPasswordAndSalt)
{
    const TempAssets dir;
    const auto file = dir.Write("levels.json", R"({"password":")" + SECRET + R"(","salt":"salt-of-18-chars!!"})");
    const auto secrets = LoadLevelSecrets(file);
    ASSERT_TRUE(secrets.has_value());
    EXPECT_EQ(secrets->password, SECRET);
    EXPECT_EQ(secrets->salt, "salt-of-18-chars!!");
}

TEST(LevelSecrets, BrokenSettingsAreLoggedWithoutTheirValues)
{
    struct Case {
        const char* name;
        std::optional<std::string> content;  // none: no file
        const char* expected;
    };
    const Case cases[] = {
        {"no file", std::nullopt, "cannot be read"},
        {"not JSON", "{\"password\":\"" + SECRET + "\"", "is not a JSON object"},
        {"salt missing", R"({"password":")" + SECRET + "\"}", "member \"salt\" is missing"},
        {"salt not text", R"({"password":")" + SECRET + R"(","salt":18})", "\"salt\" must be a non-empty string"},
        {"password empty", R"({"password":"","salt":")" + SECRET + "\"}", "\"password\" must be a non-empty string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TempAssets dir;
        const auto file = c.content ? dir.Write("levels.json", *c.content) : dir.Root() / "levels.json";
        const LogCapture log;
        EXPECT_FALSE(LoadLevelSecrets(file).has_value());
        EXPECT_TRUE(log.Contains(c.expected)) << log.Text();
        EXPECT_TRUE(log.Contains(file.string()));
        EXPECT_FALSE(log.Contains(SECRET));
    }
}

TEST(LevelSecrets, DefaultPathFollowsGeckoConfigFileOrFolder)
{
    const char* previous = std::getenv("GECKO_CONFIG");
    const std::optional<std::string> saved = previous ? std::optional<std::string>(previous) : std::nullopt;
    const TempAssets dir;
    const auto file = dir.Write("custom.json", "{}");

    ::setenv("GECKO_CONFIG", file.c_str(), 1);
    EXPECT_EQ(DefaultLevelSecretsPath(), file);
    ::setenv("GECKO_CONFIG", dir.Root().c_str(), 1);
    EXPECT_EQ(DefaultLevelSecretsPath(), dir.Root() / "levels.json");
    ::unsetenv("GECKO_CONFIG");
    EXPECT_EQ(DefaultLevelSecretsPath().filename(), "levels.json");
    EXPECT_EQ(DefaultLevelSecretsPath().parent_path().filename(), "config");

    if (saved) {
        ::setenv("GECKO_CONFIG", saved->c_str(), 1);
    }
}

LevelProgressionConfig FullConfig()
{
    LevelProgressionConfig c;
    c.OnboardingLevelNames = {"Levels/Onboarding/a", "Levels/Onboarding/b"};
    c.LevelNames = {"x"};
    c.ShapedLevelNames = {"y"};
    c.DailyLevelNames = {"Levels/Daily/d0", "Levels/Daily/d1"};
    c.OnboardingDifficulties = {{2, LevelDifficulty::Hard}};
    c.ShapedLevelFrequency = 6;
    c.DifficultyPattern = {{LevelDifficulty::Normal, LevelDifficulty::Nightmare}};
    c.DifficultyChain.Counts = {{LevelDifficulty::Normal, 1}, {LevelDifficulty::SuperHard, 2}};
    c.DifficultyChain.TotalCounts = {{LevelDifficulty::Hard, 7}};
    c.BucketCutoffs = {10, 20};
    c.LevelBuckets = {{{"Levels/Normal/n0"}, {"Levels/Normal/s0"}, LevelDifficulty::Normal, 10.0f, 99.5f},
                      {{"Levels/SuperHard/x0"}, {}, LevelDifficulty::SuperHard, 0.0f, 0.0f}};
    return c;
}

TEST(LevelProgressionConfig, WrittenConfigReadsBackEqualWithDifficultyNames)
{
    const LevelProgressionConfig config = FullConfig();
    const auto json = config.ToJson();
    EXPECT_EQ(json["LevelBuckets"][1]["Difficulty"], "SuperHard");
    EXPECT_EQ(json.begin().key(), "OnboardingLevelNames");
    const auto back = LevelProgressionConfig::FromJsonText(json.dump());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, config);
}

TEST(LevelProgressionConfig, DifficultiesReadByNameOrNumber)
{
    const auto config = LevelProgressionConfig::FromJsonText(
        R"({"DifficultyChain":{"Counts":[{"Difficulty":"Nightmare"},{"Difficulty":1},{"Difficulty":"Hard"}]},
            "Unknown":{"ignored":true}})");
    ASSERT_TRUE(config.has_value());
    ASSERT_EQ(config->DifficultyChain.Counts.size(), 3u);
    EXPECT_EQ(config->DifficultyChain.Counts[0].Difficulty, LevelDifficulty::Nightmare);
    EXPECT_EQ(config->DifficultyChain.Counts[1].Difficulty, LevelDifficulty::Hard);
    EXPECT_EQ(config->DifficultyChain.Counts[2].Difficulty, LevelDifficulty::Hard);
}

TEST(LevelProgressionConfig, MisfitMembersAreLoggedAndKeepDefaultsAndPlaces)
{
    const LogCapture log;
    std::vector<std::string> problems;
    const auto config = LevelProgressionConfig::FromJson(nlohmann::json::parse(R"({
        "ShapedLevelFrequency": "five",
        "DailyLevelNames": ["d0", 7, "d2"],
        "LevelBuckets": [42, {"Difficulty": "Impossible", "LevelNames": ["h0"]}],
        "DifficultyChain": {"Counts": [{"Difficulty": "Hard"}]}
    })"), &problems);
    ASSERT_TRUE(config.has_value());
    EXPECT_EQ(config->ShapedLevelFrequency, 0);
    EXPECT_EQ(config->DailyLevelNames, (std::vector<std::string>{"d0", "", "d2"}));
    ASSERT_EQ(config->LevelBuckets.size(), 2u);
    EXPECT_EQ(config->LevelBuckets[1].LevelNames, std::vector<std::string>{"h0"});
    EXPECT_EQ(config->LevelBuckets[1].Difficulty, LevelDifficulty::Normal);
    EXPECT_EQ(config->DifficultyChain.Counts.at(0).Difficulty, LevelDifficulty::Hard);
    const std::vector<std::string> expected = {
        "DailyLevelNames[1] is not a string",
        "ShapedLevelFrequency is not an integer",
        "LevelBuckets[0] is not an object",
        "LevelBuckets[1].Difficulty is not a difficulty name",
    };
    EXPECT_EQ(problems, expected);
    EXPECT_EQ(log.Errors().size(), expected.size());
}

TEST(LevelProgressionConfig, DocumentThatIsNoObjectGivesNothing)
{
    const LogCapture log;
    for (const char* text : {"[]", "7", "not json", ""}) {
        EXPECT_FALSE(LevelProgressionConfig::FromJsonText(text).has_value()) << text;
    }
    EXPECT_EQ(log.Errors().size(), 4u);
}

}  // namespace
