/*
 * Feeds literal text to the script parser and the command-line option parser, then compares the
 * parsed values or the exact error wording. Both report failure by value: ScriptRunner::Parse and
 * Load return an error that is empty on success and fill the caller's vector, while
 * ParseGameOptions returns options together with an error text. Tests that use the board's script
 * verbs register them first. No command is executed.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/ScriptRunner.h"
#include "Frame/BoardScriptVerbs.h"
#include "Frame/GameOptions.h"
#include "support/TempFolder.h"

namespace {

using eng::ScriptRunner;

TEST(ScriptParse, ReadsCommandsSkippingCommentsAndBlankLines)
{
    std::vector<ScriptRunner::Command> out;
    const auto error = ScriptRunner::Parse("# warm up\nframes 3\n\n  tap 10 20   # the play button\nwait 0.5\nquit\n",
                                           "s.txt", out);
    // The streamed text is evaluated only when the assertion fails, so an empty error is not
    // dereferenced on success.
    ASSERT_FALSE(error) << *error;
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[1].verb, "tap");
    EXPECT_EQ(out[1].line, 4);
    EXPECT_EQ(out[1].args, (std::vector<std::string>{"10", "20"}));
}

TEST(ScriptParse, RefusesBadLinesNamingFileAndLine)
{
    struct Case {
        const char* text;
        const char* expected;
    };
    // Many values sit just past a limit: 1e39 is above the largest float, about 3.4e38, and
    // 2147483648 is INT32_MAX plus one. 4294967296 is 2 to the 32nd and would turn into 0 if cut
    // to 32 bits.
    const Case cases[] = {
        {"jump 1 2", "s.txt:1: unknown command \"jump\""},
        {"frames 2\ntap 10", "s.txt:2: tap takes 2 arguments"},
        {"tap ten 20", "s.txt:1: \"ten\" is not a number within the range of a float"},
        {"tap 1e39 20", "s.txt:1: \"1e39\" is not a number within the range of a float"},
        {"wait -1", "s.txt:1: wait needs seconds, 0 or more"},
        {"wait 1e300", "s.txt:1: wait needs seconds, 0 or more"},
        {"frames 1.5", "s.txt:1: frames needs a whole number from 0 to 2147483647"},
        {"frames 1e10", "s.txt:1: frames needs a whole number from 0 to 2147483647"},
        {"frames 2147483648", "s.txt:1: frames needs a whole number from 0 to 2147483647"},
        {"drag 0 0 10 10", "s.txt:1: drag takes 5 arguments"},
        {"quit now", "s.txt:1: quit takes 0 arguments"},
        {"tap-gecko 4294967296", "s.txt:1: tap-gecko needs a whole number from 0 to 2147483647, not \"4294967296\""},
        {"tap-gecko -1", "s.txt:1: tap-gecko needs a whole number from 0 to 2147483647, not \"-1\""},
        {"solve 1e10", "s.txt:1: solve needs a whole number from 0 to 2147483647, not \"1e10\""},
    };
    // tap-gecko and solve have to be known before parsing. Another test registers the verbs too,
    // so the call must bear repeating within one process.
    BoardScriptVerbs::Register();
    for (const Case& c : cases) {
        std::vector<ScriptRunner::Command> out;
        const auto error = ScriptRunner::Parse(c.text, "s.txt", out);
        ASSERT_TRUE(error) << c.text;
        EXPECT_EQ(*error, c.expected);
    }
}

TEST(ScriptParse, NumbersAtTheEdgesOfTheirRangeAreTaken)
{
    BoardScriptVerbs::Register();
    std::vector<ScriptRunner::Command> out;
    const auto error = ScriptRunner::Parse("frames 2147483647\ntap-gecko 2147483647\nsolve 0\ntap -1e6 3.4e38\n", "s.txt",
                                           out);
    EXPECT_FALSE(error) << *error;
    EXPECT_EQ(ScriptRunner::WholeNumber("2147483647", 0, INT32_MAX), INT32_MAX);
    // An exponent is accepted as long as the value is whole. A nan compares false with both ends
    // of a range, so a check for "too small or too large" alone would let it through.
    EXPECT_EQ(ScriptRunner::WholeNumber("1e3", 0, INT32_MAX), 1000);
    EXPECT_FALSE(ScriptRunner::WholeNumber("nan", 0, INT32_MAX));
}

TEST(ScriptParse, AScriptPathThatIsNoReadableFileIsRefused)
{
    const TempFolder dir("script");
    std::vector<ScriptRunner::Command> out;
    // The first path exists but is a folder, the second does not exist; both must be refused.
    for (const auto& path : {dir.Path(), dir / "missing.txt"}) {
        const auto error = ScriptRunner::Load(path, out);
        ASSERT_TRUE(error) << path;
        EXPECT_NE(error->find(path.string()), std::string::npos) << *error;
    }
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(ScriptRunner::Load(dir.Write("ok.txt", "frames 1\n"), out));
    EXPECT_EQ(out.size(), 1u);
}

TEST(GameOptionsParse, AcceptsTheDocumentedOptions)
{
    const auto r = ParseGameOptions({"--headless", "--frames", "120", "--size", "640x960", "--fixed-dt", "0.02",
                                     "--lang", "ja", "--safe-area", "0,88,0,34", "--seed", "7", "--log-level",
                                     "debug", "--data-dir", "/tmp/x", "--screenshot", "a.png", "--dev"});
    ASSERT_TRUE(r.options) << r.error;
    const GameOptions& o = *r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(*o.frames, 120u);
    EXPECT_EQ(o.width, 640);
    EXPECT_EQ(o.height, 960);
    EXPECT_DOUBLE_EQ(*o.fixedDt, 0.02);
    EXPECT_EQ(o.lang, "ja");
    EXPECT_EQ(o.safeArea, (std::array<int, 4>{0, 88, 0, 34}));
    EXPECT_EQ(*o.seed, 7u);
    EXPECT_TRUE(o.dev);
}

TEST(GameOptionsParse, RefusesUnknownOptionsAndBadValues)
{
    // 18446744073709551616 is 2 to the 64th, one past the largest 64-bit count. 4294967298 would
    // become a believable width of 2 if cut to 32 bits. 0x10 reads as a width of zero, and 99999
    // fits an int yet is refused as an inset.
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},           {"--frames"},          {"--frames", "0"},        {"--frames", "x"},
        {"--size", "750"},     {"--size", "0x10"},    {"--fixed-dt", "-1"},     {"--safe-area", "1,2,3"},
        {"--log-level", "loud"}, {"--seed", "-3"},    {"--safe-area", "1,2,3,-4"},
        {"--frames", "18446744073709551616"}, {"--seed", "99999999999999999999"}, {"--level", "4294967296"},
        {"--level", "2147483648"}, {"--size", "4294967298x100"}, {"--safe-area", "0,4294967296,0,0"},
        {"--safe-area", "0,99999,0,0"},
    };
    for (const auto& args : bad) {
        const auto r = ParseGameOptions(args);
        EXPECT_FALSE(r.options) << args[0] << " " << (args.size() > 1 ? args[1] : "");
        EXPECT_FALSE(r.error.empty());
    }
}

TEST(GameOptionsParse, ChallengeDatesAreRealDaysThatADateCodeCanName)
{
    struct Case {
        const char* date;
        const char* error;  // empty when taken
    };
    // 2025 is no leap year, so its 29 February fails as a calendar date, as does a month without
    // its leading zero. Real days outside 2000 to 2099 get the range message instead.
    const Case cases[] = {
        {"2025-03-14", ""},
        {"2000-01-01", ""},
        {"2099-12-31", ""},
        {"1999-01-01", "--challenge needs a date from 2000-01-01 to 2099-12-31"},
        {"2100-01-01", "--challenge needs a date from 2000-01-01 to 2099-12-31"},
        {"9999-12-31", "--challenge needs a date from 2000-01-01 to 2099-12-31"},
        {"2025-02-29", "--challenge needs a calendar date YYYY-MM-DD, for example 2025-03-14"},
        {"2025-3-14", "--challenge needs a calendar date YYYY-MM-DD, for example 2025-03-14"},
    };
    for (const Case& c : cases) {
        const auto r = ParseGameOptions({"--challenge", c.date});
        EXPECT_EQ(r.error, c.error) << c.date;
        EXPECT_EQ(r.options.has_value(), *c.error == '\0') << c.date;
    }
}

}  // namespace
