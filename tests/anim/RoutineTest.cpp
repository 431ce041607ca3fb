/*
 * Checks when coroutine routines run, wait, nest, fail and end. Small routines write what they do
 * into a journal, a counter or a frame number owned by the test, and the test steps frames and
 * compares. Starting a routine runs it up to its first wait, and each later step happens in the
 * routine tick of a frame, in start order. The routines hold plain pointers to the test's locals,
 * so they must be finished, stopped or reset before those locals are used no more.
 */
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "AnimFixture.h"

namespace animtest {
namespace {

using eng::NextFrame;
using eng::Routine;
using eng::RoutineHandle;
using eng::Routines;
using eng::Time;

using Journal = std::vector<std::string>;

// Sets a flag when the routine's frame is destroyed, so a test sees that a stopped routine is freed.
struct Sentinel {
    // Has to outlive the routine's frame, because the destructor writes through it whenever that
    // frame is freed.
    bool* destroyed;
    ~Sentinel() { *destroyed = true; }
};

// The tag is taken by value so that the coroutine frame owns its copy across the waits. With steps
// = 2 the journal gets tag0 at the start, tag1 one frame later and tag-end two frames later.
Routine Steps(Journal* journal, std::string tag, int steps)
{
    for (int i = 0; i < steps; ++i) {
        journal->push_back(tag + std::to_string(i));
        co_await NextFrame{};
    }
    journal->push_back(tag + "-end");
}

// Counts once when started and once more for each frame it is resumed in, so the count is 1 +
// resumed frames. It has no end of its own, so the sentinel's flag can only be set by something
// else ending it.
Routine CountForever(int* count, bool* destroyed)
{
    Sentinel sentinel{destroyed};
    for (;;) {
        ++*count;
        co_await NextFrame{};
    }
}

Routine StartsAnother(Journal* journal, eng::Component* host)
{
    journal->push_back("a0");
    // The new routine runs up to its own first wait inside this call, which puts b0 in the journal
    // before this routine reaches its wait.
    Routines::Start(*host, Steps(journal, "b", 2));
    co_await NextFrame{};
    journal->push_back("a1");
}

TEST_F(AnimTest, RoutineRunsAtOnceThenOncePerFrameInStartOrder)
{
    Host& host = MakeHost();
    Journal journal;
    const RoutineHandle first = Routines::Start(host, Steps(&journal, "x", 2));
    Routines::Start(host, StartsAnother(&journal, &host));
    EXPECT_EQ(journal, (Journal{"x0", "a0", "b0"})) << "each runs up to its first wait when started";
    EXPECT_TRUE(Routines::IsRunning(first));
    // The two started here plus the one that the second of them started.
    EXPECT_EQ(Routines::Count(), 3u);

    journal.clear();
    Frame();
    EXPECT_EQ(journal, (Journal{"x1", "a1", "b1"}));
    journal.clear();
    Frame();
    // The "a" routine returned in the previous frame, so only the other two still have a step to
    // do.
    EXPECT_EQ(journal, (Journal{"x-end", "b-end"}));
    EXPECT_FALSE(Routines::IsRunning(first));
    EXPECT_EQ(Routines::Count(), 0u);
}

// Starts its child from inside the routine tick, where the list of routines is being walked.
Routine StartsDuringTick(Journal* journal, eng::Component* host)
{
    co_await NextFrame{};
    Routines::Start(*host, Steps(journal, "late", 1));
}

class Starter : public eng::Component {
public:
    Journal* journal = nullptr;
    void Update() override
    {
        // The pointer is null until the test sets it after AddComponent. The empty check makes
        // this start a single routine: its first step fills the journal at once, so later updates
        // skip it.
        if (journal && journal->empty()) {
            Routines::Start(*this, Steps(journal, "upd", 1));
        }
    }
};

TEST_F(AnimTest, RoutineStartedThisFrameResumesNextFrame)
{
    // Started from a tick: runs to its wait then, but is not resumed again in that tick.
    Host& host = MakeHost();
    Journal journal;
    Routines::Start(host, StartsDuringTick(&journal, &host));
    Frame();
    EXPECT_EQ(journal, (Journal{"late0"}));
    Frame();
    EXPECT_EQ(journal, (Journal{"late0", "late-end"}));

    // Started from an update: the tick of the same frame leaves it waiting.
    Journal fromUpdate;
    auto* starter = eng::GameObject::Create("Starter")->AddComponent<Starter>();
    starter->journal = &fromUpdate;
    Frame();
    EXPECT_EQ(fromUpdate, (Journal{"upd0"}));
    Frame();
    EXPECT_EQ(fromUpdate, (Journal{"upd0", "upd-end"}));
}

// Takes a function that makes the wait, so that one routine can time any kind of wait. It stores
// the frame number in which it went on, and 0 there means it is still waiting.
Routine WaitThenMark(std::function<Routine()> makeWait, std::uint64_t* resumedAt)
{
    co_await makeWait();
    *resumedAt = Time::frameCount();
}

// Wrapping the wait in a routine gives both kinds the same type, Routine, which lets a single
// std::function return either. The nesting costs no extra frame, as the exact frame numbers below
// show.
Routine Scaled(float s) { co_await eng::WaitSeconds{s}; }
Routine Real(float s) { co_await eng::WaitRealSeconds{s}; }

TEST_F(AnimTest, TimedWaitsFollowScaledOrRealTime)
{
    struct Case {
        const char* name;
        bool real;
        float seconds;
        float timeScale;
        std::uint64_t frame;  // 0: still waiting after 200 frames
    };
    // The frame is seconds / (time scale / 60) for scaled waits: 0.5 s at half speed moves 1/120 s
    // a frame and so takes 60 frames. Real waits leave the time scale out: 1 s at double speed
    // still takes 60.
    const Case cases[] = {
        {"half a second", false, 0.5f, 1.0f, 30},
        {"one second", false, 1.0f, 1.0f, 60},
        {"zero waits a frame", false, 0.0f, 1.0f, 1},
        {"half speed doubles it", false, 0.5f, 0.5f, 60},
        {"time scale 0 freezes scaled time", false, 0.5f, 0.0f, 0},
        {"real time ignores time scale 0", true, 0.5f, 0.0f, 30},
        {"real time ignores double speed", true, 1.0f, 2.0f, 60},
    };
    for (const Case& c : cases) {
        // Puts the frame count back to 0, so that resumedAt can be compared with the table
        // directly. It also drops the routine that the frozen case leaves waiting.
        ResetAll();
        Time::SetTimeScale(c.timeScale);
        Host& host = MakeHost();
        std::uint64_t resumedAt = 0;
        const float s = c.seconds;
        const bool real = c.real;
        Routines::Start(host, WaitThenMark([s, real] { return real ? Real(s) : Scaled(s); }, &resumedAt));
        // Stops at the first resume. The limit of 200 ends the case where scaled time stands
        // still.
        for (int i = 0; i < 200 && resumedAt == 0; ++i) {
            Frame();
        }
        EXPECT_EQ(resumedAt, c.frame) << c.name;
    }
}

// Waits for the same thing in two ways: until the flag is set, or while it is not. Both must
// therefore resume in the same frame.
Routine WaitForFlag(bool* flag, bool until, std::uint64_t* resumedAt)
{
    if (until) {
        co_await eng::WaitUntil{[flag] { return *flag; }};
    } else {
        co_await eng::WaitWhile{[flag] { return !*flag; }};
    }
    *resumedAt = Time::frameCount();
}

TEST_F(AnimTest, ConditionWaitsResumeInTheFirstFrameTheConditionHolds)
{
    for (const bool until : {true, false}) {
        ResetAll();
        Host& host = MakeHost();
        bool flag = false;
        std::uint64_t resumedAt = 0;
        Routines::Start(host, WaitForFlag(&flag, until, &resumedAt));
        // The flag is false in frames 1 to 4 and is set between frames, so frame 5 is the first
        // whose check can succeed.
        Frame(4);
        EXPECT_EQ(resumedAt, 0u);
        flag = true;
        Frame();
        EXPECT_EQ(resumedAt, 5u) << (until ? "WaitUntil" : "WaitWhile");
    }

    // A condition that already holds still parks the routine until the next frame.
    ResetAll();
    Host& host = MakeHost();
    bool flag = true;
    std::uint64_t resumedAt = 0;
    Frame(3);
    // Started after frame 3 with the flag already true: nothing is stored during the call, and the
    // routine goes on in frame 4.
    Routines::Start(host, WaitForFlag(&flag, true, &resumedAt));
    EXPECT_EQ(resumedAt, 0u);
    Frame();
    EXPECT_EQ(resumedAt, 4u);
}

// Ways to end a routine from outside, each followed by the same checks. Deactivating the object or
// one of its parents ends it, while disabling just the host component does not, and a name that
// doesn't match leaves it alone.
TEST_F(AnimTest, RoutineEndsWhenStoppedOrItsHostGoes)
{
    struct Case {
        const char* name;
        std::function<void(Host&, RoutineHandle)> act;
        bool keepsRunning;
    };
    const Case cases[] = {
        {"stop by handle", [](Host&, RoutineHandle h) { Routines::Stop(h); }, false},
        {"stop by name", [](Host& host, RoutineHandle) { Routines::Stop(host, "count"); }, false},
        {"another name stays", [](Host& host, RoutineHandle) { Routines::Stop(host, "other"); }, true},
        {"stop all of the host", [](Host& host, RoutineHandle) { Routines::StopAll(host); }, false},
        {"host component destroyed", [](Host& host, RoutineHandle) { eng::GameObject::Destroy(&host); }, false},
        {"host object destroyed",
         [](Host& host, RoutineHandle) { eng::GameObject::Destroy(&host.gameObject()); },
         false},
        {"host object deactivated", [](Host& host, RoutineHandle) { host.gameObject().SetActive(false); }, false},
        {"parent deactivated",
         [](Host& host, RoutineHandle) { host.transform().parent()->gameObject().SetActive(false); },
         false},
        {"host component disabled", [](Host& host, RoutineHandle) { host.SetEnabled(false); }, true},
    };
    for (const Case& c : cases) {
        ResetAll();
        eng::GameObject* parent = eng::GameObject::Create("Parent");
        // The host sits on a child object so that the case that deactivates the parent has a
        // parent to reach.
        eng::GameObject* child = eng::GameObject::Create("Child", &parent->transform());
        Host& host = *child->AddComponent<Host>();
        int count = 0;
        bool destroyed = false;
        const RoutineHandle handle = Routines::Start(host, CountForever(&count, &destroyed), "count");
        Frame();
        c.act(host, handle);
        // Gives the action time to take effect before the count is read. The one frame after that
        // shows whether the routine is still being resumed.
        Frame(2);
        const int after = count;
        Frame();
        EXPECT_EQ(count > after, c.keepsRunning) << c.name;
        // The handle may be asked after its routine, and even its host, is gone, and then answers
        // false.
        EXPECT_EQ(Routines::IsRunning(handle), c.keepsRunning) << c.name;
        EXPECT_EQ(destroyed, !c.keepsRunning) << c.name << ": a stopped routine's frame is freed";
        ResetAll();  // while the routine's counters still exist
    }
}

// Starting on an inactive object is refused before the body begins: the count stays 0, the
// returned handle is empty, and the log names the routine.
TEST_F(AnimTest, RoutineOnInactiveHostIsNotStarted)
{
    Host& host = MakeHost("Sleeper");
    host.gameObject().SetActive(false);
    int count = 0;
    bool destroyed = false;
    const RoutineHandle handle = Routines::Start(host, CountForever(&count, &destroyed), "nap");
    EXPECT_FALSE(handle);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(Routines::Count(), 0u);
    EXPECT_NE(LogText().find("nap"), std::string::npos);
}

// Takes a pointer to the handle because the handle only exists once Start has returned. It is read
// after the first wait, by which time the test has assigned it.
Routine StopsItself(RoutineHandle* self, Journal* journal)
{
    journal->push_back("before");
    co_await NextFrame{};
    // Stopping the running routine does not cut its current step short. The code up to the next
    // co_await still runs, and the routine is not resumed from there.
    Routines::Stop(*self);
    journal->push_back("rest of the step");
    co_await NextFrame{};
    journal->push_back("never");
}

// Like the self-stopping routine, this reads the handle after its first wait, so the other routine
// can be started later than this one.
Routine StopsOther(RoutineHandle* other)
{
    co_await NextFrame{};
    Routines::Stop(*other);
}

TEST_F(AnimTest, RoutineStoppedDuringTickRunsNoFurther)
{
    Host& host = MakeHost();
    Journal journal;
    RoutineHandle self;
    self = Routines::Start(host, StopsItself(&self, &journal));
    int count = 0;
    bool destroyed = false;
    RoutineHandle victim;
    Routines::Start(host, StopsOther(&victim));
    // Has to start after the stopper, since the tick goes in start order and the stop must come
    // before this routine's turn. The one count it reaches is from its first step, inside Start.
    victim = Routines::Start(host, CountForever(&count, &destroyed));
    Frame(3);
    EXPECT_EQ(journal, (Journal{"before", "rest of the step"}));
    EXPECT_EQ(count, 1) << "stopped earlier in the same tick, before its turn";
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(Routines::Count(), 0u);
}

// With 0 it throws inside the Start call itself, otherwise in the step after that many waits. This
// covers a failure at the start as well as one in the tick.
Routine Throws(int afterFrames)
{
    for (int i = 0; i < afterFrames; ++i) {
        co_await NextFrame{};
    }
    throw std::runtime_error("kaput");
}

Routine ThrowingPredicate()
{
    // Here the condition fails and not the routine's own code, yet the error still has to end this
    // routine alone and be logged under its name.
    co_await eng::WaitUntil{[]() -> bool { throw std::runtime_error("bad predicate"); }};
}

TEST_F(AnimTest, ExceptionEndsOnlyItsRoutineAndIsLoggedWithItsName)
{
    Host& host = MakeHost();
    int count = 0;
    bool destroyed = false;
    Routines::Start(host, CountForever(&count, &destroyed));
    const RoutineHandle atOnce = Routines::Start(host, Throws(0), "boomAtStart");
    const RoutineHandle later = Routines::Start(host, Throws(2), "boomLater");
    const RoutineHandle predicate = Routines::Start(host, ThrowingPredicate(), "boomPredicate");
    // The exception does not come out of Start. The caller just gets a handle to a routine that is
    // no longer running.
    EXPECT_FALSE(Routines::IsRunning(atOnce));
    Frame(4);
    EXPECT_FALSE(Routines::IsRunning(later));
    EXPECT_FALSE(Routines::IsRunning(predicate));
    // One count from Start and one from each of the 4 frames, so the failures next to it cost this
    // routine no step.
    EXPECT_EQ(count, 5);
    EXPECT_EQ(Routines::Count(), 1u);
    const std::string log = LogText();
    for (const char* text : {"boomAtStart", "boomLater", "boomPredicate", "kaput", "bad predicate"}) {
        EXPECT_NE(log.find(text), std::string::npos) << text;
    }
}

// Marks each step with its frame number, so the journal shows on which frame control moves between
// the nested routines.
Routine Inner(Journal* journal, int frames, bool* innerDestroyed)
{
    Sentinel sentinel{innerDestroyed};
    for (int i = 0; i < frames; ++i) {
        journal->push_back("inner" + std::to_string(i) + "@" + std::to_string(Time::frameCount()));
        co_await NextFrame{};
    }
    journal->push_back("inner-end@" + std::to_string(Time::frameCount()));
}

Routine Middle(Journal* journal, bool* innerDestroyed)
{
    // Going on after the awaited routine takes no frame of its own, so inner-end and middle-end
    // carry the same number.
    co_await Inner(journal, 2, innerDestroyed);
    journal->push_back("middle-end@" + std::to_string(Time::frameCount()));
}

Routine Outer(Journal* journal, bool* innerDestroyed)
{
    journal->push_back("outer-start");
    co_await Middle(journal, innerDestroyed);
    journal->push_back("outer-end@" + std::to_string(Time::frameCount()));
    try {
        // An exception in an awaited routine comes out of the co_await, so the awaiting routine
        // can catch it and carry on. Throws(1) waits one frame, so the catch runs one frame after
        // outer-end.
        co_await Throws(1);
    } catch (const std::exception& e) {
        journal->push_back(std::string("caught ") + e.what() + "@" + std::to_string(Time::frameCount()));
    }
}

TEST_F(AnimTest, AwaitedRoutineRunsToItsEndThenTheOuterGoesOnInThatFrame)
{
    Host& host = MakeHost();
    Journal journal;
    bool innerDestroyed = false;
    const RoutineHandle handle = Routines::Start(host, Outer(&journal, &innerDestroyed));
    Frame(4);
    // Started at frame 0, the inner routine waits twice and ends at 2. Middle and outer go on in
    // that same frame, and the throwing routine's single wait brings the catch to frame 3.
    EXPECT_EQ(journal, (Journal{"outer-start", "inner0@0", "inner1@1", "inner-end@2", "middle-end@2", "outer-end@2",
                                "caught kaput@3"}));
    EXPECT_TRUE(innerDestroyed);
    EXPECT_FALSE(Routines::IsRunning(handle));

    // Stopping the outer routine frees the nested one it was waiting on.
    journal.clear();
    innerDestroyed = false;
    const RoutineHandle again = Routines::Start(host, Outer(&journal, &innerDestroyed));
    Frame();
    Routines::Stop(again);
    // No frame runs between the stop and this check, so the nested frames are freed by Stop
    // itself.
    EXPECT_TRUE(innerDestroyed);
    Frame(3);
    // The second run starts at frame 4 and gets one more step at 5. The three frames after the
    // stop add nothing.
    EXPECT_EQ(journal, (Journal{"outer-start", "inner0@4", "inner1@5"}));
}

}  // namespace
}  // namespace animtest

namespace animtest {
namespace {

// Clears both systems in the middle of its own step. The step goes on to the next co_await and is
// not resumed after it, so the counter ends at 1.
Routine ResetsEverything(int* after)
{
    co_await eng::NextFrame{};
    eng::Routines::Reset();
    eng::Tweens::Reset();
    ++*after;  // the frame is still alive here
    co_await eng::NextFrame{};
    ++*after;
}

TEST_F(AnimTest, ResetFromInsideARoutineOrTweenCallbackEndsEverythingSafely)
{
    Host& host = MakeHost();
    int after = 0;
    int count = 0;
    bool destroyed = false;
    float value = 0.0f;
    eng::Routines::Start(host, ResetsEverything(&after));
    eng::Routines::Start(host, CountForever(&count, &destroyed));
    eng::Tweens::Float(0, 1, 1.0f, [&](float v) { value = v; });
    Frame(3);
    EXPECT_EQ(after, 1);
    // Counted once in Start. It was started after the resetting routine, so it was dropped before
    // its turn in frame 1.
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(destroyed);
    // A tween advances in its first frame, so a value still at 0 shows that the routine tick comes
    // before the tween tick within a frame.
    EXPECT_EQ(value, 0.0f);
    EXPECT_EQ(eng::Routines::Count(), 0u);
    EXPECT_EQ(eng::Tweens::ActiveCount(), 0u);

    int calls = 0;
    eng::Tweens::DelayedCall(0.1f, [&] {
        ++calls;
        // Runs while the tweens are being ticked and drops them all, the calling one included. The
        // call is due in frame 6, and the rest of the 20 frames show that it doesn't fire again.
        eng::Tweens::Reset();
    });
    eng::Tweens::Float(0, 1, 1.0f, [&](float v) { value = v; });
    Frame(20);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(eng::Tweens::ActiveCount(), 0u);
}

}  // namespace
}  // namespace animtest
