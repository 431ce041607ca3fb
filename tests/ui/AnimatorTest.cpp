/*
 * Checks how an animator plays a small window's states, by running frames and reading back the
 * scene. The window is one JSON text; the fixture parses it and instantiates it anew for each
 * test, then listens for clip events and state ends. Most tests set a parameter or play a state,
 * let frames pass, and compare the current state, the animated values and the two recorded lists.
 * Play acts at once, while parameters take effect in the frames that follow, so the order of
 * setting, running and checking matters. The last test needs no animator: it parses a clip and
 * samples its tracks directly.
 */
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "UIFixture.h"
#include "engine/core/Prefab.h"
#include "engine/ui/AlphaGroup.h"
#include "engine/ui/AnimationEventReceiver.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Image.h"

namespace uitest {
namespace {

using eng::Animator;

// Sits on the window's root beside the Animator, not on the Icon that the tracks move, and keeps
// the names of clip events in the order they arrive.
class EventLog : public eng::Component, public eng::IAnimationEventReceiver {
public:
    void OnAnimationEvent(const std::string& name) override { heard.push_back(name); }
    std::vector<std::string> heard;
};

// A tip-like window: "Show" pops the icon in and loops "Idle"; the "Close" trigger fades the group out
// and ends in "Hidden"; "Warn" from any state shakes; the bool "Move" slides the panel.
const char* const WINDOW = R"({
  "name": "Tip",
  "components": [
    {"type": "AlphaGroup"},
    {"type": "Animator", "defaultState": "Show",
     "parameters": [{"name": "Close", "type": "Trigger"}, {"name": "Warn", "type": "Trigger"},
                    {"name": "Move", "type": "Bool", "default": false}, {"name": "Level", "type": "Int"}],
     "clips": {
       "show": {"tracks": [{"path": "Icon", "property": "localScale", "keys": [[0, 0], [0.5, 1]]}],
                "events": [{"time": 0.5, "name": "Shown"}]},
       "idle": {"loop": true, "length": 1.0,
                "tracks": [{"path": "Icon", "property": "localPosition.y", "keys": [[0, 0], [0.5, 10], [1, 0]]}],
                "events": [{"time": 0.25, "name": "Beat"}]},
       "close": {"tracks": [{"property": "alpha", "keys": [[0, 1], [0.5, 0]]}]},
       "hidden": {"tracks": [{"path": "Icon", "property": "active", "keys": [[0, false]]}]},
       "move": {"tracks": [{"path": "Icon", "property": "localPosition.x", "keys": [[0, 0], [0.2, 100]]}]},
       "warn": {"tracks": [{"path": "Icon", "property": "color", "keys": [[0, "#FF0000"], [0.2, "#FFFFFF"]]}]}
     },
     "states": [
       {"name": "Show", "clip": "show", "transitions": [{"to": "Idle", "exitTime": 1.0}]},
       {"name": "Idle", "clip": "idle",
        "transitions": [{"to": "Close", "conditions": [{"if": "Close"}]},
                        {"to": "Move", "conditions": [{"if": "Move"}]},
                        {"to": "Big", "conditions": [{"parameter": "Level", "mode": "Greater", "threshold": 9}]}]},
       {"name": "Move", "clip": "move", "transitions": [{"to": "Idle", "conditions": [{"ifNot": "Move"}]}]},
       {"name": "Close", "clip": "close", "transitions": [{"to": "Hidden"}]},
       {"name": "Hidden", "clip": "hidden"},
       {"name": "Warn", "clip": "warn", "transitions": [{"to": "Idle"}]},
       {"name": "Big"}
     ],
     "anyState": [{"to": "Warn", "conditions": [{"if": "Warn"}]}]}
  ],
  "children": [{"name": "Icon", "components": [{"type": "RectTransform"}, {"type": "Image"}]}]
})";

// Each test starts with the window in "Show" at time zero, since no frame runs during the set-up.
class AnimatorTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        m_node = std::make_shared<const nlohmann::json>(nlohmann::json::parse(WINDOW));
        m_root = eng::Prefab::Instantiate(m_node, nullptr);
        // A fatal failure here also keeps the test body from running, so the tests can use the
        // pointers below without checking them.
        ASSERT_NE(m_root, nullptr);
        m_animator = m_root->GetComponent<Animator>();
        m_icon = &m_root->transform().Find("Icon")->gameObject();
        m_log = m_root->AddComponent<EventLog>();
        // Added after the window is made, so the list holds state ends from here on.
        m_animator->onStateEnd.AddListener([this](const std::string& s) { m_ended.push_back(s); });
    }

    // Frames of 1/60 s until the time has passed.
    static void Run(float seconds) { Frame(static_cast<int>(std::lround(seconds * 60.0f))); }

    // Kept after the first copy is made, because a test makes further copies from this same node.
    std::shared_ptr<const nlohmann::json> m_node;
    // These pointers are borrowed from the instantiated window; the fixture does not delete them.
    eng::GameObject* m_root = nullptr;
    eng::GameObject* m_icon = nullptr;
    Animator* m_animator = nullptr;
    EventLog* m_log = nullptr;
    // Names of the states that played to their end, in order. A state left early, by Play for
    // example, does not show up here.
    std::vector<std::string> m_ended;
};

TEST_F(AnimatorTest, DefaultStatePlaysFromItsStartAndReportsItsEnd)
{
    EXPECT_EQ(m_animator->GetCurrentState(), "Show");
    EXPECT_FLOAT_EQ(m_icon->transform().localScale().x, 0.0f);  // sampled as it is entered
    // 15 frames, half of the 0.5 s clip. The scale grows by about 0.033 a frame, so the tolerance
    // of 0.02 would catch a single frame too many or too few.
    Run(0.25f);
    EXPECT_NEAR(m_icon->transform().localScale().x, 0.5f, 0.02f);
    EXPECT_TRUE(m_animator->IsPlaying());
    Run(0.25f);
    // At its end: the end event, the clip event, and the exit-time transition to the loop.
    EXPECT_EQ(m_ended, (std::vector<std::string>{"Show"}));
    EXPECT_EQ(m_log->heard, (std::vector<std::string>{"Shown"}));
    EXPECT_FLOAT_EQ(m_icon->transform().localScale().x, 1.0f);
    EXPECT_EQ(m_animator->GetCurrentState(), "Idle");
    EXPECT_TRUE(m_animator->IsPlaying());  // a loop never ends
}

TEST_F(AnimatorTest, LoopingClipsRepeatTheirEvents)
{
    m_animator->Play("Idle");
    m_log->heard.clear();
    Run(2.5f);
    EXPECT_EQ(m_log->heard, (std::vector<std::string>{"Beat", "Beat", "Beat"}));
    // Empty for two reasons: Play cut "Show" off before its end, and a loop reports no end however
    // often it wraps.
    EXPECT_TRUE(m_ended.empty());
    EXPECT_NEAR(m_icon->transform().localPosition().y, 10.0f, 0.5f);  // 2.5 s in: the top of the bounce
}

// The steps are one continuous story: each starts in the state and with the parameters that the
// one before left, so they cannot be reordered or run alone.
TEST_F(AnimatorTest, ParametersDriveTransitions)
{
    struct Step {
        const char* name;
        std::function<void(Animator&)> act;
        // Zero means no frame is run, so the state is checked straight after the action. Playing
        // "Idle" by name needs that: Level is still 10 there, and the next frame could take it
        // back to "Big". The step after it sets Level to 0 for the same reason, so that "Warn" can
        // return to "Idle" and stay.
        float seconds;
        const char* state;
    };
    const std::vector<Step> steps = {
        {"a bool moves it", [](Animator& a) { a.SetBool("Move", true); }, 0.1f, "Move"},
        {"it stays while the bool holds", [](Animator&) {}, 0.5f, "Move"},
        {"clearing the bool brings it back", [](Animator& a) { a.SetBool("Move", false); }, 0.1f, "Idle"},
        {"a number over the threshold", [](Animator& a) { a.SetInteger("Level", 10); }, 0.05f, "Big"},
        {"playing a state by name", [](Animator& a) { a.Play("Idle"); }, 0.0f, "Idle"},
        {"a trigger from any state", [](Animator& a) { a.SetInteger("Level", 0); a.SetTrigger("Warn"); }, 0.05f,
         "Warn"},
        {"the trigger is used up: the state plays out and returns", [](Animator&) {}, 0.3f, "Idle"},
        {"closing", [](Animator& a) { a.SetTrigger("Close"); }, 0.05f, "Close"},
        {"a transition without conditions waits for the end", [](Animator&) {}, 0.6f, "Hidden"},
    };
    // Skips the opening, so "Show" is cut off and is missing from the list of ends below.
    m_animator->Play("Idle");
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        s.act(*m_animator);
        if (s.seconds > 0.0f) {
            Run(s.seconds);
        }
        EXPECT_EQ(m_animator->GetCurrentState(), s.state);
    }
    // A trigger reads as a bool too, and is false again once a transition has used it.
    EXPECT_FALSE(m_animator->GetBool("Close"));
    EXPECT_FALSE(m_animator->GetBool("Warn"));
    EXPECT_FALSE(m_icon->activeSelf());  // the hidden state's track
    // "Hidden" has no alpha track, so the 0 that "Close" ended on stays.
    EXPECT_FLOAT_EQ(m_root->GetComponent<eng::AlphaGroup>()->alpha, 0.0f);
    // Every state that is not a loop ends, whether or not it is left then (Big has no clip at all).
    EXPECT_EQ(m_ended, (std::vector<std::string>{"Move", "Big", "Warn", "Close", "Hidden"}));
}

// The states come from one shared template, while the current state, the parameters and anything
// added in code must stay with each animator. The test changes one copy and looks for traces of it
// in the others.
TEST_F(AnimatorTest, CopiesOfOneTemplateShareStatesButNotTheirPlayOrWhatCodeAdds)
{
    eng::GameObject* other = eng::Prefab::Instantiate(m_node, nullptr);
    ASSERT_NE(other, nullptr);
    Animator* copy = other->GetComponent<Animator>();
    EXPECT_EQ(copy->GetCurrentState(), "Show");  // the template's default state, with the states read once
    m_animator->Play("Idle");
    copy->Play("Idle");
    m_animator->SetTrigger("Close");
    // Three frames: enough for the trigger to be taken, well short of the 0.5 s after which
    // "Close" would go on to "Hidden".
    Run(0.05f);
    EXPECT_EQ(m_animator->GetCurrentState(), "Close");
    EXPECT_EQ(copy->GetCurrentState(), "Idle");
    EXPECT_FALSE(copy->GetBool("Close"));

    // A state built in code belongs to that animator alone, and the next copy is made as the template says.
    copy->AddState(Animator::State{"Extra", nullptr, 1.0f, {}});
    // Taken from any state while "Move" is true. The template's own "Idle" leaves for "Move" on
    // the same bool, yet the copy has to end up in "Extra".
    copy->AddAnyStateTransition(Animator::Transition{"Extra", {{"Move", Animator::ConditionMode::If, 0.0f}}, {}});
    copy->SetBool("Move", true);
    // Set on the first animator as well, so that a transition leaking over from the copy would
    // show: it would pull this one out of "Close".
    m_animator->SetBool("Move", true);
    Run(0.05f);
    EXPECT_EQ(copy->GetCurrentState(), "Extra");
    EXPECT_TRUE(copy->HasState("Extra"));
    EXPECT_FALSE(m_animator->HasState("Extra"));
    EXPECT_EQ(m_animator->GetCurrentState(), "Close");  // nothing of the copy's reaches it
    // Made after the copy was changed, to show that the template itself did not take on the added
    // state.
    eng::GameObject* third = eng::Prefab::Instantiate(m_node, nullptr);
    ASSERT_NE(third, nullptr);
    EXPECT_FALSE(third->GetComponent<Animator>()->HasState("Extra"));
    EXPECT_TRUE(third->GetComponent<Animator>()->HasState("Big"));
    eng::GameObject::Destroy(other);
    eng::GameObject::Destroy(third);
}

TEST_F(AnimatorTest, PlayRestartsAStateAndRebindRestoresThePose)
{
    Run(0.4f);
    // "Show" is already the current state, at a scale of about 0.8. Playing it again starts it
    // over and samples it at once, without a frame.
    m_animator->Play("Show");
    EXPECT_FLOAT_EQ(m_icon->transform().localScale().x, 0.0f);
    EXPECT_FALSE(m_animator->Play("Nowhere"));
    // The second argument is a fraction of the clip, not seconds: half of 0.2 s gives x = 50,
    // whereas 0.5 s would lie past the end and give 100.
    m_animator->Play("Move", 0.5f);
    EXPECT_NEAR(m_icon->transform().localPosition().x, 50.0f, 0.01f);  // halfway through
    m_animator->SetBool("Move", true);
    m_animator->Rebind();
    // The pose from before the first frame, the default state, and the parameters' defaults.
    EXPECT_FLOAT_EQ(m_icon->transform().localPosition().x, 0.0f);
    EXPECT_EQ(m_animator->GetCurrentState(), "Show");
    EXPECT_FALSE(m_animator->GetBool("Move"));
}

TEST_F(AnimatorTest, DisablingFreezesAndEnablingStartsAgain)
{
    Run(0.25f);
    // Stops at about half scale. The 0.5 s run below would be enough to finish the clip if the
    // animator still advanced.
    m_animator->SetEnabled(false);
    const float frozen = m_icon->transform().localScale().x;
    Run(0.5f);
    EXPECT_FLOAT_EQ(m_icon->transform().localScale().x, frozen);
    EXPECT_EQ(m_animator->GetCurrentState(), "Show");
    // Enabling enters the default state again and samples it right away, hence the zero scale
    // before another frame runs.
    m_animator->SetEnabled(true);
    EXPECT_FLOAT_EQ(m_icon->transform().localScale().x, 0.0f);
    // The same through the object: a window hidden and shown again plays its opening again.
    Run(0.6f);
    EXPECT_EQ(m_animator->GetCurrentState(), "Idle");
    m_root->SetActive(false);
    m_root->SetActive(true);
    EXPECT_EQ(m_animator->GetCurrentState(), "Show");
    // With this set, the same hiding and showing keeps the state that was playing instead of going
    // back to the default.
    m_animator->keepStateOnDisable = true;
    Run(0.6f);
    m_root->SetActive(false);
    m_root->SetActive(true);
    EXPECT_EQ(m_animator->GetCurrentState(), "Idle");
}

// The clip has no length of its own, so it takes the time of the last key, 1 s. Left out are an
// unknown property, an unknown component and a track without keys; the rest keep their order, so
// the indices below match the first three entries.
TEST_F(AnimatorTest, TracksInterpolateByTheirEaseOrHold)
{
    const nlohmann::json clip = nlohmann::json::parse(R"({
        "tracks": [
            {"property": "localPosition", "keys": [[0, [0, 0, 0]], [1, [10, 20, 30]]], "ease": "InQuad"},
            {"property": "localScale", "interpolation": "step", "keys": [[0, 1], [0.5, 2]]},
            {"property": "color.w", "keys": [[0, 1], [1, 0]]},
            {"property": "nonsense", "keys": [[0, 1]]},
            {"property": "localScale.q", "keys": [[0, 1]]},
            {"property": "alpha"}
        ]})");
    const auto parsed = eng::AnimationClip::FromJson(clip, "test");
    ASSERT_NE(parsed, nullptr);
    ASSERT_EQ(parsed->tracks.size(), 3u);  // the broken ones are left out
    EXPECT_FLOAT_EQ(parsed->length, 1.0f);
    const auto& move = parsed->tracks[0];
    // One bit for each component the track drives: x, y and z give 0x7, and w alone gives 0x8.
    EXPECT_EQ(move.mask, 0x7u);
    // InQuad squares the time: 0.5 becomes 0.25, and a quarter of 20 is 5.
    EXPECT_NEAR(eng::AnimationClip::Sample(move, 0.5f).y, 5.0f, 1e-4f);  // a quarter of the way at half time
    const auto& scale = parsed->tracks[1];
    // A step track holds the earlier key right up to the next one and takes the new value exactly
    // at its time.
    EXPECT_FLOAT_EQ(eng::AnimationClip::Sample(scale, 0.49f).x, 1.0f);
    EXPECT_FLOAT_EQ(eng::AnimationClip::Sample(scale, 0.5f).x, 2.0f);
    EXPECT_EQ(parsed->tracks[2].mask, 0x8u);
    EXPECT_FLOAT_EQ(eng::AnimationClip::Sample(parsed->tracks[2], 0.25f).w, 0.75f);
}

}  // namespace
}  // namespace uitest
