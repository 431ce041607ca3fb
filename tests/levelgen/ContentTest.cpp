/*
 * Checks the way from a content description to the built level files and the config that names
 * them. The fixture tests write a small description, one sketch and one shape into a folder of
 * their own, run ContentBuilder on it and read the results back. They hold the builder to its
 * counts and names, to equal output for equal input, and to writing nothing when the description
 * is faulty. ContentPlan::Parse is tested alone for its error texts. The last test makes the
 * shipped levels again and compares them with the shipped files.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "Levels/JsonEncryption.h"
#include "Levels/LevelAnalysis.h"
#include "Levels/LevelProgressionConfig.h"
#include "Levels/LevelSecrets.h"
#include "engine/res/Resources.h"
#include "gen/ContentBuilder.h"
#include "gen/ContentJobs.h"
#include "gen/ContentLayout.h"
#include "gen/ContentPlan.h"

namespace {

namespace fs = std::filesystem;
using levelgen::ContentBuilder;
using levelgen::ContentPlan;
using nlohmann::json;
using ::testing::HasSubstr;
using Quorzy::Tools::EncryptionTool::JsonEncryption;

// Binary mode keeps encrypted bytes unchanged. A file that can't be opened gives an empty string,
// not an error.
std::string ReadFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& file, const std::string& text)
{
    fs::create_directories(file.parent_path());
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before a build reads it.
    std::ofstream(file, std::ios::binary) << text;
}

json Step(int w, int h, int geckos) { return {{"Width", w}, {"Height", h}, {"Geckos", geckos}}; }

// PlainCount is how many levels of the series are written as readable .json; the rest become
// encrypted .bytes files.
json Series(const std::string& prefix, int count, int plain, bool shaped)
{
    json s = {{"Prefix", prefix}, {"Count", count}, {"From", Step(6, 7, 8)}, {"To", Step(8, 9, 14)},
              {"PlainCount", plain}};
    if (shaped) {
        s["Shapes"] = {"blob"};
    }
    return s;
}

// A small but complete description: one drawn level, three buckets, the fewest day levels allowed, and a
// chain of twelve that reaches every file (shaped levels every third: entries 0, 3, 6, 9, then the tail).
json SmallContent()
{
    // Counts the tests below rely on: 2 + 4 + 1 = 7 ordinary and 1 + 2 + 1 = 4 shaped files. With
    // one onboarding level in front, chain entry n is main level n + 2. An ordinary file is chosen
    // by entry mod file count, so the Normal entries 1, 2, 7 and 10 give 1, 0, 1, 0 and reach both
    // files. The chain ends on Hard, the bucket with the most files: 6 against 3 and 2.
    return {
        {"Seed", 7},
        {"ShapedLevelFrequency", 3},
        {"Onboarding",
         {{"Folder", "Levels/Onboarding"},
          {"Prefix", "first"},
          {"Levels", {{{"Sketch", "drawn/one.txt"}, {"Difficulty", "Hard"}}}}}},
        {"Buckets",
         {{{"Difficulty", "Normal"},
           {"Folder", "Levels/Easy"},
           {"Ordinary", Series("easy", 2, 1, false)},
           {"Shaped", Series("easy_shaped", 1, 0, true)}},
          {{"Difficulty", "Hard"},
           {"Folder", "Levels/Tough"},
           {"Ordinary", Series("tough", 4, 0, false)},
           {"Shaped", Series("tough_shaped", 2, 1, true)}},
          {{"Difficulty", "SuperHard"},
           {"Folder", "Levels/Tougher"},
           {"Ordinary", Series("tougher", 1, 0, false)},
           {"Shaped", Series("tougher_shaped", 1, 0, true)}}}},
        {"Daily",
         {{"Folder", "Levels/Days"},
          {"Prefix", "day"},
          {"Count", 300},
          {"PlainCount", 2},
          {"Even", {{"Difficulty", "Hard"}, {"From", Step(5, 6, 6)}, {"To", Step(7, 8, 10)}}},
          {"Odd", {{"Difficulty", "Normal"}, {"From", Step(5, 6, 6)}, {"To", Step(7, 8, 10)}}}}},
        {"Chain", {{{"Count", 12}, {"Pattern", "SNNNHSHNHHNH"}}}},
    };
}

class ContentFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep test processes that run at the same time out of
        // each other's folders.
        m_root = fs::temp_directory_path() /
                 ("levelgen-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that died before TearDown may have left this folder behind, and old assets would
        // upset the checks that nothing was written.
        fs::remove_all(m_root);
        WriteFile(m_root / "gen" / "drawn" / "one.txt", "...\n.A.\n.a.\n");
        WriteFile(m_root / "gen" / "shapes" / "blob.txt", ".####.\n######\n######\n.####.\n");
    }
    void TearDown() override { fs::remove_all(m_root); }

    fs::path Describe(const json& content)
    {
        const fs::path file = m_root / "gen" / "content.json";
        WriteFile(file, content.dump(1));
        return file;
    }

    int Build(const fs::path& contentFile, std::string* errors = nullptr)
    {
        ContentBuilder::Options options;
        options.contentFile = contentFile;
        options.assetsFolder = m_root / "assets";
        // More than one job, so comparing two builds also covers results that must not depend on
        // which worker finishes first.
        options.jobs = 2;
        std::ostringstream out, err;
        const int code = ContentBuilder::Run(options, SECRETS, out, err);
        if (errors) {
            *errors = err.str();
        }
        return code;
    }

    // The level a shipped file holds, read the way the game reads either form.
    std::optional<LevelData> Open(const std::string& resource, bool* plain = nullptr) const
    {
        const fs::path base = m_root / "assets" / resource;
        if (fs::exists(base.string() + ".json")) {
            if (plain) {
                *plain = true;
            }
            return LevelData::FromJson(std::string_view(ReadFile(base.string() + ".json")));
        }
        if (plain) {
            *plain = false;
        }
        const std::string bytes = ReadFile(base.string() + ".bytes");
        const std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
        // Only the password is passed. The salt is set separately through JsonEncryption::SetSalt
        // and must already match SECRETS; in these tests Open follows a Build that was given the
        // same secrets.
        const std::string text = JsonEncryption::DecryptJson(data, SECRETS.password);
        return LevelData::FromJson(std::string_view(text));
    }

    inline static const LevelSecrets SECRETS{"a-test-password-of-some-length!!", "a-test-salt-000000"};
    // gen/ below it holds the input and assets/ the output. SetUp doesn't make assets/, so its
    // existence shows that a build wrote something.
    fs::path m_root;
};

TEST_F(ContentFolder, BuildsEveryLevelAndAConfigThatNamesThem)
{
    ASSERT_EQ(Build(Describe(SmallContent())), 0);
    const auto config = LevelProgressionConfig::FromJsonText(ReadFile(m_root / "assets" / "LevelProgressionConfig.json"));
    ASSERT_TRUE(config.has_value());

    EXPECT_THAT(config->OnboardingLevelNames, ::testing::ElementsAre("Levels/Onboarding/first_001"));
    ASSERT_EQ(config->OnboardingDifficulties.size(), 1u);
    EXPECT_EQ(config->OnboardingDifficulties[0].Level, 1);
    EXPECT_EQ(config->OnboardingDifficulties[0].Difficulty, LevelDifficulty::Hard);
    EXPECT_EQ(config->ShapedLevelFrequency, 3);
    ASSERT_EQ(config->LevelBuckets.size(), 3u);
    EXPECT_EQ(config->LevelBuckets[0].Difficulty, LevelDifficulty::Normal);
    EXPECT_EQ(config->LevelBuckets[0].LevelNames.size(), 2u);
    EXPECT_EQ(config->LevelBuckets[0].ShapedLevelNames.size(), 1u);
    EXPECT_EQ(config->LevelBuckets[1].LevelNames.front(), "Levels/Tough/tough_001");
    EXPECT_LE(config->LevelBuckets[1].MinCellCount, config->LevelBuckets[1].MaxCellCount);
    EXPECT_EQ(config->LevelNames.size(), 7u);
    EXPECT_EQ(config->ShapedLevelNames.size(), 4u);
    ASSERT_EQ(config->DailyLevelNames.size(), 300u);
    EXPECT_EQ(config->DailyLevelNames[0], "Levels/Days/day_000");

    // Every entry of this chain is firm, and already reaches every file: the planner keeps it.
    std::vector<LevelDifficulty> chain;
    // Reduced to bare difficulties, to be compared entry by entry with the pattern SNNNHSHNHHNH,
    // where S is SuperHard.
    for (const DifficultyCount& c : config->DifficultyChain.Counts) {
        chain.push_back(c.Difficulty);
    }
    using D = LevelDifficulty;
    EXPECT_EQ(chain, (std::vector<D>{D::SuperHard, D::Normal, D::Normal, D::Normal, D::Hard, D::SuperHard, D::Hard,
                                     D::Normal, D::Hard, D::Hard, D::Normal, D::Hard}));
    ASSERT_EQ(config->DifficultyPattern.size(), 1u);
    EXPECT_EQ(config->DifficultyPattern[0].Max, D::SuperHard);

    std::vector<std::string> all = config->OnboardingLevelNames;
    all.insert(all.end(), config->LevelNames.begin(), config->LevelNames.end());
    all.insert(all.end(), config->ShapedLevelNames.begin(), config->ShapedLevelNames.end());
    all.insert(all.end(), config->DailyLevelNames.begin(), config->DailyLevelNames.end());
    std::set<std::string> distinct;
    int plainFiles = 0;
    // Goes by the names in the config, so a name without a readable file fails here. That is 1 + 7
    // + 4 + 300 = 312 levels.
    for (const std::string& name : all) {
        bool plain = false;
        const auto level = Open(name, &plain);
        ASSERT_TRUE(level.has_value()) << name;
        EXPECT_EQ(ValidateLevel(*level), std::nullopt) << name;
        distinct.insert(level->ToJsonText());
        plainFiles += plain ? 1 : 0;
    }
    EXPECT_EQ(distinct.size(), all.size()) << "two levels are the same";
    EXPECT_EQ(plainFiles, 1 + 1 + 0 + 0 + 1 + 0 + 0 + 2);  // onboarding, then each series' PlainCount
}

TEST_F(ContentFolder, SameDescriptionBuildsTheSameLevelsAndClearsOldOnes)
{
    const fs::path content = Describe(SmallContent());
    ASSERT_EQ(Build(content), 0);
    const auto first = Open("Levels/Tough/tough_shaped_002");
    // Without this check, two missing levels would compare equal further down.
    ASSERT_TRUE(first.has_value());
    const std::string config = ReadFile(m_root / "assets" / "LevelProgressionConfig.json");
    // This level file lies in a folder the description doesn't name, so clearing must reach beyond
    // the folders being written. notes.txt is not a level file and has to stay.
    WriteFile(m_root / "assets" / "Levels" / "Gone" / "old_001.json", "{}");
    WriteFile(m_root / "assets" / "Levels" / "notes.txt", "kept");

    ASSERT_EQ(Build(content), 0);
    EXPECT_EQ(Open("Levels/Tough/tough_shaped_002"), first);
    EXPECT_EQ(ReadFile(m_root / "assets" / "LevelProgressionConfig.json"), config);
    EXPECT_FALSE(fs::exists(m_root / "assets" / "Levels" / "Gone" / "old_001.json"));
    EXPECT_TRUE(fs::exists(m_root / "assets" / "Levels" / "notes.txt"));
}

// Each case spoils one thing in a description that is otherwise good. They share one folder, so if
// one case did write assets, the later ones would fail their last check too.
TEST_F(ContentFolder, FaultyDescriptionWritesNothing)
{
    struct Case {
        const char* name;
        json content;
        const char* error;
    };
    std::vector<Case> cases;
    // Each case starts from a fresh SmallContent, so changes don't add up from one case to the
    // next.
    const auto with = [](const char* name, auto change, const char* error) {
        json c = SmallContent();
        change(c);
        return Case{name, c, error};
    };
    cases.push_back(with("chain without bucket", [](json& c) { c["Chain"][0]["Pattern"] = "SNNNHSHNHXNH"; },
                         "no bucket has that difficulty"));
    cases.push_back(with("too few days", [](json& c) { c["Daily"]["Count"] = 299; }, "at least 300"));
    // The path does start with Levels/, so looking at its beginning is not enough; the .. parts
    // lead out again.
    cases.push_back(with("folder climbs out", [](json& c) { c["Buckets"][1]["Folder"] = "Levels/../../outside"; },
                         "must be a folder below Levels/"));
    cases.push_back(with("missing shape", [](json& c) { c["Buckets"][0]["Shaped"]["Shapes"] = {"no_such_shape"}; },
                         "no_such_shape"));
    cases.push_back(with("missing sketch", [](json& c) { c["Onboarding"]["Levels"][0]["Sketch"] = "drawn/missing.txt"; },
                         "missing.txt"));
    cases.push_back(with("two buckets alike", [](json& c) { c["Buckets"][1]["Difficulty"] = "Normal"; },
                         "two buckets are Normal"));
    // Normal levels come at entries 1, 2, 7 and 10: with three files, the one at 0 mod 3 is never chosen.
    cases.push_back(with("a file nothing reaches", [](json& c) { c["Buckets"][0]["Ordinary"]["Count"] = 3; },
                         "1 files would never be chosen by any level or day (first: Levels/Easy/easy_001)"));
    // 1 + 2 = 3 Hard files against 2 + 1 = 3 Normal ones: a tie is already a fault, so the bucket
    // the chain ends on must be strictly larger.
    cases.push_back(with("tail bucket not the deepest", [](json& c) { c["Buckets"][1]["Ordinary"]["Count"] = 1; },
                         "the chain ends on Hard, whose bucket has 3 files, but the Normal bucket has 3"));
    // Entry 0 is an S and a multiple of the shaped frequency 3. Onboarding takes level 1, hence
    // level 2 in the message.
    cases.push_back(with("a shaped level without shaped files",
                         [](json& c) { c["Buckets"][2].erase("Shaped"); }, "level 2 is a shaped SuperHard level"));
    cases.push_back(with("streak without a rest",
                         [](json& c) {
                             // Entries 4, 5 and 6 are H, S, H, which are main levels 6, 7 and 8:
                             // three in a row where two are allowed.
                             c["Chain"][0]["Rest"] = "Normal";
                             c["Chain"][0]["MaxStreak"] = 2;
                         },
                         "levels 6 to 8 are 3 in a row above Normal, more than the 2 that phase allows"));
    // Entry 7 is Normal again at 1 mod 2, like entry 1: main level 9 repeats level 3's file.
    cases.push_back(with("repeat too early", [](json& c) { c["ChainRules"] = {{"NoRepeatBefore", 12}}; },
                         "level 9 would use Levels/Easy/easy_002 again, first used by level 3"));
    for (const Case& c : cases) {
        std::string errors;
        EXPECT_EQ(Build(Describe(c.content), &errors), 1) << c.name;
        EXPECT_THAT(errors, HasSubstr(c.error)) << c.name;
        EXPECT_FALSE(fs::exists(m_root / "assets")) << c.name;
    }
}

// Cases hold text rather than json because one of them is not valid JSON. Array positions in the
// messages count from 0.
TEST(ContentPlan, DescriptionFaultsAreNamedWithTheirPlace)
{
    struct Case {
        const char* name;
        std::string text;
        const char* error;
    };
    json noSeed = SmallContent();
    noSeed.erase("Seed");
    json badDifficulty = SmallContent();
    badDifficulty["Buckets"][0]["Difficulty"] = "Easy";
    json badPrefix = SmallContent();
    badPrefix["Daily"]["Prefix"] = "day/x";
    json badCount = SmallContent();
    badCount["Buckets"][0]["Ordinary"]["Count"] = 0;
    const std::vector<Case> cases{
        {"not json", "{", "not valid JSON"},
        {"no seed", noSeed.dump(), "content has no \"Seed\""},
        {"unknown difficulty", badDifficulty.dump(), "content.Buckets[0].Difficulty: unknown difficulty \"Easy\""},
        {"path in a prefix", badPrefix.dump(), "content.Daily.Prefix may hold only letters"},
        {"empty series", badCount.dump(), "content.Buckets[0].Ordinary.Count must be a whole number from 1"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(ContentPlan::Parse(c.text, ".", error).has_value()) << c.name;
        EXPECT_THAT(error, HasSubstr(c.error)) << c.name;
    }
}

// The shipped levels are exactly what the kept description makes: content is only ever changed by
// changing the description (or the generator) and building again.
TEST(ShippedContent, IsWhatTheContentDescriptionMakes)
{
    const fs::path shipped = eng::Resources::Root();
    // Without a config no content has been built, which is not a failure. Once there is content,
    // missing secrets do fail the test.
    if (!fs::exists(shipped / "LevelProgressionConfig.json")) {
        GTEST_SKIP() << "no content built yet";
    }
    const auto secrets = ResolveLevelSecrets();
    ASSERT_TRUE(secrets.has_value());
    std::string error;
    const auto plan = ContentPlan::Load(ContentBuilder::DefaultContentFile(), error);
    ASSERT_TRUE(plan.has_value()) << error;
    levelgen::ContentLayout layout;
    auto jobs = levelgen::ContentLayout::Jobs(*plan, layout, error);
    ASSERT_TRUE(jobs.has_value()) << error;
    EXPECT_EQ(layout.Fault(), "");

    // DecryptJson takes no salt, so it has to be set before the loop reads the first encrypted
    // file.
    JsonEncryption::SetSalt(secrets->salt);
    std::set<std::string> distinct;
    std::vector<std::string> stale;
    // hardware_concurrency may return 0 when the number is unknown, hence the minimum of 1.
    // MakeAll fills in the jobs in place.
    levelgen::ContentJobs::MakeAll(*jobs, std::max(1u, std::thread::hardware_concurrency()));
    for (levelgen::LevelJob& job : *jobs) {
        ASSERT_EQ(job.fault, "") << job.resource;
        distinct.insert(job.json);
        const fs::path file = shipped / job.FileName();
        if (!fs::exists(file)) {
            stale.push_back(job.FileName() + " is missing");
            continue;
        }
        const std::string bytes = ReadFile(file);
        std::string text = bytes;
        if (!job.plain) {
            text = JsonEncryption::DecryptJson(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), secrets->password);
        }
        // Compares decoded levels, not file bytes, so formatting doesn't count. A file that can't
        // be parsed is listed as different.
        if (LevelData::FromJson(std::string_view(text)) != job.level) {
            stale.push_back(job.FileName() + " differs");
        }
    }
    // The message is built only when the check fails, so stale.front() is not called on an empty
    // vector.
    EXPECT_TRUE(stale.empty()) << stale.size() << " shipped levels are not what the description makes (first: "
                               << stale.front() << "); run gecko-levels build-content";
    EXPECT_EQ(distinct.size(), jobs->size()) << "two shipped levels are the same";
}

}  // namespace
