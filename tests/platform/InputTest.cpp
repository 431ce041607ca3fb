/*
 * Feeds mouse, wheel, touch, focus and quit events into a headless platform and checks what Input
 * and FrameEvents report frame by frame. Events are queued first, either as raw SDL events or
 * through the Simulate calls, and take effect in the next call to Frame. Raw SDL events count y
 * from the top, while Input reports it from the bottom. Input keeps its state between frames, so
 * the table tests for buttons and touches call Reset before each case.
 */
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <SDL2/SDL_events.h>
#include <gtest/gtest.h>

#include "HeadlessFixture.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"

namespace {

using eng::FrameEvents;
using eng::Input;
using eng::Platform;
using eng::TouchPhase;

// With 200 by 100 pixels the normalised finger positions turn into round numbers: 0.25 across is
// 50, and 0.25 from the top is 75 from the bottom.
constexpr int WIDTH = 200;
constexpr int HEIGHT = 100;

class InputTest : public HeadlessFixture {
protected:
    void SetUp() override
    {
        // The base class must come first, because Start puts its data folder inside the scratch
        // folder made there.
        HeadlessFixture::SetUp();
        Start(WIDTH, HEIGHT);
    }

    // One frame as the frame loop runs it.
    static FrameEvents Frame()
    {
        // The new frame begins before the queue is read, so events pushed beforehand count for
        // this frame.
        Input::BeginFrame();
        FrameEvents events;
        Platform::PumpEvents(events);
        return events;
    }

    // nx and ny run from 0 to 1, with ny counted from the top. The event is merely queued; a test
    // sees its effect after the next Frame.
    static void PushFinger(Uint32 type, SDL_FingerID finger, float nx, float ny)
    {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = finger;
        e.tfinger.x = nx;
        e.tfinger.y = ny;
        // SDL returns 1 for a queued event, 0 for one that was filtered out and a negative number
        // on error.
        ASSERT_EQ(SDL_PushEvent(&e), 1);
    }
};

TEST_F(InputTest, MouseButtonEdgesLastOneFrame)
{
    enum class Push { Down, Up };
    // One frame: the pushes queued before it, then the three button states expected after it.
    struct Step {
        std::vector<Push> pushes;
        bool down;
        bool held;
        bool up;
    };
    struct Case {
        const char* name;
        int button;
        std::vector<Step> steps;
    };
    // When press and release arrive together, the first frame reports the press as down and held,
    // and the release waits for the second frame. Code that polls once a frame therefore sees both
    // edges.
    const std::vector<Case> cases = {
        {"press, hold, release",
         0,
         {{{Push::Down}, true, true, false},
          {{}, false, true, false},
          {{Push::Up}, false, false, true},
          {{}, false, false, false}}},
        {"press and release in one frame are both seen",
         0,
         {{{Push::Down, Push::Up}, true, true, false}, {{}, false, false, true}, {{}, false, false, false}}},
        {"a release without a press is ignored", 0, {{{Push::Up}, false, false, false}}},
        {"right button", 1, {{{Push::Down}, true, true, false}, {{Push::Up}, false, false, true}}},
        {"middle button", 2, {{{Push::Down}, true, true, false}, {{Push::Up}, false, false, true}}},
    };
    for (const Case& c : cases) {
        // Drops buttons and edges left by the previous case.
        Input::Reset();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            // The whole list goes into the queue before the single Frame call below, which is what
            // puts a press and a release in the same frame.
            for (const Push p : step.pushes) {
                Input::SimulateMouseButton({10, 10}, p == Push::Down, c.button);
            }
            Frame();
            const std::string where = std::string(c.name) + ", frame " + std::to_string(i);
            EXPECT_EQ(Input::GetMouseButtonDown(c.button), step.down) << where;
            EXPECT_EQ(Input::GetMouseButton(c.button), step.held) << where;
            EXPECT_EQ(Input::GetMouseButtonUp(c.button), step.up) << where;
            // An event for one button must not leak into the held or down state of another.
            for (int other = 0; other < Input::MOUSE_BUTTONS; ++other) {
                if (other != c.button) {
                    EXPECT_FALSE(Input::GetMouseButton(other) || Input::GetMouseButtonDown(other)) << where;
                }
            }
        }
    }
}

TEST_F(InputTest, MousePositionCountsFromTheBottomLeft)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 30;
    e.motion.y = 80;  // SDL counts from the top
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    Frame();
    // 100 - 80 = 20 from the bottom.
    EXPECT_EQ(Input::MousePosition(), glm::vec2(30, 20));

    // The Simulate calls take positions from the bottom-left already, so the numbers come back
    // unflipped.
    Input::SimulateMouseButton({150, 90}, true);
    Frame();
    EXPECT_EQ(Input::MousePosition(), glm::vec2(150, 90));
    Input::SimulateMouseMove({5, 95});
    Frame();
    EXPECT_EQ(Input::MousePosition(), glm::vec2(5, 95));
}

TEST_F(InputTest, WheelAddsUpWithinAFrame)
{
    Input::SimulateWheel(1.5f);
    Input::SimulateWheel(-0.5f);
    Frame();
    // 1.5 - 0.5 = 1.0: both notches are summed rather than the last one winning.
    EXPECT_EQ(Input::MouseScrollDelta(), glm::vec2(0, 1.0f));
    Frame();
    // The sum starts again from zero, so a frame without wheel events reports none.
    EXPECT_EQ(Input::MouseScrollDelta(), glm::vec2(0));

    // A "natural scrolling" device reports flipped: scrolling away still counts positive.
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -2;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    Frame();
    EXPECT_EQ(Input::MouseScrollDelta(), glm::vec2(0, 2.0f));
}

TEST_F(InputTest, TouchesGoThroughTheirPhases)
{
    // fingerId is the engine's own small number, not SDL's: SDL finger 7 is reported as 0.
    // Position and delta are pixels from the bottom-left.
    struct Expected {
        int fingerId;
        TouchPhase phase;
        glm::vec2 position;
        glm::vec2 delta;
    };
    struct Step {
        std::vector<std::pair<Uint32, std::pair<SDL_FingerID, glm::vec2>>> events;  // normalised, from the top
        std::vector<Expected> touches;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Worked through for finger 7: (0.25, 0.5) is x = 0.25 * 200 = 50 and y = 100 - 50 = 50. The
    // move to (0.5, 0.25) gives (100, 75), a delta of (50, 25). In the two-finger case, finger 13
    // takes over id 0 freed by finger 11, yet it is listed after id 1: touches keep the order in
    // which they began, so an index is not an id.
    const std::vector<Case> cases = {
        {"down, move, rest, up",
         {
             {{{SDL_FINGERDOWN, {7, {0.25f, 0.5f}}}}, {{0, TouchPhase::Began, {50, 50}, {0, 0}}}},
             {{{SDL_FINGERMOTION, {7, {0.5f, 0.25f}}}}, {{0, TouchPhase::Moved, {100, 75}, {50, 25}}}},
             {{}, {{0, TouchPhase::Stationary, {100, 75}, {0, 0}}}},
             {{{SDL_FINGERUP, {7, {0.5f, 0.25f}}}}, {{0, TouchPhase::Ended, {100, 75}, {0, 0}}}},
             {{}, {}},
         }},
        {"a tap within one frame still ends on the next",
         {
             {{{SDL_FINGERDOWN, {3, {0.5f, 0.5f}}}, {SDL_FINGERUP, {3, {0.5f, 0.5f}}}},
              {{0, TouchPhase::Began, {100, 50}, {0, 0}}}},
             {{}, {{0, TouchPhase::Ended, {100, 50}, {0, 0}}}},
             {{}, {}},
         }},
        {"two fingers take the lowest free ids",
         {
             {{{SDL_FINGERDOWN, {11, {0.1f, 0.1f}}}, {SDL_FINGERDOWN, {12, {0.9f, 0.9f}}}},
              {{0, TouchPhase::Began, {20, 90}, {0, 0}}, {1, TouchPhase::Began, {180, 10}, {0, 0}}}},
             {{{SDL_FINGERUP, {11, {0.1f, 0.1f}}}},
              {{0, TouchPhase::Ended, {20, 90}, {0, 0}}, {1, TouchPhase::Stationary, {180, 10}, {0, 0}}}},
             {{{SDL_FINGERDOWN, {13, {0.5f, 0.5f}}}},
              {{1, TouchPhase::Stationary, {180, 10}, {0, 0}}, {0, TouchPhase::Began, {100, 50}, {0, 0}}}},
         }},
        {"moves of unknown fingers are ignored", {{{{SDL_FINGERMOTION, {9, {0.5f, 0.5f}}}}, {}}}},
    };
    for (const Case& c : cases) {
        // The two-finger case ends with fingers still down, which would otherwise show up in the
        // next case.
        Input::Reset();
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            for (const auto& [type, finger] : step.events) {
                PushFinger(type, finger.first, finger.second.x, finger.second.y);
            }
            Frame();
            const std::string where = std::string(c.name) + ", frame " + std::to_string(i);
            // Fatal, because the loop below reads touches by index.
            ASSERT_EQ(Input::TouchCount(), static_cast<int>(step.touches.size())) << where;
            for (std::size_t t = 0; t < step.touches.size(); ++t) {
                const eng::Touch got = Input::GetTouch(static_cast<int>(t));
                const Expected& want = step.touches[t];
                EXPECT_EQ(got.fingerId, want.fingerId) << where << ", touch " << t;
                EXPECT_EQ(got.phase, want.phase) << where << ", touch " << t;
                // Compared with slack, since fractions such as 0.1f and 0.9f are not exact once
                // scaled to pixels.
                EXPECT_TRUE(Near(got.position, want.position)) << where << ", touch " << t;
                EXPECT_TRUE(Near(got.deltaPosition, want.delta)) << where << ", touch " << t;
            }
        }
    }
}

TEST_F(InputTest, SimulatedTouchUsesScreenPixels)
{
    // Unlike PushFinger, positions are given in pixels from the bottom-left, and so is the delta:
    // 60 - 40 = 20.
    Input::SimulateTouch(1, {40, 30}, TouchPhase::Began);
    Frame();
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_TRUE(Near(Input::GetTouch(0).position, glm::vec2(40, 30)));
    Input::SimulateTouch(1, {60, 30}, TouchPhase::Moved);
    Frame();
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    EXPECT_TRUE(Near(Input::GetTouch(0).deltaPosition, glm::vec2(20, 0)));
    // An index past the last touch gives a touch with id -1.
    EXPECT_EQ(Input::GetTouch(5).fingerId, -1);
}

TEST_F(InputTest, LosingFocusCancelsLiveTouches)
{
    PushFinger(SDL_FINGERDOWN, 4, 0.5f, 0.5f);
    Frame();
    // The finger never lifts, so no SDL_FINGERUP will come. The focus loss itself has to end the
    // touch, as Canceled for one frame and gone in the next.
    Input::SimulateFocus(false);
    const FrameEvents events = Frame();
    EXPECT_EQ(events.focusChanged, std::optional<bool>(false));
    ASSERT_EQ(Input::TouchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    Frame();
    EXPECT_EQ(Input::TouchCount(), 0);
}

TEST_F(InputTest, EveryFocusChangeGetsAFrameOfItsOwn)
{
    struct Case {
        const char* name;
        std::vector<bool> pushed;                        // all in one frame
        std::vector<std::optional<bool>> perFrame;       // what the following frames report
    };
    // Changes pushed together are spread over the following frames, one each: lost and regained
    // gives false, then true, then nothing. A push that repeats the state before it takes up no
    // frame.
    const std::vector<Case> cases = {
        {"lost then regained", {false, true}, {false, true, std::nullopt}},
        {"lost twice counts once", {false, false}, {false, std::nullopt}},
        {"gained while focused is no change", {true}, {std::nullopt}},
        {"lost, regained, lost", {false, true, false}, {false, true, false, std::nullopt}},
    };
    for (const Case& c : cases) {
        for (const bool f : c.pushed) {
            Input::SimulateFocus(f);
        }
        for (std::size_t i = 0; i < c.perFrame.size(); ++i) {
            // Presence is compared as well as value, so "no change" (nullopt) differs from "focus
            // lost" (false). Frame must be called exactly once per expected entry.
            EXPECT_EQ(Frame().focusChanged, c.perFrame[i]) << c.name << ", frame " << i;
        }
        // Back to focused for the next case.
        Input::SimulateFocus(true);
        // Uses up the regained focus here; otherwise the next case would find it in its first
        // frame.
        Frame();
    }
}

TEST_F(InputTest, QuitRequestReachesTheFrame)
{
    // A frame without a request comes first, so the flag below can be put down to SimulateQuit.
    EXPECT_FALSE(Frame().quitRequested);
    Input::SimulateQuit();
    EXPECT_TRUE(Frame().quitRequested);
}

}  // namespace
