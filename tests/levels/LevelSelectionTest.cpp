/*
 * Checks how LevelGenerator turns a main level number or a YYMMDD date code into a file, a
 * difficulty and loaded level data. The suite writes its level files once, giving each a board
 * width of its own, so the XSize of a loaded level proves which file was read. The generators take
 * the shared configuration, and tests that need a different one edit a copy, because the original
 * has to keep matching the files on disk. The last test stands outside the fixture, since it needs
 * the configuration to be absent.
 */
#include <map>
#include <memory>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Levels/JsonEncryption.h"
#include "Levels/LevelFileEncryptor.h"
#include "Levels/LevelGenerator.h"
#include "support/LogCapture.h"
#include "engine/res/Resources.h"
#include "support/TempAssets.h"

using Quorzy::Tools::EncryptionTool::JsonEncryption;

namespace {

const LevelSecrets TEST_SECRETS{"Pw-For-Selection-Tests-0123456789", "Salt-For-Tests-018"};

// A small level whose width tells which file it came from.
std::string LevelText(int marker)
{
    // Doubled braces are how fmt writes literal ones. Adding 2 keeps cells 1 and 0 on the board
    // even for marker 0.
    return fmt::format(R"({{"XSize":{},"YSize":2,"Arrows":[{{"Dx":1,"Dy":0,"X":1,"Y":0,"Indices":[1,0],"BendCount":0}}]}})",
                       marker + 2);
}

// Ten onboarding levels, a chain Normal, Hard, SuperHard (no bucket), Hard (repeats), shaped every
// 5th level, and 400 daily levels; every file exists, some of them encrypted.
class LevelSelection : public ::testing::Test {
protected:
    // Runs once for the whole suite, which saves writing the 420 files again for each test.
    static void SetUpTestSuite()
    {
        s_assets = std::make_unique<TempAssets>();
        // Encrypt takes just the password, so the salt has to be in place before the first file is
        // written; SetUp runs too late for that.
        JsonEncryption::SetSalt(TEST_SECRETS.salt);
        LevelProgressionConfig& c = s_config;
        for (int i = 1; i <= 10; ++i) {
            c.OnboardingLevelNames.push_back(fmt::format("Levels/Onboarding/on_{:02}", i));
        }
        // The keys are level numbers counted from 1, so 3 means on_03.
        c.OnboardingDifficulties = {{3, LevelDifficulty::Hard}, {7, LevelDifficulty::Nightmare}};
        // Each entry covers one level here. With j counted from 0 after the onboarding, j = 0 is
        // Normal, 1 Hard, 2 SuperHard and 3 Hard, and every later level stays on that last Hard.
        c.DifficultyChain.Counts = {{LevelDifficulty::Normal, 1},
                                    {LevelDifficulty::Hard, 2},
                                    {LevelDifficulty::SuperHard, 3},
                                    {LevelDifficulty::Hard, 4}};
        c.ShapedLevelFrequency = 5;
        c.LevelBuckets = {
            {{"Levels/Normal/n0", "Levels/Normal/n1", "Levels/Normal/n2"},
             {"Levels/Normal/s0", "Levels/Normal/s1"},
             LevelDifficulty::Normal, 0, 0},
            {{"Levels/Hard/h0", "Levels/Hard/h1", "Levels/Hard/h2", "Levels/Hard/h3"},
             {"Levels/Hard/hs0"},
             LevelDifficulty::Hard, 0, 0},
        };
        for (int d = 0; d < 400; ++d) {
            c.DailyLevelNames.push_back(fmt::format("Levels/Daily/d{:03}", d));
        }
        int marker = 0;
        // The marker goes up with each file in the order of the loops below: onboarding 0 to 9,
        // Normal 10 to 14, Hard 15 to 19, then daily. Daily entry d therefore has width d + 22,
        // for example 387 for d365. Changing the order also changes which files are encrypted.
        const auto writeLevel = [&](const std::string& path) {
            const std::string text = LevelText(marker);
            // The map holds the final board width, not the raw marker, so tests can compare it
            // with XSize directly.
            s_markers[path] = marker + 2;
            // Every third file ships encrypted: both forms must load.
            if (marker % 3 == 0) {
                s_assets->Write(path + ".bytes", LevelFileEncryptor::Encrypt(text, TEST_SECRETS.password));
            } else {
                s_assets->Write(path + ".json", text);
            }
            ++marker;
        };
        for (const auto& p : c.OnboardingLevelNames) {
            writeLevel(p);
        }
        for (const auto& b : c.LevelBuckets) {
            for (const auto& p : b.LevelNames) {
                writeLevel(p);
            }
            for (const auto& p : b.ShapedLevelNames) {
                writeLevel(p);
            }
        }
        for (const auto& p : c.DailyLevelNames) {
            writeLevel(p);
        }
    }
    static void TearDownTestSuite() { s_assets.reset(); }

    // The salt is static and another test may have changed it since the files were written; with a
    // different one the encrypted files would not open.
    void SetUp() override { JsonEncryption::SetSalt(TEST_SECRETS.salt); }

    // Using at() makes a mistyped path throw, where operator[] would add it with width 0.
    static int MarkerOf(const std::string& path) { return s_markers.at(path); }

    static std::unique_ptr<TempAssets> s_assets;
    static LevelProgressionConfig s_config;
    static std::map<std::string, int> s_markers;
};

std::unique_ptr<TempAssets> LevelSelection::s_assets;
LevelProgressionConfig LevelSelection::s_config;
std::map<std::string, int> LevelSelection::s_markers;

TEST_F(LevelSelection, MainLevelsFollowOnboardingChainBucketsAndShapedRule)
{
    struct Case {
        int level;
        std::string path;
        LevelDifficulty difficulty;
        int bucket;
        bool shaped;
    };
    // After the ten onboarding levels j is the level number minus 11. A level is shaped when j is
    // a multiple of 5, and its place in the bucket's plain or shaped list is j modulo the length
    // of that list. Level 15 has j = 4, so it takes entry 0 of the four Hard files; level 1000002
    // has j = 999991, which leaves 3. Onboarding levels belong to no bucket and carry -1.
    const Case cases[] = {
        {1, "Levels/Onboarding/on_01", LevelDifficulty::Normal, -1, false},
        {3, "Levels/Onboarding/on_03", LevelDifficulty::Hard, -1, false},       // preset
        {7, "Levels/Onboarding/on_07", LevelDifficulty::Nightmare, -1, false},  // preset
        {10, "Levels/Onboarding/on_10", LevelDifficulty::Normal, -1, false},    // last onboarding entry
        {11, "Levels/Normal/s0", LevelDifficulty::Normal, 0, true},             // first after: always shaped
        {12, "Levels/Hard/h1", LevelDifficulty::Hard, 1, false},
        {14, "Levels/Hard/h3", LevelDifficulty::Hard, 1, false},
        {15, "Levels/Hard/h0", LevelDifficulty::Hard, 1, false},   // chain end repeats; list wraps
        {16, "Levels/Hard/hs0", LevelDifficulty::Hard, 1, true},   // j = 5
        {18, "Levels/Hard/h3", LevelDifficulty::Hard, 1, false},   // j = 7 -> 7 mod 4
        {1011, "Levels/Hard/hs0", LevelDifficulty::Hard, 1, true}, // j = 1000
        {1012, "Levels/Hard/h1", LevelDifficulty::Hard, 1, false}, // j = 1001 -> 1001 mod 4
        {1000002, "Levels/Hard/h3", LevelDifficulty::Hard, 1, false},  // j = 999991
    };
    const LevelGenerator generator(s_config, TEST_SECRETS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        const LevelContainer container = generator.GenerateLevel(c.level);
        const bool onboarding = c.level <= 10;
        // Onboarding containers carry the whole resource path, bucket levels just the name at its
        // end, such as "h1".
        EXPECT_EQ(container.LevelFileName, onboarding ? c.path : eng::Resources::NameOf(c.path));
        EXPECT_EQ(container.Difficulty, c.difficulty);
        EXPECT_EQ(container.BucketIdx, c.bucket);
        EXPECT_EQ(container.IsShaped, c.shaped);
        ASSERT_TRUE(container.LevelData.has_value());
        EXPECT_EQ(container.LevelData->XSize, MarkerOf(c.path));
    }
}

TEST_F(LevelSelection, DifficultyWithoutBucketLogsAndFallsBackToFirstBucket)
{
    const LevelGenerator generator(s_config, TEST_SECRETS);
    const LogCapture log;
    // The file comes from the plain list of bucket 0, entry 2 modulo 3. The container still
    // reports the difficulty that was asked for, and a bucket index of -1 shows that no bucket
    // matched.
    const LevelContainer container = generator.GenerateLevel(13);  // j = 2: SuperHard, no such bucket
    EXPECT_EQ(container.Difficulty, LevelDifficulty::SuperHard);
    EXPECT_EQ(container.BucketIdx, -1);
    EXPECT_EQ(container.LevelFileName, "n2");
    ASSERT_TRUE(container.LevelData.has_value());
    EXPECT_EQ(container.LevelData->XSize, MarkerOf("Levels/Normal/n2"));
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"找不到难度为 SuperHard 的Bucket"});
}

TEST_F(LevelSelection, SameNumberOrDateGivesSameLevel)
{
    const LevelGenerator generator(s_config, TEST_SECRETS);
    for (const int level : {1, 11, 13, 777}) {
        const LevelContainer a = generator.GenerateLevel(level);
        // A newly built generator has to agree as well, so the choice cannot depend on levels
        // generated earlier or on a random seed.
        const LevelContainer b = LevelGenerator(s_config, TEST_SECRETS).GenerateLevel(level);
        EXPECT_EQ(a.LevelFileName, b.LevelFileName);
        EXPECT_EQ(a.Difficulty, b.Difficulty);
        EXPECT_EQ(a.LevelData, b.LevelData);
    }
    const auto first = generator.GenerateChallengeLevel(250314);
    const auto second = generator.GenerateChallengeLevel(250314);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->LevelFileName, second->LevelFileName);
    EXPECT_EQ(first->Difficulty, second->Difficulty);
}

TEST_F(LevelSelection, ChallengeDatesPickDailyEntryAndParityDifficulty)
{
    struct Case {
        int date;
        int entry;
        LevelDifficulty difficulty;
    };
    // Below 400 the day count is the index itself. From there on the days go round the last 300
    // entries: 400 - 300 + day modulo 300, so day 731 gives 100 + 131 = 231. Odd day counts are
    // SuperHard and even ones Nightmare. It is not the day of the month that decides, as 241231 is
    // day 0 and Nightmare.
    const Case cases[] = {
        {250101, 1, LevelDifficulty::SuperHard},
        {250102, 2, LevelDifficulty::Nightmare},
        {241231, 0, LevelDifficulty::Nightmare},
        {251231, 365, LevelDifficulty::SuperHard},
        {260204, 200, LevelDifficulty::Nightmare},  // day 400: past the list, 100 + 400 mod 300
        {260326, 250, LevelDifficulty::Nightmare},  // day 450: 100 + 150
        {270101, 231, LevelDifficulty::SuperHard},  // day 731: 100 + 131
    };
    const LevelGenerator generator(s_config, TEST_SECRETS);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.date);
        const auto container = generator.GenerateChallengeLevel(c.date);
        ASSERT_TRUE(container.has_value());
        const std::string path = fmt::format("Levels/Daily/d{:03}", c.entry);
        EXPECT_EQ(container->LevelFileName, path);
        EXPECT_EQ(container->Difficulty, c.difficulty);
        EXPECT_EQ(container->BucketIdx, -1);
        EXPECT_FALSE(container->IsShaped);
        ASSERT_TRUE(container->LevelData.has_value());
        EXPECT_EQ(container->LevelData->XSize, MarkerOf(path));
    }
}

TEST_F(LevelSelection, DayCountCountsFromFirstOfJanuary2025)
{
    struct Case {
        int date;
        int dayCount;
    };
    // The two-digit year counts from 2000, so 991231 is the end of 2099: 75 years of 365 days plus
    // 18 leap days make 27393. Days before the start give zero or negative counts, not an empty
    // result; 240229 lies 306 days before day 0.
    const Case cases[] = {{250101, 1}, {241231, 0}, {250102, 2}, {241230, -1}, {260326, 450},
                          {240229, -306}, {280229, 1155}, {991231, 27393}};
    for (const Case& c : cases) {
        EXPECT_EQ(LevelGenerator::ConvertToDayCount(c.date), c.dayCount) << c.date;
    }
}

TEST_F(LevelSelection, ChallengeBeforeStartGivesNothingQuietly)
{
    const LevelGenerator generator(s_config, TEST_SECRETS);
    const LogCapture log;
    // 10101 stands for 010101, the first of January 2001, with its leading zero lost as a number.
    // It is a real date, so like the others it gives no level and logs no error.
    for (const int date : {241230, 240101, 10101}) {
        EXPECT_FALSE(generator.GenerateChallengeLevel(date).has_value()) << date;
    }
    EXPECT_TRUE(log.Errors().empty()) << log.Text();
}

TEST_F(LevelSelection, DateCodeThatIsNoCalendarDateGivesNothingAndLogs)
{
    const LevelGenerator generator(s_config, TEST_SECRETS);
    // These cover month 0 and 13, day 0 and 32, the 29th of February in a common year, the 31st of
    // April and a negative code. Unlike an early but real date, they must leave an error in the
    // log.
    for (const int date : {0, 250100, 250132, 251301, 250229, 250431, -250101}) {
        SCOPED_TRACE(date);
        const LogCapture log;
        EXPECT_FALSE(LevelGenerator::ConvertToDayCount(date).has_value());
        EXPECT_FALSE(generator.GenerateChallengeLevel(date).has_value());
        // Both calls above run under the same capture, so together they may log just one error.
        ASSERT_EQ(log.Errors().size(), 1u);
        EXPECT_NE(log.Errors()[0].find("not a calendar date"), std::string::npos);
    }
}

TEST_F(LevelSelection, ShapedFrequencyZeroMakesOnlyFirstLevelShaped)
{
    LevelProgressionConfig config = s_config;
    // Zero turns the repeating rule off and must not end up as a divisor. Levels 16, 21 and 111
    // have j = 5, 10 and 100 and would be shaped at the usual frequency of 5.
    config.ShapedLevelFrequency = 0;
    const LevelGenerator generator(config, TEST_SECRETS);
    EXPECT_TRUE(generator.GenerateLevel(11).IsShaped);
    for (const int level : {12, 16, 21, 111}) {
        EXPECT_FALSE(generator.GenerateLevel(level).IsShaped) << level;
    }
}

TEST_F(LevelSelection, BrokenContentIsLoggedAndGivesNoLevelData)
{
    struct Case {
        const char* name;
        // A lambda without captures converts to this plain function pointer; it edits the copy
        // made for its own case.
        void (*edit)(LevelProgressionConfig&);
        int level;
        std::vector<std::string> errors;
        bool hasData = false;
    };
    // Errors are listed in the order they are logged, the cause before the missing asset that
    // follows from it. Level 12 has j = 1, so it reads entry 1 of the Hard list, the one that
    // "file missing" replaces. An empty chain is the one case that still loads a level, because it
    // falls back to Normal, which has a bucket. Level 0 is turned down before any file is looked
    // for, hence the single error.
    const Case cases[] = {
        {"empty shaped list", [](LevelProgressionConfig& c) { c.LevelBuckets[0].ShapedLevelNames.clear(); }, 11,
         {"Bucket中没有关卡: Normal", "关卡资源为空"}},
        {"file missing", [](LevelProgressionConfig& c) { c.LevelBuckets[1].LevelNames[1] = "Levels/Hard/gone"; },
         12, {"关卡资源为空"}},
        {"missing onboarding file", [](LevelProgressionConfig& c) { c.OnboardingLevelNames[0] = "Levels/none"; },
         1, {"关卡资源为空"}},
        {"no buckets at all", [](LevelProgressionConfig& c) { c.LevelBuckets.clear(); }, 12,
         {"找不到难度为 Hard 的Bucket", "关卡资源为空"}},
        {"empty chain", [](LevelProgressionConfig& c) { c.DifficultyChain.Counts.clear(); }, 12,
         {"The difficulty chain is empty; level 1 after the onboarding is Normal"}, true},
        {"level number zero", [](LevelProgressionConfig&) {}, 0, {"Main level numbers start at 1, asked for 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelProgressionConfig config = s_config;
        c.edit(config);
        const LevelGenerator generator(config, TEST_SECRETS);
        const LogCapture log;
        const LevelContainer container = generator.GenerateLevel(c.level);
        // The whole list is compared, so an additional or repeated message fails the case too.
        EXPECT_EQ(log.Errors(), c.errors);
        EXPECT_EQ(container.LevelData.has_value(), c.hasData);
    }
}

TEST_F(LevelSelection, DailyListTooShortForCycleIsLoggedNotRead)
{
    LevelProgressionConfig config = s_config;
    // A list of 100 is shorter than the cycle of 300. Day 99 still indexes it directly, but day
    // 100 would give 100 - 300 + 100 = -100, which must be logged and never used as an index.
    config.DailyLevelNames.resize(100);
    const LevelGenerator generator(config, TEST_SECRETS);
    EXPECT_TRUE(generator.GenerateChallengeLevel(250409).has_value());  // day 99: the last entry
    const LogCapture log;
    EXPECT_FALSE(generator.GenerateChallengeLevel(250410).has_value());  // day 100 would wrap below 0
    EXPECT_EQ(log.Errors().size(), 1u);
}

TEST_F(LevelSelection, EncryptedLevelWithoutSecretsFailsLoudly)
{
    // SetUp has set the salt, so what is missing here is the password. The first file written has
    // marker 0 and is therefore encrypted.
    const LevelGenerator generator(s_config, std::nullopt);
    const LogCapture log;
    const LevelContainer container = generator.GenerateLevel(1);  // on_01 is encrypted
    EXPECT_FALSE(container.LevelData.has_value());
    ASSERT_EQ(log.Errors().size(), 2u) << log.Text();
    EXPECT_EQ(log.Errors()[0], "解密失败 on_01: the level password is not configured\n可能密码错误或数据损坏");
    EXPECT_EQ(log.Errors()[1], "解密关卡失败: on_01");
}

TEST(LevelGeneratorConfig, MissingProgressionConfigIsLoggedAndEveryLevelStillGivesContainer)
{
    // The empty assets and the capture have to exist before the generator, because its constructor
    // already looks for the configuration and logs that it is not there.
    const TempAssets emptyAssets;
    const LogCapture log;
    const LevelGenerator generator;
    EXPECT_TRUE(log.Contains("LevelProgressionConfig: resource \"LevelProgressionConfig\" not found"));
    // Without a configuration the call still returns a container, so callers have to check
    // LevelData and not expect an exception.
    const LevelContainer container = generator.GenerateLevel(5);
    EXPECT_FALSE(container.LevelData.has_value());
}

}  // namespace
