/*
 * Checks how the platform starts and what it reports: screen size, safe area, window and
 * full-screen state, data folder and preferred languages. Tests that need a window use SDL's
 * offscreen driver, chosen through an environment variable before Init. The others run headless or
 * call static helpers that need no start. Tests that start the platform several times shut it down
 * in between.
 */
#include <array>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <SDL2/SDL_hints.h>
#include <gtest/gtest.h>

#include "HeadlessFixture.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"

namespace {

using eng::Platform;
namespace fs = std::filesystem;

// Sets an environment variable for one scope and puts the old value back.
class EnvOverride {
public:
    EnvOverride(const char* name, std::optional<std::string> value) : m_name(name)
    {
        if (const char* old = std::getenv(name)) {
            // Copied at once, since the text getenv points to may change when the variable is set.
            m_old = old;
        }
        Apply(value);
    }
    // A variable that was not set before is removed again rather than left empty.
    ~EnvOverride() { Apply(m_old); }
    // A copy would put the old value back a second time, at the end of its own scope.
    EnvOverride(const EnvOverride&) = delete;
    EnvOverride& operator=(const EnvOverride&) = delete;

private:
    void Apply(const std::optional<std::string>& value)
    {
        if (value) {
            ::setenv(m_name, value->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    // The pointer is kept, not the text, so the name must outlive the object. String literals do.
    const char* m_name;
    std::optional<std::string> m_old;
};

using PlatformTest = HeadlessFixture;

TEST_F(PlatformTest, SafeAreaIsTheScreenLessItsInsets)
{
    struct Case {
        const char* name;
        std::array<int, 4> insets;  // left, top, right, bottom
        SDL_Rect expected;          // from the bottom-left
    };
    // The rectangle starts at the left and bottom insets. With 100 at the top and 50 at the
    // bottom, y is 50 and the height 1334 - 100 - 50 = 1184. When the insets add up to more than
    // the screen, width and height stop at 0 instead of going negative.
    const std::vector<Case> cases = {
        {"no insets", {0, 0, 0, 0}, {0, 0, 750, 1334}},
        {"notch and home bar", {0, 100, 0, 50}, {0, 50, 750, 1184}},
        {"side insets", {20, 0, 30, 0}, {20, 0, 700, 1334}},
        {"insets larger than the screen leave nothing", {500, 900, 500, 900}, {500, 900, 0, 0}},
    };
    for (const Case& c : cases) {
        // A size of 0 by 0 asks for the default, which is the 750 by 1334 the table expects.
        Start(0, 0, c.insets);
        const SDL_Rect got = Platform::SafeArea();
        EXPECT_EQ(got.x, c.expected.x) << c.name;
        EXPECT_EQ(got.y, c.expected.y) << c.name;
        EXPECT_EQ(got.w, c.expected.w) << c.name;
        EXPECT_EQ(got.h, c.expected.h) << c.name;
        Platform::Shutdown();
    }
}

TEST_F(PlatformTest, HeadlessTakesTheAskedSize)
{
    Start(320, 480);
    EXPECT_TRUE(Platform::IsHeadless());
    EXPECT_EQ(Platform::ScreenSize(), glm::ivec2(320, 480));
    EXPECT_EQ(Platform::Window(), nullptr);
    EXPECT_FALSE(Platform::IsMobile());
}

TEST_F(PlatformTest, WindowedStartOpensAPortraitWindowThatScreenshots)
{
    // A real window, but on SDL's offscreen display: nothing pops up on anyone's desktop.
    const EnvOverride driver("SDL_VIDEODRIVER", "offscreen");
    // Width and height are left alone, so Init picks the window size itself.
    eng::PlatformOptions options;
    options.dataDir = Dir() / "data";
    ASSERT_TRUE(Platform::Init(options));
    ASSERT_NE(Platform::Window(), nullptr);
    EXPECT_FALSE(Platform::IsHeadless());
    const glm::ivec2 size = Platform::ScreenSize();
    EXPECT_LT(size.x, size.y);
    // A 9:16 window gives 9 here. The slack allows for sizes rounded to whole pixels.
    EXPECT_NEAR(size.x * 16.0 / size.y, 9.0, 0.1) << size.x << "x" << size.y;

    eng::Renderer::Clear({255, 0, 0, 255});
    const fs::path file = Dir() / "window.png";
    ASSERT_TRUE(eng::Renderer::SaveScreenshot(file));
    const Picture picture(file);
    // Fatal, because At reads the pixels without checking that there are any.
    ASSERT_TRUE(picture.Valid());
    EXPECT_EQ(picture.Width(), size.x);
    EXPECT_TRUE(Near(picture.At(size.x / 2, size.y / 2), {255, 0, 0, 255}));
}

TEST_F(PlatformTest, AWindowReportsItsNewSizeAndF11TogglesFullScreen)
{
    const EnvOverride driver("SDL_VIDEODRIVER", "offscreen");
    eng::PlatformOptions options;
    options.width = 300;
    options.height = 500;
    options.dataDir = Dir() / "data";
    ASSERT_TRUE(Platform::Init(options));
    ASSERT_NE(Platform::Window(), nullptr);

    // The new size is wider than tall, so swapped sides would be noticed.
    ASSERT_TRUE(Platform::SetWindowSize(500, 300));
    eng::FrameEvents events;
    // The resize comes through the event queue, and events.resized is filled in here.
    Platform::PumpEvents(events);
    EXPECT_TRUE(events.resized);
    EXPECT_EQ(Platform::ScreenSize(), glm::ivec2(500, 300));
    EXPECT_EQ(Platform::SafeArea().w, 500) << "the safe area follows the screen";

    EXPECT_FALSE(Platform::IsFullscreen());
    // The first press enters full screen and the second leaves it.
    for (const bool expected : {true, false}) {
        eng::Input::SimulateKey(SDLK_F11);
        eng::FrameEvents next;
        // The key is handled while events are pumped, so the state changes only after this call.
        Platform::PumpEvents(next);
        EXPECT_EQ(Platform::IsFullscreen(), expected);
    }
}

TEST_F(PlatformTest, HeadlessHasNoWindowToResizeOrMakeFullScreen)
{
    Start(320, 480);
    // Refused with false, and the size given at the start must stay.
    EXPECT_FALSE(Platform::SetWindowSize(480, 320));
    EXPECT_FALSE(Platform::SetFullscreen(true));
    EXPECT_FALSE(Platform::IsFullscreen());
    EXPECT_EQ(Platform::ScreenSize(), glm::ivec2(320, 480));
}

TEST_F(PlatformTest, DataFolderFollowsXdgDataHome)
{
    struct Case {
        const char* name;
        std::optional<std::string> xdg;
        std::optional<std::string> home;
        std::string expected;
    };
    // The fallback to HOME applies when XDG_DATA_HOME is unset, empty or not an absolute path. The
    // game's own folder name is added in either case.
    const std::vector<Case> cases = {
        {"XDG_DATA_HOME wins", "/srv/xdg", "/home/gecko", "/srv/xdg/gecko-getaway"},
        {"unset falls back to ~/.local/share", std::nullopt, "/home/gecko", "/home/gecko/.local/share/gecko-getaway"},
        {"empty counts as unset", "", "/home/gecko", "/home/gecko/.local/share/gecko-getaway"},
        {"a relative XDG_DATA_HOME is ignored", "relative/dir", "/home/gecko",
         "/home/gecko/.local/share/gecko-getaway"},
    };
    for (const Case& c : cases) {
        // Both variables are set anew for each case and put back at the end of the loop body. The
        // developer's own environment thus affects neither the result nor later tests.
        const EnvOverride xdg("XDG_DATA_HOME", c.xdg);
        const EnvOverride home("HOME", c.home);
        EXPECT_EQ(Platform::DefaultDataDir(), fs::path(c.expected)) << c.name;
    }
}

TEST_F(PlatformTest, InitCreatesTheDataFolder)
{
    const fs::path xdgRoot = Dir() / "xdg";
    const EnvOverride xdg("XDG_DATA_HOME", xdgRoot.string());
    eng::PlatformOptions options;
    options.headless = true;
    // No dataDir is given, so Init falls back to the default, which the override above has pointed
    // into the scratch folder.
    ASSERT_TRUE(Platform::Init(options));
    EXPECT_EQ(Platform::DataDir(), xdgRoot / "gecko-getaway");
    EXPECT_TRUE(fs::is_directory(xdgRoot / "gecko-getaway"));
    Platform::Shutdown();

    // Two levels are missing here, so the parent folder has to be created too.
    options.dataDir = Dir() / "chosen" / "deep";
    ASSERT_TRUE(Platform::Init(options));
    EXPECT_EQ(Platform::DataDir(), options.dataDir);
    EXPECT_TRUE(fs::is_directory(options.dataDir));
}

TEST_F(PlatformTest, LocaleTagsNameScriptAndRegion)
{
    struct Case {
        const char* language;
        const char* country;
        const char* expected;
    };
    // Chinese is tagged by script: TW and HK give Hant, CN gives Hans, and no country gives plain
    // "zh". A script already named wins, so "Hant_TW" becomes zh-Hant. Case is put right ("EN",
    // "us" gives en-US), an encoding such as ".UTF-8" is cut off, and "C" or an empty language
    // gives no tag.
    const std::vector<Case> cases = {
        {"ja", "", "ja"},           {"zh", "TW", "zh-Hant"},      {"zh", "HK", "zh-Hant"},
        {"zh", "CN", "zh-Hans"},    {"zh", "", "zh"},             {"zh", "Hant_TW", "zh-Hant"},
        {"pt", "BR", "pt-BR"},      {"EN", "us", "en-US"},        {"de", "DE.UTF-8", "de-DE"},
        {"sr", "latn", "sr-Latn"},  {"C", "", ""},                {"", "US", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Platform::LocaleTag(c.language, c.country), c.expected) << c.language << "_" << c.country;
    }
}

TEST_F(PlatformTest, PreferredLocalesPutTheOverrideFirst)
{
    struct Case {
        const char* name;
        std::string override;
        std::vector<std::string> expected;
    };
    // The override goes through the same tagging, so "zh_CN" leads as zh-Hans and does not count
    // as a repeat of zh-Hant. An override that is already in the list moves to the front, so "ja"
    // appears once.
    const std::vector<Case> cases = {
        {"system order", "", {"zh-Hant", "pt-BR", "ja"}},
        {"override leads", "ko", {"ko", "zh-Hant", "pt-BR", "ja"}},
        {"override already preferred is not repeated", "ja", {"ja", "zh-Hant", "pt-BR"}},
        {"override written with a region", "zh_CN", {"zh-Hans", "zh-Hant", "pt-BR", "ja"}},
    };
    for (const Case& c : cases) {
        eng::PlatformOptions options;
        options.headless = true;
        options.dataDir = Dir() / "data";
        options.langOverride = c.override;
        ASSERT_TRUE(Platform::Init(options));
        // Makes SDL report this list instead of the machine's own languages, so the expected order
        // holds everywhere. It has to be set before PreferredLocales asks.
        SDL_SetHint(SDL_HINT_PREFERRED_LOCALES, "zh_TW,pt_BR,ja");
        EXPECT_EQ(Platform::PreferredLocales(), c.expected) << c.name;
        Platform::Shutdown();
    }
}

}  // namespace
