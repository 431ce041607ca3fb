#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/ScriptRunner.h"
#include "Frame/GameOptions.h"

namespace {

using eng::ScriptRunner;

TEST(ScriptParse, ReadsCommandsSkippingCommentsAndBlankLines)
{
    std::vector<ScriptRunner::Command> out;
    const auto error = ScriptRunner::Parse("# warm up\nframes 3\n\n  tap 10 20   # the play button\nwait 0.5\nquit\n",
                                           "s.txt", out);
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
    const Case cases[] = {
        {"jump 1 2", "s.txt:1: unknown command \"jump\""},
        {"frames 2\ntap 10", "s.txt:2: tap takes 2 arguments"},
        {"tap ten 20", "s.txt:1: \"ten\" is not a number"},
        {"wait -1", "s.txt:1: wait needs seconds, 0 or more"},
        {"frames 1.5", "s.txt:1: frames needs a whole number"},
        {"drag 0 0 10 10", "s.txt:1: drag takes 5 arguments"},
        {"quit now", "s.txt:1: quit takes 0 arguments"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptRunner::Command> out;
        const auto error = ScriptRunner::Parse(c.text, "s.txt", out);
        ASSERT_TRUE(error) << c.text;
        EXPECT_EQ(*error, c.expected);
    }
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
    const std::vector<std::vector<std::string>> bad = {
        {"--bogus"},           {"--frames"},          {"--frames", "0"},        {"--frames", "x"},
        {"--size", "750"},     {"--size", "0x10"},    {"--fixed-dt", "-1"},     {"--safe-area", "1,2,3"},
        {"--log-level", "loud"}, {"--seed", "-3"},    {"--safe-area", "1,2,3,-4"},
    };
    for (const auto& args : bad) {
        const auto r = ParseGameOptions(args);
        EXPECT_FALSE(r.options) << args[0];
        EXPECT_FALSE(r.error.empty());
    }
}

}  // namespace
