/*
 * Tests the loading of two kinds of level settings: the password and salt that levels are
 * encrypted with, and the config that says which levels are played. The secrets tests write small
 * JSON files to temporary folders, point GECKO_CONFIG at them, and check which copy wins and what
 * a failure logs. The config tests turn JSON into a LevelProgressionConfig and look at values,
 * defaults and recorded problems. GECKO_CONFIG and the default logger belong to the whole process,
 * so tests that change them do it through scope objects.
 */
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include "Levels/JsonEncryption.h"
#include "Levels/LevelProgressionConfig.h"
#include "Levels/LevelSecrets.h"
#include "support/LogCapture.h"
#include "support/TempAssets.h"

namespace {

// Pasted unescaped into JSON text, so it must hold no quote or backslash. It is also searched for
// in the log, so it must not look like anything a message would contain by itself.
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

// Each case that has a file plants SECRET in it, once even as the salt, so a message quoting
// either value is caught.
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
        // Without content the path points into an existing folder at a file that was not written.
        const auto file = c.content ? dir.Write("levels.json", *c.content) : dir.Root() / "levels.json";
        // A fresh capture for each case, so a message from an earlier case cannot satisfy the
        // checks below.
        const LogCapture log;
        EXPECT_FALSE(LoadLevelSecrets(file).has_value());
        EXPECT_TRUE(log.Contains(c.expected)) << log.Text();
        EXPECT_TRUE(log.Contains(file.string()));
        // JSON parsers may quote the text they stopped at, so passing a parser's message on could
        // reveal the password.
        EXPECT_FALSE(log.Contains(SECRET));
    }
}

// Restores GECKO_CONFIG as it was.
class GeckoConfigScope {
public:
    // The value is copied because a later setenv may invalidate the pointer that getenv returned.
    GeckoConfigScope()
    {
        if (const char* previous = std::getenv("GECKO_CONFIG")) {
            m_saved = previous;
        }
    }
    ~GeckoConfigScope()
    {
        if (m_saved) {
            ::setenv("GECKO_CONFIG", m_saved->c_str(), 1);
        } else {
            ::unsetenv("GECKO_CONFIG");
        }
    }
    // A copy would restore the variable a second time, perhaps over a value set since.
    GeckoConfigScope(const GeckoConfigScope&) = delete;
    GeckoConfigScope& operator=(const GeckoConfigScope&) = delete;

private:
    // None means the variable was not set at all, which differs from set to an empty text; the
    // destructor then removes it.
    std::optional<std::string> m_saved;
};

TEST(LevelSecrets, GeckoConfigFileOrFolderOverridesTheBuiltInCopy)
{
    // Must stand before the first setenv to save the value from before the test. It restores also
    // when a failed ASSERT leaves the test early.
    const GeckoConfigScope scope;
    const TempAssets dir;
    const auto file = dir.Write("custom.json", R"({"password":")" + SECRET + R"(","salt":"salt-of-18-chars!!"})");
    // A different password, so the checks can tell which of the two files was read.
    dir.Write("levels.json", R"({"password":"other","salt":"other salt"})");

    ::setenv("GECKO_CONFIG", file.c_str(), 1);
    EXPECT_EQ(LevelSecretsOverridePath(), file);
    const auto overridden = ResolveLevelSecrets();
    ASSERT_TRUE(overridden.has_value());
    EXPECT_EQ(overridden->password, SECRET);

    ::setenv("GECKO_CONFIG", dir.Root().c_str(), 1);
    // A folder stands for the levels.json inside it, while a file is taken as it is, whatever its
    // name.
    EXPECT_EQ(LevelSecretsOverridePath(), dir.Root() / "levels.json");
    ASSERT_TRUE(ResolveLevelSecrets().has_value());
    EXPECT_EQ(ResolveLevelSecrets()->password, "other");

    // An override that cannot be used gives none: it never falls back quietly to the built-in copy.
    ::setenv("GECKO_CONFIG", (dir.Root() / "missing.json").c_str(), 1);
    std::string error;
    EXPECT_FALSE(ResolveLevelSecrets(error).has_value());
    EXPECT_NE(error.find("missing.json cannot be read"), std::string::npos) << error;

    ::unsetenv("GECKO_CONFIG");
    EXPECT_FALSE(LevelSecretsOverridePath().has_value());
    const auto builtIn = ResolveLevelSecrets();
    ASSERT_TRUE(builtIn.has_value());
    // Compared without printing: a failure must not show the shipped secrets.
    EXPECT_TRUE(builtIn->password == BuiltInLevelSecrets()->password && builtIn->salt == BuiltInLevelSecrets()->salt);
}

// The build takes the secrets from config/levels.json and keeps them out of a plain look at the program;
// the key it derived beforehand is the one the derivation gives.
TEST(LevelSecrets, BuiltInCopyIsTheSettingsFileMaskedWithItsKeyKnown)
{
    // The path is relative, so the comparison only takes place when the test starts in the folder
    // that holds config; elsewhere it is skipped.
    const auto source = LoadLevelSecrets("config/levels.json");
    const auto builtIn = BuiltInLevelSecrets();
    if (!source) {
        GTEST_SKIP() << "no config/levels.json in this tree";
    }
    ASSERT_TRUE(builtIn.has_value());
    // EXPECT_EQ would print both values on failure, so the comparison is made first and only its
    // result is handed over.
    EXPECT_TRUE(builtIn->password == source->password) << "(not printed)";
    EXPECT_TRUE(builtIn->salt == source->salt) << "(not printed)";

    // On Linux this path leads to the running executable, so the search covers the test program
    // itself but not the shared libraries it loads.
    std::ifstream in("/proc/self/exe", std::ios::binary);
    const std::string program{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_GT(program.size(), 0u);
    EXPECT_TRUE(program.find(source->password) == std::string::npos) << "the password stands in the program";
    EXPECT_TRUE(program.find(source->salt) == std::string::npos) << "the salt stands in the program";

    using Quorzy::Tools::EncryptionTool::JsonEncryption;
    // EncryptJson is given only the password, so the salt has to be set before it.
    JsonEncryption::SetSalt(builtIn->salt);
    const auto encrypted = JsonEncryption::EncryptJson("{}", builtIn->password);
    // Holds the key in the first KEY_SIZE bytes and the initialization vector right after it, as
    // the decryption setup below reads them.
    const auto key = JsonEncryption::DeriveKeyMaterial(builtIn->password, builtIn->salt);
    const std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                               EVP_CIPHER_CTX_free);
    ASSERT_EQ(EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(),
                                 key.data() + JsonEncryption::KEY_SIZE),
              1);
    // EVP_DecryptUpdate may write up to one block more than its input, and an AES block has 16
    // bytes.
    std::vector<unsigned char> plain(encrypted.size() + 16);
    int n = 0;
    int last = 0;
    ASSERT_EQ(EVP_DecryptUpdate(ctx.get(), plain.data(), &n, encrypted.data(), static_cast<int>(encrypted.size())), 1);
    // The final step checks the padding of the last block. If encryption used another key than the
    // derived one, that padding is almost surely malformed and the call does not return 1.
    EXPECT_EQ(EVP_DecryptFinal_ex(ctx.get(), plain.data() + n, &last), 1) << "the remembered key must be the derived one";
}

// A member lost on the way to JSON and back shows only if it differs from its default here, so a
// new config member needs a value in this function too.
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
    // The second bucket has an empty shaped list and zero numbers, so empty values make the round
    // trip as well. 99.5 is exact in binary and can be compared for equality.
    c.LevelBuckets = {{{"Levels/Normal/n0"}, {"Levels/Normal/s0"}, LevelDifficulty::Normal, 10.0f, 99.5f},
                      {{"Levels/SuperHard/x0"}, {}, LevelDifficulty::SuperHard, 0.0f, 0.0f}};
    return c;
}

TEST(LevelProgressionConfig, WrittenConfigReadsBackEqualWithDifficultyNames)
{
    const LevelProgressionConfig config = FullConfig();
    const auto json = config.ToJson();
    EXPECT_EQ(json["LevelBuckets"][1]["Difficulty"], "SuperHard");
    // An object with sorted keys would put DailyLevelNames before this one, so the written order
    // has to be kept on purpose.
    EXPECT_EQ(json.begin().key(), "OnboardingLevelNames");
    const auto back = LevelProgressionConfig::FromJsonText(json.dump());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, config);
}

// Names and numbers may be mixed in one list: 1 reads as Hard, just like the name. Members the
// config does not know are passed over.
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
    // The 7 becomes an empty name instead of being dropped, so "d2" stays at index 2 and later
    // days do not shift.
    EXPECT_EQ(config->DailyLevelNames, (std::vector<std::string>{"d0", "", "d2"}));
    // The 42 likewise leaves a bucket in its place, and the bucket after it keeps index 1 and its
    // level names although its difficulty is refused.
    ASSERT_EQ(config->LevelBuckets.size(), 2u);
    EXPECT_EQ(config->LevelBuckets[1].LevelNames, std::vector<std::string>{"h0"});
    EXPECT_EQ(config->LevelBuckets[1].Difficulty, LevelDifficulty::Normal);
    EXPECT_EQ(config->DifficultyChain.Counts.at(0).Difficulty, LevelDifficulty::Hard);
    // The order is part of the check. It is neither that of the text, which starts with
    // ShapedLevelFrequency, nor alphabetical, so it follows the order in which the reader takes
    // the members.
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
    // The first two are valid JSON of the wrong kind and the last two do not parse. Each must log
    // exactly one error, which makes the four counted after the loop.
    for (const char* text : {"[]", "7", "not json", ""}) {
        EXPECT_FALSE(LevelProgressionConfig::FromJsonText(text).has_value()) << text;
    }
    EXPECT_EQ(log.Errors().size(), 4u);
}

}  // namespace
