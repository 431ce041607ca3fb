/*
 * Runs the level tool's commands inside the test process and checks their exit status and printed
 * text. A test writes levels, and sometimes a progression config, to a temporary folder, calls a
 * command through RunTool and compares what it printed. Encrypted test files depend on the
 * process-wide salt in JsonEncryption, so SetSalt comes before LevelFileEncryptor. Across these
 * tests 0 means success, 1 a problem with the files or the value asked for, and 2 arguments the
 * command does not accept.
 */
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "CheckCommand.h"
#include "CoverageCommand.h"
#include "CryptCommands.h"
#include "Levels/JsonEncryption.h"
#include "Levels/LevelFileEncryptor.h"
#include "support/LogCapture.h"
#include "support/TempAssets.h"
#include "ToolContext.h"
#include "WhichCommand.h"

using levelstool::ToolContext;

namespace {

// RunTool hands this password and salt to every command, so test files meant to be readable must
// be encrypted with the same pair.
const std::string TOOL_PASSWORD = "Tool-Test-Password-32-characters";
const std::string TOOL_SALT = "Tool-Test-Salt-018";

// Two geckos that leave to the right and to the left.
const std::string GOOD_LEVEL = R"({"XSize":3,"YSize":2,"Arrows":[{"Indices":[2,1]},{"Indices":[3,4]}]})";
// Cells are numbered row by row from 0 and the head comes first: on this 3x2 board the gecko fills
// cells 0 to 2 and leaves to the right from cell 2.
const std::string OTHER_GOOD_LEVEL = R"({"XSize":3,"YSize":2,"Arrows":[{"Indices":[2,1,0]}]})";
// Two geckos facing each other: neither can ever leave.
const std::string DEADLOCK_LEVEL = R"({"XSize":4,"YSize":1,"Arrows":[{"Indices":[1,0]},{"Indices":[2,3]}]})";
// A 3x2 board has cells 0 to 5, so 9 lies outside it.
const std::string OUTSIDE_LEVEL = R"({"XSize":3,"YSize":2,"Arrows":[{"Indices":[0,9]}]})";

struct ToolRun {
    int status = 0;
    std::string out;
    std::string err;
};

// Calls a command as the tool would, with the password and salt options added, and collects both
// streams. The context must take the options before the command runs, since the command gets its
// settings from it.
ToolRun RunTool(int (*command)(const std::vector<std::string>&, ToolContext&, std::ostream&),
                std::vector<std::string> args)
{
    // Keeps log lines out of the test output while the command runs.
    const LogCapture quiet;
    std::ostringstream out;
    std::ostringstream err;
    ToolContext context(err);
    args.insert(args.end(), {"--password", TOOL_PASSWORD, "--salt", TOOL_SALT});
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros only work in functions that return
    // void.
    EXPECT_TRUE(context.TakeOptions(args));
    ToolRun run;
    run.status = command(args, context, out);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// A line break at the end adds no empty line: "a\nb\n" gives two lines. Empty text gives none, so
// back() on the result needs some output.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST(LevelTool, CheckReportsEachBadFileAndSummary)
{
    const TempAssets dir;
    // The files below are encrypted before RunTool passes the salt on, so it has to be set here.
    Quorzy::Tools::EncryptionTool::JsonEncryption::SetSalt(TOOL_SALT);
    dir.Write("Levels/a/good.json", GOOD_LEVEL);
    // Uses the other level, because a second copy of GOOD_LEVEL would be reported as a duplicate.
    dir.Write("Levels/a/good_enc.bytes", LevelFileEncryptor::Encrypt(OTHER_GOOD_LEVEL, TOOL_PASSWORD));
    // The same level as a/good.json in encrypted form: duplicates are found by content after
    // decryption, not by comparing file bytes.
    dir.Write("Levels/b/copy.bytes", LevelFileEncryptor::Encrypt(GOOD_LEVEL, TOOL_PASSWORD));
    dir.Write("Levels/b/dead.json", DEADLOCK_LEVEL);
    dir.Write("Levels/b/outside.json", OUTSIDE_LEVEL);
    dir.Write("Levels/b/wrong_key.bytes", LevelFileEncryptor::Encrypt(GOOD_LEVEL, "another password"));
    dir.Write("Levels/b/broken.json", "{\"XSize\":3,");
    // Valid JSON without any level members. It is neither counted nor reported, and the same goes
    // for the text file below.
    dir.Write("Levels/b/notes.json", R"({"author":"not a level"})");
    dir.Write("Levels/b/readme.txt", "ignored");

    const ToolRun run = RunTool(levelstool::RunCheck, {(dir.Root() / "Levels").string()});
    EXPECT_EQ(run.status, 1);
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 6u) << run.out;
    const auto root = (dir.Root() / "Levels/b/").string();
    // rfind with position 0 matches only at the start of the line, so this is a test for a prefix
    // that leaves the rest of the message open. Lines are expected in path order.
    EXPECT_EQ(lines[0].rfind(root + "broken.json: not valid JSON", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], root + "copy.bytes: is the same level as " + (dir.Root() / "Levels/a/good.json").string());
    EXPECT_EQ(lines[2].rfind(root + "dead.json: ", 0), 0u) << lines[2];
    EXPECT_EQ(lines[3].rfind(root + "outside.json: ", 0), 0u) << lines[3];
    EXPECT_EQ(lines[4].rfind(root + "wrong_key.bytes: cannot be decrypted: ", 0), 0u) << lines[4];
    // The seven are the two files in a and broken, copy, dead, outside and wrong_key in b; those
    // last five fail.
    EXPECT_EQ(lines[5], "7 levels checked, 5 failed");
}

// Files beyond the bounds a level may have are refused by check, which names the file and the member.
TEST(LevelTool, CheckRefusesLevelsBeyondTheBoundsNamingFileAndMember)
{
    const TempAssets dir;
    Quorzy::Tools::EncryptionTool::JsonEncryption::SetSalt(TOOL_SALT);
    struct Case {
        std::string file;
        std::string text;
        std::string reason;
    };
    // One cell to start with plus MAX_CELLS_PER_GECKO more gives 4097, just one above the limit of
    // 4096.
    std::string longBody = "0";
    for (std::size_t i = 0; i < LevelData::MAX_CELLS_PER_GECKO; ++i) {
        longBody += ",0";
    }
    // The letters at the start of the names make path order equal case order, so output line i
    // belongs to case i. 4294967298 is 2^32 + 2 and -4294967295 is 1 - 2^32: cut to 32 bits they
    // would become 2 and 1 and pass for a good level, so the range must be checked before
    // narrowing.
    const std::vector<Case> cases = {
        {"a_wide.json", R"({"XSize":4294967298,"YSize":2,"Arrows":[{"Indices":[2,1]}]})",
         "XSize is 4294967298, outside the 32-bit range"},
        {"b_negative.json", R"({"XSize":3,"YSize":-2,"Arrows":[]})", "YSize is -2; a board needs at least one row"},
        {"c_off_board.bytes", R"({"XSize":3,"YSize":2,"Arrows":[{"Indices":[2,1]},{"Indices":[6,5]}]})",
         "Arrows[1].Indices[0] is 6, a cell outside the 3x2 board"},
        {"d_huge_board.json", R"({"XSize":3,"YSize":100000,"Arrows":[]})", "YSize is 100000, above the limit of 400"},
        {"e_long_gecko.json", R"({"XSize":3,"YSize":2,"Arrows":[{"Indices":[)" + longBody + "]}]}",
         "Arrows[0].Indices holds more than 4096 cells"},
        {"f_big_index.json", R"({"XSize":3,"YSize":2,"Arrows":[{"Indices":[2,-4294967295]}]})",
         "Arrows[0].Indices[1] is -4294967295, outside the 32-bit range"},
    };
    for (const Case& c : cases) {
        // The encrypted case shows that the bounds hold for decrypted text too.
        if (c.file.ends_with(".bytes")) {
            dir.Write("Levels/" + c.file, LevelFileEncryptor::Encrypt(c.text, TOOL_PASSWORD));
        } else {
            dir.Write("Levels/" + c.file, c.text);
        }
    }
    const ToolRun run = RunTool(levelstool::RunCheck, {(dir.Root() / "Levels").string()});
    EXPECT_EQ(run.status, 1);
    const auto lines = Lines(run.out);
    // One line for each case and one for the summary.
    ASSERT_EQ(lines.size(), cases.size() + 1) << run.out;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string prefix = (dir.Root() / "Levels" / cases[i].file).string() + ": " + cases[i].reason;
        EXPECT_EQ(lines[i].rfind(prefix, 0), 0u) << lines[i];
    }
}

TEST(LevelTool, CheckPassesSoundLevelsInBothForms)
{
    const TempAssets dir;
    Quorzy::Tools::EncryptionTool::JsonEncryption::SetSalt(TOOL_SALT);
    // The two files hold different levels, since check fails a repeated one.
    const auto plain = dir.Write("good.json", GOOD_LEVEL);
    const auto encrypted = dir.Write("other.bytes", LevelFileEncryptor::Encrypt(OTHER_GOOD_LEVEL, TOOL_PASSWORD));
    const ToolRun run = RunTool(levelstool::RunCheck, {plain.string(), encrypted.string()});
    EXPECT_EQ(run.status, 0);
    // The whole output is compared: a sound level gets no line of its own.
    EXPECT_EQ(run.out, "2 levels checked, 0 failed\n");
}

TEST(LevelTool, CheckOfMissingOrEmptyFolderFailsLoudly)
{
    const TempAssets dir;
    dir.Write("empty/readme.txt", "no levels here");
    // A path that yields no level counts as one failed item, so a mistyped folder in a script
    // cannot pass as success.
    for (const std::string& path : {(dir.Root() / "missing").string(), (dir.Root() / "empty").string()}) {
        const ToolRun run = RunTool(levelstool::RunCheck, {path});
        EXPECT_EQ(run.status, 1) << path;
        EXPECT_EQ(Lines(run.out).back(), "1 levels checked, 1 failed");
    }
}

TEST(LevelTool, CheckOfProgressionConfigFindsMissingFilesAndGaps)
{
    const TempAssets dir;
    dir.Write("Levels/n0.json", GOOD_LEVEL);
    // Three problems are planted: one daily name instead of 300, the file Levels/gone that does
    // not exist, and Hard in the chain without a bucket. The other names all point to n0.json so
    // that they add no further problem.
    dir.Write("LevelProgressionConfig.json", R"({
        "OnboardingLevelNames": ["Levels/n0", "Levels/gone"],
        "DailyLevelNames": ["Levels/n0"],
        "DifficultyChain": {"Counts": [{"Difficulty": "Normal"}, {"Difficulty": "Hard"}]},
        "LevelBuckets": [{"Difficulty": "Normal", "LevelNames": ["Levels/n0"], "ShapedLevelNames": ["Levels/n0"]}]
    })");
    const ToolRun run = RunTool(levelstool::RunCheck, {(dir.Root() / "LevelProgressionConfig.json").string()});
    EXPECT_EQ(run.status, 1);
    const auto lines = Lines(run.out);
    ASSERT_EQ(lines.size(), 2u) << run.out;
    // The problems of one config share a line: the first is spelled out and the rest are only
    // counted.
    EXPECT_NE(lines[0].find("DailyLevelNames has 1 entries, the daily cycle needs 300 (and 2 more problems)"),
              std::string::npos)
        << lines[0];
}

// coverage names what nothing selects and the daily files whose measures do not tell their day's label
// (these small levels all measure Normal), and fails for either; it lists levels and draws the curve.
TEST(LevelTool, CoverageReportsUnreachableFilesAndUntrueDailyLabels)
{
    const TempAssets dir;
    dir.Write("Levels/Onboarding/first.json", GOOD_LEVEL);
    dir.Write("Levels/Hard/h0.json", GOOD_LEVEL);
    dir.Write("Levels/Hard/hs0.json", OTHER_GOOD_LEVEL);
    dir.Write("Levels/Hard/stray.json", GOOD_LEVEL);
    std::vector<std::string> daily;
    // The daily cycle needs 300 entries. All of them name one file, so a single level stands under
    // the labels of all days.
    for (int d = 0; d < 300; ++d) {
        daily.push_back("\"Levels/Daily/d\"");
    }
    dir.Write("Levels/Daily/d.json", GOOD_LEVEL);
    // fmt reads doubled braces as literal ones; only the single pair after DailyLevelNames is
    // filled in.
    dir.Write("LevelProgressionConfig.json", fmt::format(R"({{
        "OnboardingLevelNames": ["Levels/Onboarding/first"],
        "DailyLevelNames": [{}],
        "ShapedLevelFrequency": 2,
        "DifficultyChain": {{"Counts": [{{"Difficulty": "Hard"}}]}},
        "LevelBuckets": [{{"Difficulty": "Hard", "LevelNames": ["Levels/Hard/h0"], "ShapedLevelNames": ["Levels/Hard/hs0"]}}]
    }})", fmt::join(daily, ",")));
    const std::string plot = (dir.Root() / "curve.svg").string();
    const ToolRun run =
        RunTool(levelstool::RunCoverage, {"--assets", dir.Root().string(), "--main-upto", "4", "--list", "--plot", plot});
    EXPECT_EQ(run.status, 1) << run.err;
    // Level 1 is the onboarding level. With a shaped frequency of 2, levels 2 and 4 take the
    // shaped hs0 and level 3 takes h0, so the first repeat comes at level 4 and the longest
    // stretch is 1 to 3. Of the five level files only stray is named nowhere in the config.
    for (const char* line : {"main 1 Levels/Onboarding/first Normal\n", "main 2 Levels/Hard/hs0 Hard shaped\n",
                             "main 3 Levels/Hard/h0 Hard\n", "day 2025-01-01 Levels/Daily/d SuperHard\n",
                             "  first repeat: level 4 uses Levels/Hard/hs0, first used by level 2\n",
                             "  longest stretch without a repeat: levels 1 to 3 (3 levels)\n",
                             "  labels by measure: Hard 0 of 2\n",
                             "  labels by measure: 300 of 300 daily files measure another difficulty",
                             "    Levels/Daily/d shows Nightmare but measures Normal\n",
                             "Unreachable: 1 of 5 shipped files\n  Levels/Hard/stray\n"}) {
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
    }
    std::ifstream svg(plot);
    // If the plot was not written, the read leaves these zero bytes and the comparison fails.
    std::string head(4, '\0');
    svg.read(head.data(), 4);
    EXPECT_EQ(head, "<svg");

    // In turn: a limit below 1, a start date without an end, a year before 2000 and an unknown
    // option.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--main-upto", "0"}, {"--days-from", "2025-01-01"}, {"--days-from", "1999-01-01", "--days-to", "2025-01-01"},
             {"--what"}}) {
        EXPECT_EQ(RunTool(levelstool::RunCoverage, bad).status, 2) << fmt::format("{}", fmt::join(bad, " "));
    }
}

TEST(LevelTool, WhichPrintsTheSelectionOfNumberOrDay)
{
    const TempAssets dir;
    dir.Write("Levels/Onboarding/first.json", GOOD_LEVEL);
    dir.Write("Levels/Hard/h0.json", GOOD_LEVEL);
    dir.Write("Levels/Hard/hs0.json", GOOD_LEVEL);
    std::vector<std::string> daily;
    for (int d = 0; d < 300; ++d) {
        // Each day has its own file, so the printed name tells which entry was picked.
        daily.push_back(fmt::format("\"Levels/Daily/d{}\"", d));
        dir.Write(fmt::format("Levels/Daily/d{}.json", d), GOOD_LEVEL);
    }
    // The Normal bucket stands first so that the Hard one has index 1, which cannot be mistaken
    // for a default of 0. Its level names have no files, and nothing selects them because the
    // chain holds only Hard.
    dir.Write("LevelProgressionConfig.json", fmt::format(R"({{
        "OnboardingLevelNames": ["Levels/Onboarding/first"],
        "DailyLevelNames": [{}],
        "ShapedLevelFrequency": 2,
        "DifficultyChain": {{"Counts": [{{"Difficulty": "Hard"}}]}},
        "LevelBuckets": [{{"Difficulty": "Normal", "LevelNames": ["Levels/none"], "ShapedLevelNames": ["x"]}},
                         {{"Difficulty": "Hard", "LevelNames": ["Levels/Hard/h0"], "ShapedLevelNames": ["Levels/Hard/hs0"]}}]
    }})", fmt::join(daily, ",")));
    const std::string assets = dir.Root().string();
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    // The output gives name, difficulty, a number and the shaped flag. The number is 1 for levels
    // from the Hard bucket at index 1, and -1 for onboarding and daily levels, which come from no
    // bucket. 2025-01-01 picks d1 and the next day d2. A value that selects nothing ends with 1, a
    // missing value or two selectors at once with 2.
    const Case cases[] = {
        {{"--main", "1"}, 0, "Levels/Onboarding/first Normal -1 false\n"},
        {{"--main", "2"}, 0, "Levels/Hard/hs0 Hard 1 true\n"},
        {{"--main", "3"}, 0, "Levels/Hard/h0 Hard 1 false\n"},
        {{"--date", "2025-01-02"}, 0, "Levels/Daily/d2 Nightmare -1 false\n"},
        {{"--date", "2025-01-01"}, 0, "Levels/Daily/d1 SuperHard -1 false\n"},
        {{"--date", "2024-12-30"}, 1, ""},
        {{"--date", "2025-02-30"}, 1, ""},
        {{"--main", "0"}, 1, ""},
        {{"--main", "x"}, 1, ""},
        {{"--main"}, 2, ""},
        {{"--main", "1", "--date", "2025-01-01"}, 2, ""},
    };
    for (const Case& c : cases) {
        // Copied so that the failure message can show the arguments of the case without the
        // folder.
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--assets", assets});
        const ToolRun run = RunTool(levelstool::RunWhich, args);
        EXPECT_EQ(run.status, c.status) << fmt::format("{}", fmt::join(c.args, " ")) << "\n" << run.err;
        EXPECT_EQ(run.out, c.out);
        // A failed run leaves the normal output empty and must give its reason on the error
        // stream.
        if (c.status != 0) {
            EXPECT_FALSE(run.err.empty());
        }
    }
}

TEST(LevelTool, DateCodeOfAcceptsOnlyRealDates)
{
    struct Case {
        const char* iso;
        std::optional<std::int32_t> code;
    };
    // The code is the two-digit year, month and day as one number: 25 * 10000 + 3 * 100 + 14 =
    // 250314. Two digits cannot tell centuries apart, so only 2000 to 2099 is taken. 2028 is a
    // leap year and 2025 is not, and month and day need both digits.
    const Case cases[] = {
        {"2025-03-14", 250314}, {"2024-12-31", 241231}, {"2028-02-29", 280229}, {"2025-02-29", std::nullopt},
        {"2025-13-01", std::nullopt}, {"1999-12-31", std::nullopt}, {"2100-01-01", std::nullopt},
        {"2025-3-14", std::nullopt},  {"20250314", std::nullopt},   {"2025-03-1x", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(levelstool::DateCodeOf(c.iso), c.code) << c.iso;
    }
}

TEST(LevelTool, EncryptedFileDecryptsToTheSameJson)
{
    const TempAssets dir;
    const auto in = dir.Write("in.json", GOOD_LEVEL);
    const auto out = dir.Root() / "out.bytes";
    EXPECT_EQ(RunTool(levelstool::RunEncrypt, {in.string(), out.string()}).status, 0);
    // With no second path, decrypt writes to the output stream. The text must match to the byte,
    // without an added line break.
    const ToolRun back = RunTool(levelstool::RunDecrypt, {out.string()});
    EXPECT_EQ(back.status, 0);
    EXPECT_EQ(back.out, GOOD_LEVEL);
    // Refuses to encrypt twice or to encrypt what is no JSON.
    EXPECT_EQ(RunTool(levelstool::RunEncrypt, {out.string(), (dir.Root() / "twice.bytes").string()}).status, 1);
    const auto notJson = dir.Write("bad.json", "{oops");
    EXPECT_EQ(RunTool(levelstool::RunEncrypt, {notJson.string(), (dir.Root() / "bad.bytes").string()}).status, 1);
}

}  // namespace
