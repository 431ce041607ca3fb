/*
 * Exercises the level cheat overlay from its static helpers up to its buttons, window and number
 * pad. The fixture starts the level manager and puts an overlay on a fresh scene object, but
 * leaves Start to the tests that need it, since developer mode must be chosen beforehand.
 * Simulated presses move the unscaled clock and feed SDL events before running the overlay's
 * Update. Button tests call the click handlers directly and read the outcome from the level
 * manager, the captured log and the message bus.
 */
#include <optional>
#include <string>
#include <vector>

#include <SDL2/SDL_events.h>
#include <gtest/gtest.h>

#include "../meta/PlayerMetaFixture.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Input.h"
#include "Levels/LevelMgr.h"
#include "Levels/RuntimeLevelCheatOverlay.h"
#include "Services/Analytics/SDKBundle.h"
#include "Services/SDKBundleSettings.h"

using Lines = std::vector<std::string>;

namespace {

// Copies the current settings, changes one flag and stores the copy back, so the other settings
// keep their values.
void SetDevMode(bool on)
{
    Quorzy::SDKBundleSettings settings = Quorzy::SDKBundle::SDKSettings();
    settings.enableDevMode = on;
    Quorzy::SDKBundle::SetSDKSettings(settings);
}

// A first run with the level manager started and the overlay on a scene object of its own.
class CheatOverlayTest : public MetaTest {
protected:
    // The base fixture comes first, then input and settings, and the overlay last, so it is
    // created when everything it uses is ready.
    void SetUp() override
    {
        MetaTest::SetUp();
        eng::Input::Reset();
        SetDevMode(true);
        LevelMgr::Instance().Init();
        eng::GameObject* go = eng::GameObject::Create("RuntimeLevelCheatOverlay");
        overlay = go->AddComponent<RuntimeLevelCheatOverlay>();
    }
    void TearDown() override
    {
        // The level manager, settings and input state are reached through statics and outlive the
        // test object, so they are put back before the base fixture is taken down.
        LevelMgr::Instance().Clear();
        SetDevMode(false);
        eng::Input::Reset();
        MetaTest::TearDown();
    }

    // One frame at this unscaled time in which the mouse is pressed (and released) on an empty spot.
    void PressAt(double time)
    {
        // The step is the distance from the current clock to the wanted time, such as 2.0 - 1.5 =
        // 0.5, so one Advance lands on it. Times within a test must therefore increase.
        eng::Time::SetFixedStep(time - eng::Time::unscaledTime());
        eng::Time::Advance(0.0);
        eng::Input::BeginFrame();
        SDL_Event e{};
        e.type = SDL_MOUSEBUTTONDOWN;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = 700;
        e.button.y = 1200;
        eng::Input::HandleEvent(e);
        // Update runs between press and release, so it sees the button going down. The release
        // that follows lets the next call count as a new press.
        overlay->Update();
        e.type = SDL_MOUSEBUTTONUP;
        eng::Input::HandleEvent(e);
    }

    RuntimeLevelCheatOverlay* overlay = nullptr;
};

}  // namespace

TEST(CheatOverlayFields, TypedLevelsAreWholeNumbersFromOne)
{
    struct Case {
        const char* text;
        std::optional<int> level;
    };
    const std::vector<Case> cases = {
        {"12", 12}, {"-3", 1}, {"0", 1}, {" 7 ", 7}, {"+4", 4},
        {"abc", std::nullopt}, {"", std::nullopt}, {"1-2", std::nullopt}, {"3.5", std::nullopt},
        {"99999999999", std::nullopt},
    };
    // Values below 1 are raised to 1 and surrounding spaces are ignored. Text that is not entirely
    // one whole number, or does not fit an int, gives no level at all instead of a partial or
    // clamped one.
    for (const Case& c : cases) {
        EXPECT_EQ(RuntimeLevelCheatOverlay::ParseLevel(c.text), c.level) << '"' << c.text << '"';
    }
}

TEST(CheatOverlayFields, ScaleFollowsTheScreenDensity)
{
    struct Case {
        float density;
        float scale;
    };
    // The expected scale is density / 160 held between 1 and 2: 240 / 160 = 1.5, 96 / 160 = 0.6
    // becomes 1, and 640 / 160 = 4 becomes 2. A density of 0 also gives 1.
    for (const Case& c : {Case{0, 1}, Case{96, 1}, Case{160, 1}, Case{240, 1.5f}, Case{320, 2}, Case{640, 2}}) {
        EXPECT_FLOAT_EQ(RuntimeLevelCheatOverlay::Scale(c.density), c.scale) << c.density;
    }
}

TEST(CheatOverlayTaps, ThreeQuickTapsMakeARunAndALongGapStartsAnother)
{
    struct Case {
        const char* name;
        std::vector<float> times;
        std::vector<bool> completes;
    };
    const std::vector<Case> cases = {
        {"gaps of 0.5 s", {0.0f, 0.5f, 1.0f}, {false, false, true}},
        {"a fourth tap 2 s later starts anew", {0.0f, 0.5f, 1.0f, 3.0f, 3.5f, 4.0f},
         {false, false, true, false, false, true}},
        {"a gap of exactly 0.8 s still counts", {0.0f, 0.8f, 1.6f}, {false, false, true}},
        {"a slow second tap is a new first", {0.0f, 0.9f, 1.2f, 1.5f}, {false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TripleTapCounter counter(0.8f);
        std::vector<bool> got;
        for (const float t : c.times) {
            // The gap is measured from the previous tap, not from the first of the run. With taps
            // at 0, 0.9, 1.2 and 1.5, the gap of 0.9 exceeds 0.8, so the tap at 0.9 becomes the
            // first and the one at 1.5 the third.
            got.push_back(counter.Tap(t));
        }
        EXPECT_EQ(got, c.completes);
    }
}

TEST_F(CheatOverlayTest, ATripleTapShowsTheWindowOnlyInDeveloperMode)
{
    overlay->Start();
    // Gaps of 0.5 s keep the three taps in one run, and the third one toggles the window.
    for (const double t : {1.0, 1.5, 2.0}) {
        PressAt(t);
    }
    EXPECT_TRUE(overlay->showWindow);
    EXPECT_NE(overlay->transform().Find("CheatCanvas/Window"), nullptr);
    PressAt(4.0);
    EXPECT_TRUE(overlay->showWindow) << "a tap 2 s later starts a new count";
    PressAt(4.5);
    PressAt(5.0);
    EXPECT_FALSE(overlay->showWindow);

    // The mode is switched off after the canvas exists. The next three taps would otherwise open
    // the window again, and the existing canvas must be hidden, not merely left closed.
    SetDevMode(false);
    for (const double t : {6.0, 6.5, 7.0}) {
        PressAt(t);
    }
    EXPECT_FALSE(overlay->showWindow);
    const eng::Transform* canvas = overlay->transform().Find("CheatCanvas");
    ASSERT_NE(canvas, nullptr);
    EXPECT_FALSE(canvas->gameObject().activeSelf()) << "nothing is drawn without developer mode";
}

TEST_F(CheatOverlayTest, WithoutDeveloperModeNothingIsMade)
{
    SetDevMode(false);
    // Unlike the case above, the mode is already off at Start, so the canvas is never built and
    // there is nothing to hide.
    overlay->Start();
    for (const double t : {1.0, 1.5, 2.0}) {
        PressAt(t);
    }
    EXPECT_FALSE(overlay->showWindow);
    EXPECT_EQ(overlay->transform().Find("CheatCanvas"), nullptr);
}

TEST_F(CheatOverlayTest, JumpTakesTheTypedLevelOrWarns)
{
    LevelMgr& levels = LevelMgr::Instance();
    levels.SetCurrentLevel(5);
    // Records just these two message types, so the line counts below are not disturbed by other
    // traffic on the bus.
    BusLog log({SendType::GameOver, SendType::GameStart});
    {
        overlay->levelStr = "abc";
        LogCapture capture;
        overlay->OnJumpClick();
        EXPECT_EQ(CountLines(capture, "warning [关卡作弊] 关卡号无效"), 1);
        EXPECT_EQ(levels.CurrentLevel(), 5);
        // Invalid text must leave the game alone: the level stays at 5 and no restart is
        // announced.
        EXPECT_TRUE(log.Lines().empty());
    }
    overlay->levelStr = "-3";
    LogCapture capture;
    overlay->OnJumpClick();
    // The typed -3 is raised to level 1, the same lower bound that ParseLevel applies.
    EXPECT_EQ(levels.CurrentLevel(), 1);
    EXPECT_EQ(CountLines(capture, "info [关卡作弊] 跳转到第 1 关"), 1);
    // GameOver has to come before GameStart, so the running level is ended before the next one
    // begins.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0], "GameOver()");
    EXPECT_EQ(log.Lines()[1], "GameStart(LevelInfo*)") << "play restarts with the level's record";

    // Back from level 1 restarts level 1.
    log.Clear();
    overlay->OnPrevClick();
    EXPECT_EQ(levels.CurrentLevel(), 1);
    EXPECT_EQ(log.Lines().size(), 2u);
    // The capture still holds the line from the first jump, so the restart brings the count to
    // two, whereas the bus log was cleared and shows this click alone.
    EXPECT_EQ(CountLines(capture, "info [关卡作弊] 跳转到第 1 关"), 2);
}

TEST_F(CheatOverlayTest, TheOtherButtonsDoWhatTheySayAndLogIt)
{
    LevelMgr& levels = LevelMgr::Instance();
    LogCapture capture;
    // The steps build on each other: the current level goes from 1 to 2 here, then to 3 on
    // completion, and back to 1 on reset.
    overlay->OnNextClick();
    EXPECT_EQ(levels.CurrentLevel(), 2);
    EXPECT_EQ(CountLines(capture, "info [关卡作弊] 跳转到下一关: 2"), 1);

    overlay->maxLevelStr = "30";
    overlay->OnUnlockToClick();
    EXPECT_EQ(levels.MaxUnlockedLevel(), 30);
    EXPECT_EQ(CountLines(capture, "info [关卡作弊] 最大解锁关卡设为 30"), 1);

    overlay->levelStr = "44";
    overlay->OnUnlockOneClick();
    // This button reads levelStr, while the one before it reads maxLevelStr; the unlocked maximum
    // rises from 30 to 44.
    EXPECT_EQ(levels.MaxUnlockedLevel(), 44);
    EXPECT_EQ(CountLines(capture, "info [关卡作弊] 解锁第 44 关"), 1);

    overlay->OnUnlockAllClick();
    EXPECT_EQ(levels.MaxUnlockedLevel(), 999);
    EXPECT_EQ(CountLines(capture, "info [关卡作弊] 已解锁所有关卡到 999"), 1);

    overlay->OnCompleteClick();
    EXPECT_EQ(levels.CurrentLevel(), 3);
    // The log names the level that was finished, 2, although the current level has already moved
    // to 3.
    EXPECT_EQ(CountLines(capture, "info [关卡作弊] 完成第 2 关"), 1);

    overlay->OnResetClick();
    EXPECT_EQ(levels.CurrentLevel(), 1);
    EXPECT_EQ(CountLines(capture, "info [关卡作弊] 已重置所有关卡进度"), 1);
    // The reset must also reach the local save, or a later start would bring back the old level.
    EXPECT_EQ(LocalSave::GetInt("CurrentLevel"), 1);
}

TEST_F(CheatOverlayTest, FieldsAreTypedOnOurNumberPad)
{
    overlay->Start();
    overlay->showWindow = true;
    // Field 0 edits levelStr and field 1 edits maxLevelStr; the pad opens with the field's present
    // text.
    overlay->OpenField(0);
    NumberPad* pad = overlay->Pad();
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(pad->IsOpen());
    EXPECT_EQ(pad->text(), "10");
    // The text "10" has two characters, so the third "back" meets an empty field and must do no
    // harm. The remaining keys leave "-3".
    for (const char* key : {"back", "back", "back", "-", "3"}) {
        pad->Press(key);
    }
    EXPECT_EQ(overlay->levelStr, "10") << "nothing changes before OK";
    pad->Press("ok");
    EXPECT_FALSE(pad->IsOpen());
    // The pad hands over the raw text; raising it to a valid level happens when a button reads the
    // field.
    EXPECT_EQ(overlay->levelStr, "-3");
    EXPECT_EQ(overlay->kbField, -1);

    overlay->OpenField(1);
    pad->Press("7");
    pad->Press("cancel");
    // Cancel drops the edit, so the 7 typed on the pad never reaches the field.
    EXPECT_EQ(overlay->maxLevelStr, "50");
}
