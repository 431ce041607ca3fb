/*
 * Checks single tweens: values, timing, loops, callbacks, pausing, killing and the ties to their
 * targets. At 60 frames a second a tween of d seconds ends in frame d * 60, so tests step to just
 * before a moment and then across it. Setters and callbacks write into locals captured by
 * reference. Several tests change the tweens from inside a callback, in the middle of the tick,
 * and depend on tweens being ticked in the order they were made.
 */
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "AnimFixture.h"
#include "engine/anim/AlphaTarget.h"

namespace animtest {
namespace {

using eng::Ease;
using eng::GameObject;
using eng::LoopType;
using eng::Time;
using eng::TweenHandle;
using eng::Tweens;

using Journal = std::vector<std::string>;

class Fader : public eng::Component, public eng::IAlphaTarget {
public:
    float alpha = 1.0f;
    float GetAlpha() const override { return alpha; }
    void SetAlpha(float a) override { alpha = a; }
    // Ties a fade to this component: killing by the object reaches the fade, and destroying just
    // the component ends it.
    eng::Component* AlphaComponent() override { return this; }
};

TEST_F(AnimTest, TweenLandsExactlyOnItsEndValueOnItsLastFrame)
{
    struct Case {
        const char* name;
        Ease ease;
        float duration;
        int frames;
    };
    // Frames are duration * 60, for example 0.3 * 60 = 18. Curves that overshoot or bounce are
    // included because they too must finish on the end value.
    const Case cases[] = {
        {"linear, one second", Ease::Linear, 1.0f, 60},   {"default ease", Ease::OutQuad, 0.25f, 15},
        {"elastic overshoots", Ease::OutElastic, 0.3f, 18}, {"bounce", Ease::OutBounce, 0.1f, 6},
        {"back", Ease::OutBack, 0.5f, 30},                {"in-out circ", Ease::InOutCirc, 0.7f, 42},
    };
    for (const Case& c : cases) {
        ResetAll();
        float value = 0.0f;
        int completed = 0;
        const TweenHandle h =
            Tweens::Float(0.1f, 0.7f, c.duration, [&](float v) { value = v; }).SetEase(c.ease).OnComplete([&] {
                ++completed;
            });
        // One frame short of the end, the tween must still be active and must not have reported
        // completion.
        Frame(c.frames - 1);
        EXPECT_TRUE(h.IsActive()) << c.name;
        EXPECT_EQ(completed, 0) << c.name;
        Frame();
        // Compared exactly on purpose. Rounding in 0.1 + (0.7 - 0.1) could miss 0.7, so the last
        // frame has to give the end value itself.
        EXPECT_EQ(value, 0.7f) << c.name;
        EXPECT_EQ(completed, 1) << c.name;
        EXPECT_FALSE(h.IsActive()) << c.name;
        EXPECT_EQ(Tweens::ActiveCount(), 0u) << c.name;
    }

    GameObject* go = GameObject::Create("Mover");
    go->transform().SetLocalPosition({0.1f, 0.2f, 0.3f});
    Tweens::LocalMove(go->transform(), {0.7f, -1.3f, 2.9f}, 0.35f);
    Tweens::Scale(go->transform(), 0.3f, 0.35f).SetEase(Ease::OutElastic);
    // 0.35 s * 60 = 21 frames, again with exact comparisons, now for vectors.
    Frame(21);
    EXPECT_EQ(go->transform().localPosition(), glm::vec3(0.7f, -1.3f, 2.9f));
    EXPECT_EQ(go->transform().localScale(), glm::vec3(0.3f));
}

TEST_F(AnimTest, DefaultEaseIsOutQuad)
{
    float value = 0.0f;
    Tweens::Float(0.0f, 1.0f, 1.0f, [&](float v) { value = v; });
    Frame(30);
    // OutQuad at the halfway point is 1 - 0.5 * 0.5 = 0.75. A linear default would give 0.5.
    EXPECT_NEAR(value, 0.75f, 1e-5f);
}

TEST_F(AnimTest, DelayHoldsTheTweenAndItTakesItsStartValueWhenTheDelayEnds)
{
    GameObject* go = GameObject::Create("Mover");
    int starts = 0;
    const TweenHandle h = Tweens::Move(go->transform(), {10.0f, 0.0f, 0.0f}, 0.5f)
                              .SetEase(Ease::Linear)
                              .SetDelay(0.5f)
                              .OnStart([&] { ++starts; });
    Frame(15);
    go->transform().SetPosition({4.0f, 0.0f, 0.0f});  // moved by someone else while waiting
    Frame(14);
    EXPECT_EQ(starts, 0);
    // After 29 of the 30 delay frames, elapsed time is still 0, so the delay is not counted in it.
    EXPECT_FLOAT_EQ(h.Elapsed(), 0.0f);
    Frame();
    EXPECT_EQ(starts, 1);
    // The delay ends in this frame and the move is at its very beginning, so the object is still
    // at 4, the place it was moved to while the tween waited.
    EXPECT_FLOAT_EQ(go->transform().position().x, 4.0f);
    Frame(15);
    // Halfway from 4 to 10. A start value read when the tween was made would have given 5.
    EXPECT_NEAR(go->transform().position().x, 7.0f, 1e-4f);
    Frame(15);
    EXPECT_EQ(go->transform().position().x, 10.0f);
    EXPECT_EQ(starts, 1);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(AnimTest, LoopsRestartOrRunBack)
{
    struct Case {
        LoopType type;
        int loops;
        int frame;
        float value;
        bool active;
    };
    // A linear 0 -> 1 over 0.5 s: 30 frames a loop.
    const Case cases[] = {
        {LoopType::Restart, 3, 15, 0.5f, true},         {LoopType::Restart, 3, 40, 1.0f / 3.0f, true},
        {LoopType::Yoyo, 3, 40, 2.0f / 3.0f, true},     {LoopType::Yoyo, 3, 60, 0.0f, true},
        {LoopType::Restart, 3, 90, 1.0f, false},        {LoopType::Yoyo, 3, 90, 1.0f, false},
        {LoopType::Yoyo, 2, 60, 0.0f, false},           {LoopType::Restart, -1, 615, 0.5f, true},
    };
    for (const Case& c : cases) {
        ResetAll();
        // Outside the tween's range, so a tween that didn't write would not pass for one that
        // stands at 0.
        float value = -1.0f;
        int completed = 0;
        const TweenHandle h = Tweens::Float(0.0f, 1.0f, 0.5f, [&](float v) { value = v; })
                                  .SetEase(Ease::Linear)
                                  .SetLoops(c.loops, c.type)
                                  .OnComplete([&] { ++completed; });
        Frame(c.frame);
        const std::string label = std::string(c.type == LoopType::Yoyo ? "yoyo" : "restart") + " x" +
                                  std::to_string(c.loops) + " at frame " + std::to_string(c.frame);
        EXPECT_NEAR(value, c.value, 1e-5f) << label;
        EXPECT_EQ(h.IsActive(), c.active) << label;
        EXPECT_EQ(completed, c.active ? 0 : 1) << label;
        if (c.loops < 0) {
            EXPECT_EQ(h.Duration(), std::numeric_limits<float>::infinity());
        }
    }
}

TEST_F(AnimTest, KillEndsTheTweenWithOrWithoutCompletingIt)
{
    struct Case {
        bool complete;
        int loops;
        float value;
        int completions;
    };
    // Each kill comes at frame 15 of 60, where the linear value is 0.25. Completing an endless
    // tween acts as a plain kill: the value stays, OnComplete is not called, and OnKill still is.
    const Case cases[] = {
        {false, 1, 0.25f, 0},
        {true, 1, 1.0f, 1},
        {true, 2, 1.0f, 1},       // jumps past the remaining loops
        {true, -1, 0.25f, 0},     // endless loops have no end to jump to
    };
    for (const Case& c : cases) {
        ResetAll();
        float value = 0.0f;
        int completions = 0;
        int kills = 0;
        const TweenHandle h = Tweens::Float(0.0f, 1.0f, 1.0f, [&](float v) { value = v; })
                                  .SetEase(Ease::Linear)
                                  .SetLoops(c.loops)
                                  .OnComplete([&] { ++completions; })
                                  .OnKill([&] { ++kills; });
        Frame(15);
        h.Kill(c.complete);
        // Long enough for the tween to have ended by itself, so a kill that failed to stop it
        // would show in the value.
        Frame(60);
        h.Kill(c.complete);  // a second kill does nothing
        const std::string label = std::string(c.complete ? "complete" : "plain") + " loops " + std::to_string(c.loops);
        EXPECT_NEAR(value, c.value, 1e-5f) << label;
        EXPECT_EQ(completions, c.completions) << label;
        EXPECT_EQ(kills, 1) << label;
        EXPECT_FALSE(h.IsActive()) << label;
    }
}

TEST_F(AnimTest, KillByTargetReachesEveryTweenOfThatObject)
{
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    auto* fader = a->AddComponent<Fader>();
    // Only the address matters: it serves as a key for a tween that has no object of its own.
    int token = 0;
    float value = 0.0f;
    Tweens::Move(a->transform(), {1, 0, 0}, 1.0f);
    Tweens::Scale(a->transform(), 2.0f, 1.0f);
    Tweens::Fade(*fader, 0.0f, 1.0f);
    Tweens::Sequence().Append(Tweens::LocalMove(a->transform(), {0, 1, 0}, 1.0f));
    const TweenHandle onB = Tweens::Move(b->transform(), {1, 0, 0}, 1.0f);
    const TweenHandle onToken = Tweens::Float(0, 1, 1.0f, [&](float v) { value = v; }).SetTarget(&token);
    Frame();
    // The sequence counts as one, found through the target of the tween inside it.
    EXPECT_EQ(Tweens::Kill(*a), 4) << "the moves, the fade and the sequence built from the object's tween";
    // The second argument completes the tweens while killing them, so b is at its end position
    // without another frame.
    EXPECT_EQ(Tweens::Kill(b->transform(), true), 1);
    EXPECT_EQ(b->transform().position(), glm::vec3(1, 0, 0));
    EXPECT_FALSE(onB.IsActive());
    EXPECT_TRUE(onToken.IsActive());
    EXPECT_EQ(Tweens::Kill(&token), 1);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(AnimTest, TweenOfADestroyedTargetEndsSilently)
{
    struct Case {
        const char* name;
        bool destroyComponentOnly;
    };
    for (const Case& c : {Case{"object destroyed", false}, Case{"faded component destroyed", true}}) {
        ResetAll();
        GameObject* go = GameObject::Create("Doomed");
        auto* fader = go->AddComponent<Fader>();
        int callbacks = 0;
        auto count = [&] { ++callbacks; };
        // Neither callback may run when the target is destroyed. This is unlike Kill, which does
        // call OnKill.
        Tweens::Fade(*fader, 0.0f, 1.0f).OnComplete(count).OnKill(count);
        // Lasts 2 s, more than the 80 frames run here. When only the fader is destroyed, the
        // object's transform remains, so this sequence goes on and is the one tween still counted.
        Tweens::Sequence().Append(Tweens::Move(go->transform(), {3, 0, 0}, 2.0f)).OnComplete(count).OnKill(count);
        Frame(10);
        const int before = callbacks;
        if (c.destroyComponentOnly) {
            GameObject::Destroy(fader);
        } else {
            GameObject::Destroy(go);
        }
        Frame(70);
        EXPECT_EQ(callbacks, before) << c.name;
        EXPECT_EQ(Tweens::ActiveCount(), c.destroyComponentOnly ? 1u : 0u) << c.name;
    }
}

TEST_F(AnimTest, PausedTweensHoldTheirValueUntilPlayedAgain)
{
    float one = 0.0f;
    float two = 0.0f;
    const TweenHandle first = Tweens::Float(0, 1, 1.0f, [&](float v) { one = v; }).SetEase(Ease::Linear);
    Tweens::Float(0, 1, 1.0f, [&](float v) { two = v; }).SetEase(Ease::Linear);
    Frame(15);
    first.Pause();
    Frame(30);
    // Paused at 15/60 = 0.25, while the other tween went on to 45/60 = 0.75.
    EXPECT_NEAR(one, 0.25f, 1e-5f);
    EXPECT_FALSE(first.IsPlaying());
    EXPECT_NEAR(two, 0.75f, 1e-5f);
    first.Play();
    // Reaches the first tween as well, although it was set to play just before, so both values
    // hold through the next 10 frames.
    Tweens::PauseAll();
    Frame(10);
    EXPECT_NEAR(one, 0.25f, 1e-5f);
    EXPECT_NEAR(two, 0.75f, 1e-5f);
    Tweens::PlayAll();
    // The first tween has 60 - 15 = 45 frames left, as the paused frames don't count.
    Frame(45);
    EXPECT_EQ(one, 1.0f);
    EXPECT_FALSE(first.IsActive());
}

TEST_F(AnimTest, TimeScaleZeroFreezesScaledTweensButNotUnscaledOnes)
{
    Time::SetTimeScale(0.0f);
    float scaled = 0.0f;
    float unscaled = 0.0f;
    int scaledCalls = 0;
    int realCalls = 0;
    Tweens::Float(0, 1, 0.5f, [&](float v) { scaled = v; });
    // With true the tween follows unscaled time, so it finishes in 30 frames while the scaled one
    // has not moved.
    Tweens::Float(0, 1, 0.5f, [&](float v) { unscaled = v; }).SetUpdate(true);
    Tweens::DelayedCall(0.5f, [&] { ++scaledCalls; });
    Tweens::DelayedCall(0.5f, [&] { ++realCalls; }).SetUpdate(true);
    Frame(30);
    EXPECT_EQ(scaled, 0.0f);
    EXPECT_EQ(scaledCalls, 0);
    EXPECT_EQ(unscaled, 1.0f);
    EXPECT_EQ(realCalls, 1);
    Time::SetTimeScale(2.0f);
    // At double speed each frame adds 1/30 s, so the 0.5 s that were frozen pass in 15 frames. The
    // unscaled call has already fired and doesn't fire again.
    Frame(15);
    EXPECT_EQ(scaled, 1.0f);
    EXPECT_EQ(scaledCalls, 1);
    EXPECT_EQ(realCalls, 1);
}

TEST_F(AnimTest, KillAllCancelsPendingDelayedCalls)
{
    int calls = 0;
    Tweens::DelayedCall(0.2f, [&] { ++calls; });
    Tweens::DelayedCall(0.4f, [&] { ++calls; });
    Frame(12);
    EXPECT_EQ(calls, 1);
    // The first call fired at 0.2 s, frame 12, and is gone, so only the second one is left to be
    // counted.
    EXPECT_EQ(Tweens::KillAll(), 1);
    Frame(30);
    EXPECT_EQ(calls, 1);
}

TEST_F(AnimTest, CallbacksMayKillAndMakeTweensDuringTheTick)
{
    // Kills itself halfway through.
    float value = 0.0f;
    int updates = 0;
    int kills = 0;
    // Declared ahead of the tween so that its callbacks can capture the handle by reference. The
    // callbacks run in later frames, after the assignment. The other handles in this test work the
    // same way.
    TweenHandle self;
    self = Tweens::Float(0, 1, 1.0f, [&](float v) { value = v; })
               .SetEase(Ease::Linear)
               .OnUpdate([&] {
                   ++updates;
                   if (value >= 0.5f) {
                       self.Kill();
                   }
               })
               .OnKill([&] { ++kills; });
    // Completes itself from its own update: lands on the end once.
    float jumped = 0.0f;
    int jumpedCompletions = 0;
    TweenHandle jumper;
    jumper = Tweens::Float(0, 1, 1.0f, [&](float v) { jumped = v; })
                 .OnUpdate([&] { jumper.Kill(true); })
                 .OnComplete([&] { ++jumpedCompletions; });
    // Kills a tween further down the list before its turn, and starts a new one.
    float victim = 0.0f;
    float late = 0.0f;
    TweenHandle victimHandle;
    TweenHandle lateHandle;
    Tweens::DelayedCall(0.1f, [&] {
        victimHandle.Kill();
        lateHandle = Tweens::Float(0, 1, 0.1f, [&](float v) { late = v; }).SetEase(Ease::Linear);
    });
    // Made after the delayed call, so in frame 6 the call runs first and this tween is killed
    // before it advances. Made earlier, it would move once more.
    victimHandle = Tweens::Float(0, 1, 1.0f, [&](float v) { victim = v; }).SetEase(Ease::Linear);

    Frame(5);
    const float victimBefore = victim;
    Frame();
    EXPECT_EQ(victim, victimBefore) << "killed before its turn in the same tick";
    EXPECT_EQ(late, 0.0f) << "made during the tick, first advanced at the next";
    EXPECT_TRUE(lateHandle.IsActive());
    Frame();
    // One frame of a tween that lasts 0.1 s, or 6 frames.
    EXPECT_NEAR(late, 1.0f / 6.0f, 1e-5f);
    Frame(40);
    EXPECT_NEAR(value, 0.5f, 1e-5f);
    // The linear value reaches 0.5 in frame 30, and the kill there stops further updates.
    EXPECT_EQ(updates, 30);
    EXPECT_EQ(kills, 1);
    EXPECT_EQ(jumped, 1.0f);
    EXPECT_EQ(jumpedCompletions, 1);
    EXPECT_EQ(late, 1.0f);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(AnimTest, CompletionCallbackMayRearmAndRestartItsTween)
{
    float value = 0.0f;
    Journal journal;
    TweenHandle h;
    // Without auto-kill the tween stays alive after completing, so its handle can still be
    // restarted and queried.
    h = Tweens::Float(0, 1, 0.25f, [&](float v) { value = v; }).SetEase(Ease::Linear).SetAutoKill(false);
    h.OnComplete([&] {
        journal.push_back("first");
        // Replaces the callback that is running at this moment. The restarted run then reports
        // "second", and "first" is not repeated.
        h.OnComplete([&] { journal.push_back("second"); });
        h.Restart();
    });
    Frame(15);
    EXPECT_EQ(journal, (Journal{"first"}));
    EXPECT_EQ(value, 0.0f) << "restarted from its start value";
    Frame(15);
    EXPECT_EQ(journal, (Journal{"first", "second"}));
    EXPECT_EQ(value, 1.0f);
    EXPECT_TRUE(h.IsActive()) << "kept: auto-kill is off";
    EXPECT_TRUE(h.IsComplete());
}

TEST_F(AnimTest, SpeedBasedRelativeAndRotationSettings)
{
    GameObject* go = GameObject::Create("Gecko");
    go->transform().SetPosition({2, 0, 0});
    const TweenHandle crawl =
        Tweens::Move(go->transform(), {3, 0, 0}, 6.0f).SetRelative().SetSpeedBased().SetEase(Ease::Linear);
    Frame();
    EXPECT_FLOAT_EQ(crawl.Duration(), 0.5f) << "3 units at 6 units a second";
    // With the frame before, 29 of 30 have passed, so the move is active for exactly one more.
    Frame(28);
    EXPECT_TRUE(crawl.IsActive());
    Frame();
    EXPECT_EQ(go->transform().position(), glm::vec3(5, 0, 0));
    EXPECT_FALSE(crawl.IsActive());

    // Each axis turns the short way: 350 -> 10 passes through 0, not 180.
    go->transform().SetEulerAngles({0, 350, 0});
    Tweens::Rotate(go->transform(), {0, 10, 0}, 1.0f).SetEase(Ease::Linear);
    Frame(30);
    const float y = go->transform().eulerAngles().y;
    // Halfway the angle may be read as just above 0 or just below 360, so the distance to the
    // nearer of the two is checked.
    EXPECT_NEAR(std::min(y, 360.0f - y), 0.0f, 1e-3f);
    Frame(30);
    EXPECT_NEAR(go->transform().eulerAngles().y, 10.0f, 1e-3f);

    // The rotation above left the object at 10 degrees. Starting from no rotation makes the
    // halfway point of the 90 degree turn 45.
    go->transform().SetLocalRotation(glm::identity<glm::quat>());
    Tweens::LocalRotateQuaternion(go->transform(), glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)), 1.0f)
        .SetEase(Ease::Linear);
    Frame(30);
    EXPECT_NEAR(go->transform().localEulerAngles().y, 45.0f, 1e-3f);
}

}  // namespace
}  // namespace animtest
