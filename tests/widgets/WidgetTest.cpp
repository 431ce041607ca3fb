/*
 * Drives three interface components through their public calls and reads the result from the label
 * text, anchored position or local scale. Components that change over time are stepped with Run,
 * and the expected values follow from the share of the duration that has passed. The breathing
 * tests need a Frame() first, because the component takes its base scale when it starts. The
 * alignment tests need no frames, as RefreshAlignment places the labels at once.
 */
#include <gtest/gtest.h>

#include "WidgetFixture.h"
#include "engine/ui/Label.h"
#include "UI/Framework/AlignTwoTextsByLength.h"
#include "UI/Framework/AnimText.h"
#include "UI/Framework/BreathingScaleAnimation.h"

namespace {

class Widgets : public widgettest::WidgetTest {};

TEST_F(Widgets, AnimTextJumpsSmallStepsAndCountsLargeOnes)
{
    eng::Canvas& canvas = MakeCanvas();
    eng::RectTransform& rt = MakeElement(canvas.transform(), "Gold", {200, 50});
    auto* label = rt.gameObject().AddComponent<eng::Label>();
    auto* anim = rt.gameObject().AddComponent<AnimText>();
    anim->SetHeadStr("x");

    anim->SetTarget(10);  // the first target always jumps
    EXPECT_EQ(label->text(), "x10");
    anim->SetTarget(12);
    EXPECT_EQ(label->text(), "x12") << "a change of 3 or less jumps";

    // The change is 88, so after 0.25 s of the 0.5 s count the value should be near 12 + 44 = 56.
    // The margin of 3 allows for rounding to frames.
    anim->SetTarget(100);
    Run(0.25);
    EXPECT_GT(anim->CurValue(), 12);
    EXPECT_LT(anim->CurValue(), 100);
    EXPECT_NEAR(anim->CurValue(), 12 + 44, 3) << "half the time, half the way";
    Run(0.3);
    EXPECT_EQ(label->text(), "x100");

    // Hidden and shown again: the next target jumps.
    rt.gameObject().SetActive(false);
    rt.gameObject().SetActive(true);
    // A step of 400 would normally be counted up; it jumps because hiding the label makes the next
    // target a first one again.
    anim->SetTarget(500);
    EXPECT_EQ(label->text(), "x500");
}

TEST_F(Widgets, AlignTwoTextsCentresThePairByCharacterUnits)
{
    struct Case {
        const char* first;
        const char* second;
        float x1;
        float x2;
    };
    // u = 8, s = 1, close = 2: x1 = -4 (a + b + 1), x2 = x1 + 8a + 8 - 2.
    const Case cases[] = {
        {"Level", "12", -32, 14},
        {"关卡", "12", -28, 10},        // two ideographs count 4 units
        {"ＡＢ", "", -20, 18},         // full-width forms count 2 as well
        {"ด่าน", "7", -24, 14},         // Thai marks count 1 each
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        eng::Canvas& canvas = MakeCanvas();
        eng::RectTransform& row = MakeElement(canvas.transform(), "Row", {400, 50});
        eng::RectTransform& r1 = MakeElement(row.transform(), "Title", {100, 50}, {0, 7});
        eng::RectTransform& r2 = MakeElement(row.transform(), "Number", {100, 50}, {0, 7});
        auto* t1 = r1.gameObject().AddComponent<eng::Label>();
        auto* t2 = r2.gameObject().AddComponent<eng::Label>();
        t1->SetText(c.first);
        t2->SetText(c.second);
        auto* align = row.gameObject().AddComponent<AlignTwoTextsByLength>();
        align->SetTexts(t1, t2);
        align->RefreshAlignment();
        // Both labels start at x = 0 and y = 7, so this also shows that the alignment leaves the
        // height alone.
        EXPECT_TRUE(uitest::NearVec(r1.anchoredPosition(), {c.x1, 7}));
        EXPECT_TRUE(uitest::NearVec(r2.anchoredPosition(), {c.x2, 7}));
        // Clears the objects of this case before the next one builds its own canvas; the pointers
        // taken above are dead after it.
        eng::World::Get().Reset();
    }
}

TEST_F(Widgets, AlignTwoTextsWithAMissingLabelMovesNothing)
{
    eng::Canvas& canvas = MakeCanvas();
    eng::RectTransform& r1 = MakeElement(canvas.transform(), "Title", {100, 50}, {5, 5});
    auto* t1 = r1.gameObject().AddComponent<eng::Label>();
    t1->SetText("Level");
    auto* align = canvas.gameObject().AddComponent<AlignTwoTextsByLength>();
    align->SetTexts(t1, nullptr);
    align->RefreshAlignment();
    EXPECT_TRUE(uitest::NearVec(r1.anchoredPosition(), {5, 5}));
}

TEST_F(Widgets, BreathingPulsesEndlesslyAndResumesWhereItPaused)
{
    eng::GameObject* go = eng::GameObject::Create("PlayButton");
    auto* breathing = go->AddComponent<BreathingScaleAnimation>();
    const auto scale = [&] { return go->transform().localScale().x; };
    Frame();  // Start: remembers scale 1 and begins low
    EXPECT_NEAR(scale(), 0.9f, 1e-3f);

    const double step = 1.0 / 60.0;
    // Run rounds this to 44 frames, one short of 0.75 s, because the breathing already began in
    // Frame() above.
    Run(0.75 - step, step);
    EXPECT_NEAR(scale(), 1.1f, 2e-3f) << "high after half the duration";
    Run(0.75, step);
    EXPECT_NEAR(scale(), 0.9f, 2e-3f) << "low again after the whole duration";
    Run(0.75, step);
    EXPECT_NEAR(scale(), 1.1f, 2e-3f) << "and again: it loops";

    // Stops half-way down from 1.1 to 0.9. The frames run while inactive must not count, so
    // another 0.375 s after waking completes the way down to 0.9. A restart would still be on its
    // way up by then.
    Run(0.375, step);
    const float paused = scale();
    go->SetActive(false);
    Run(0.5, step);
    EXPECT_FLOAT_EQ(scale(), paused) << "disabled: paused";
    go->SetActive(true);
    Run(0.375, step);
    EXPECT_NEAR(scale(), 0.9f, 2e-3f) << "resumed from where it paused, not restarted";

    // Stops the pulse and puts back the scale remembered at the start, not the one it had when
    // stopped.
    breathing->ResetScale();
    EXPECT_FALSE(breathing->IsBreathing());
    EXPECT_FLOAT_EQ(scale(), 1.0f);
}

TEST_F(Widgets, BreathingPerAxisScalesEachAxisByItsOwnFactor)
{
    eng::GameObject* go = eng::GameObject::Create("Bar");
    // The base scale has to be set before Frame(), which is when the component remembers it.
    go->transform().SetLocalScale({2, 2, 2});
    auto* breathing = go->AddComponent<BreathingScaleAnimation>();
    breathing->uniformScale = false;
    breathing->scaleAxis = {1, 0.5f, 1};
    // Without this the pulse would begin in Frame(), and PlayBreathing would not be what starts
    // it.
    breathing->playOnStart = false;
    Frame();
    breathing->PlayBreathing();
    // Base times pulse times axis factor: low is 2 * 0.9 * 1 = 1.8 and 2 * 0.9 * 0.5 = 0.9, high
    // is 2.2 and 1.1. The low end is set within PlayBreathing, before a frame runs.
    EXPECT_TRUE(uitest::NearVec(glm::vec2(go->transform().localScale()), {1.8f, 0.9f}, 1e-4f));
    Run(0.75);
    EXPECT_TRUE(uitest::NearVec(glm::vec2(go->transform().localScale()), {2.2f, 1.1f}, 2e-3f));
}

}  // namespace
