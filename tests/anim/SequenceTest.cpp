/*
 * Checks sequences, which put tweens, gaps and callbacks on one shared timeline. Parts are added
 * through a chain of calls and then belong to the sequence, which counts as a single active tween.
 * Callbacks note the frame they ran in, so the tests can compare both order and time at 60 frames
 * a second. The sequence can no longer be changed once it has started playing.
 */
#include <string>
#include <vector>

#include "AnimFixture.h"

namespace animtest {
namespace {

using eng::Ease;
using eng::GameObject;
using eng::LoopType;
using eng::Time;
using eng::TweenHandle;
using eng::Tweens;

using Journal = std::vector<std::string>;

// The frame number is read when this is called, so callbacks must call it when they fire and not
// while the sequence is being built.
std::string At(const char* what) { return std::string(what) + "@" + std::to_string(Time::frameCount()); }

TEST_F(AnimTest, SequencePlaysItsPartsAndCallbacksInTimelineOrder)
{
    Journal journal;
    auto note = [&](const char* what) { return [&journal, what] { journal.push_back(At(what)); }; };
    float ignored = 0.0f;
    auto sink = [&](float v) { ignored = v; };
    // A runs from 0 to 0.5 s and B from 0.5 to 1.0. Join starts C together with B, so it ends at
    // 0.75, frame 45. The gap follows B and puts c2 at 1.25 s, frame 75. Insert takes a time on
    // the timeline, so D starts at 0.25 s, frame 15, although it is added last, and it doesn't
    // lengthen the sequence.
    const TweenHandle seq = Tweens::Sequence()
                                .Append(Tweens::Float(0, 1, 0.5f, sink).OnComplete(note("A")))
                                .AppendCallback(note("c1"))
                                .Append(Tweens::Float(0, 1, 0.5f, sink).OnComplete(note("B")))
                                .Join(Tweens::Float(0, 1, 0.25f, sink).OnComplete(note("C")))
                                .AppendInterval(0.25f)
                                .AppendCallback(note("c2"))
                                .Insert(0.25f, Tweens::Float(0, 1, 0.1f, sink).OnStart(note("D")))
                                .OnStart(note("seq-start"))
                                .OnComplete(note("seq"));
    EXPECT_FLOAT_EQ(seq.Duration(), 1.25f);
    EXPECT_EQ(Tweens::ActiveCount(), 1u) << "the parts belong to the sequence";
    Frame(80);
    EXPECT_EQ(journal,
              (Journal{"seq-start@1", "D@15", "A@30", "c1@30", "C@45", "B@60", "c2@75", "seq@75"}));
    EXPECT_FALSE(seq.IsActive());
}

TEST_F(AnimTest, SequencedMoveStartsWhereThePreviousOneEnded)
{
    GameObject* go = GameObject::Create("Label");
    // The delay counts as part of the timeline: the first move fills frames 0 to 30, the gap lasts
    // until 45 and the second move until 75. Frame 60 is halfway through the second move, so y is
    // 1, and x stays at 1 because that move starts from where the first one ended.
    Tweens::Sequence()
        .Append(Tweens::LocalMove(go->transform(), {1, 0, 0}, 0.5f).SetEase(Ease::Linear))
        .Append(Tweens::LocalMove(go->transform(), {1, 2, 0}, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f));
    Frame(45);
    EXPECT_EQ(go->transform().localPosition(), glm::vec3(1, 0, 0)) << "the delay moved the second move later";
    Frame(15);
    EXPECT_NEAR(go->transform().localPosition().y, 1.0f, 1e-4f);
    EXPECT_FLOAT_EQ(go->transform().localPosition().x, 1.0f);
    Frame(15);
    EXPECT_EQ(go->transform().localPosition(), glm::vec3(1, 2, 0));
}

TEST_F(AnimTest, SequenceLoopsRestartFromTheTopOrRunBack)
{
    // A breathing pulse: 0.9 -> 1.1 -> 0.9 over 1.5 s, endlessly.
    GameObject* go = GameObject::Create("Button");
    int laps = 0;
    Tweens::Sequence()
        .Append(Tweens::Scale(go->transform(), 1.1f, 0.75f).SetEase(Ease::InOutSine))
        .Append(Tweens::Scale(go->transform(), 0.9f, 0.75f).SetEase(Ease::InOutSine))
        .AppendCallback([&] { ++laps; })
        .SetLoops(-1);
    go->transform().SetLocalScale(glm::vec3(0.9f));
    struct Sample {
        int frame;
        float scale;
        int laps;
    };
    // One loop is 1.5 s or 90 frames: 45 is the top of the first pulse, 135 the top of the second.
    // The callback sits at the end of the timeline, so laps grows at 90, 180 and 270.
    for (const Sample& s : {Sample{45, 1.1f, 0}, Sample{90, 0.9f, 1}, Sample{135, 1.1f, 1}, Sample{270, 0.9f, 3}}) {
        // Sample frames are absolute, so only the difference from the current frame is run. This
        // needs the samples in rising order.
        Frame(s.frame - static_cast<int>(Time::frameCount()));
        EXPECT_NEAR(go->transform().localScale().x, s.scale, 1e-4f) << "frame " << s.frame;
        EXPECT_EQ(laps, s.laps) << "frame " << s.frame;
    }

    // Yoyo: the timeline runs back on every other loop, callbacks included.
    Journal journal;
    float value = 0.0f;
    const TweenHandle yoyo = Tweens::Sequence()
                                 .AppendCallback([&] { journal.push_back(At("start")); })
                                 .Append(Tweens::Float(0, 1, 0.5f, [&](float v) { value = v; }).SetEase(Ease::Linear))
                                 .AppendCallback([&] { journal.push_back(At("end")); })
                                 .SetLoops(2, LoopType::Yoyo);
    // The pulse test above has already used up frames, so the expected numbers are counted from
    // here. The endless pulse is still active too, which is why the yoyo is checked through its
    // own handle.
    const auto base = Time::frameCount();
    Frame(45);
    EXPECT_NEAR(value, 0.5f, 1e-5f);
    Frame(15);
    EXPECT_EQ(value, 0.0f);
    EXPECT_FALSE(yoyo.IsActive());
    const auto f = [base](int n) { return std::to_string(base + n); };
    // Frames 1 to 30 play forward and 31 to 60 back. The callback at the turning point fires once,
    // at 30, and the one at the beginning fires again when the timeline gets back to it.
    EXPECT_EQ(journal, (Journal{"start@" + f(1), "end@" + f(30), "start@" + f(60)}));
}

TEST_F(AnimTest, CompletingASequenceRunsWhatIsLeft)
{
    for (const bool complete : {false, true}) {
        ResetAll();
        Journal journal;
        float value = 0.0f;
        const TweenHandle seq = Tweens::Sequence()
                                    .Append(Tweens::Float(0, 1, 1.0f, [&](float v) { value = v; }))
                                    .AppendCallback([&] { journal.push_back("closed"); })
                                    .OnComplete([&] { journal.push_back("complete"); })
                                    .OnKill([&] { journal.push_back("kill"); });
        Frame(10);
        // At frame 10 the tween is partway and the callback still ahead. Completing first jumps
        // the value to 1 and runs the callback, then reports completion and the kill. A plain kill
        // reports only itself.
        seq.Kill(complete);
        Frame(70);
        EXPECT_EQ(journal, complete ? (Journal{"closed", "complete", "kill"}) : (Journal{"kill"}));
        EXPECT_EQ(value == 1.0f, complete);
    }
}

TEST_F(AnimTest, SequenceCallbackMayCompleteOrKillItsOwnSequence)
{
    // Every callback runs once, also when an earlier one at the same moment completes the sequence.
    Journal journal;
    // Declared before it is assigned so that the callbacks can capture it by reference. They first
    // run in a later frame, when it holds the finished sequence.
    TweenHandle seq;
    seq = Tweens::Sequence()
              .AppendInterval(0.1f)
              .AppendCallback([&] { journal.push_back("first"); })
              .AppendCallback([&] {
                  journal.push_back("completer");
                  // Completes the sequence from within one of its callbacks. "third", due at the
                  // same moment, and "last", due 0.5 s later, both run as part of that, ahead of
                  // OnComplete.
                  seq.Kill(true);
              })
              .AppendCallback([&] { journal.push_back("third"); })
              .AppendInterval(0.5f)
              .AppendCallback([&] { journal.push_back("last"); })
              .OnComplete([&] { journal.push_back("complete"); });
    TweenHandle killer;
    int after = 0;
    // Both callbacks lie at time 0. The plain kill in the first one keeps the second from running.
    killer = Tweens::Sequence().AppendCallback([&] { killer.Kill(); }).AppendCallback([&] { ++after; });
    Frame(60);
    EXPECT_EQ(journal, (Journal{"first", "completer", "third", "last", "complete"}));
    EXPECT_EQ(after, 0);
    EXPECT_EQ(Tweens::ActiveCount(), 0u);
}

TEST_F(AnimTest, SequenceRefusesChangesOnceStarted)
{
    float value = 0.0f;
    const TweenHandle seq = Tweens::Sequence().AppendInterval(1.0f);
    Frame();
    const TweenHandle late = Tweens::Float(0, 1, 0.1f, [&](float v) { value = v; });
    // Refused with a log message, as the sequence has played a frame. Its length stays the same
    // and the tween is not taken over, so it reaches its end by itself after 6 frames.
    seq.Append(late);
    EXPECT_FLOAT_EQ(seq.Duration(), 1.0f);
    EXPECT_NE(LogText().find("already playing"), std::string::npos);
    Frame(6);
    EXPECT_EQ(value, 1.0f) << "left to play on its own";
    seq.Append(seq);
    // Only the sequence is left: the late tween has finished, and appending the sequence to itself
    // changed nothing.
    EXPECT_EQ(Tweens::ActiveCount(), 1u);
}

}  // namespace
}  // namespace animtest
