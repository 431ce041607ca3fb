/*
 * Checks the static helpers of ToolMgr and the Util setters against values worked out by hand. The
 * maths and random helpers are called directly. The screen mapping tests first set a screen size
 * override, since the result depends on it. The timer tests count callbacks while Run steps the
 * clock in frames of 1/60 s, so their checks sit well to either side of the due time.
 */
#include <gtest/gtest.h>

#include <set>

#include "Data/ToolMgr.h"
#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "Frame/CoDelegator.h"
#include "UI/Framework/UIRootTwoD.h"
#include "WidgetFixture.h"

namespace {

class ToolMgrTest : public widgettest::WidgetTest {};

TEST_F(ToolMgrTest, NormalizeAngleTo90ReducesThenClamps)
{
    struct Case {
        float angle;
        float expected;
    };
    // The angle is first brought into the turn around zero and then cut to -90..90. 270 becomes
    // -90 and 370 becomes 10, while 120 stays as it is and is cut to 90. -180 counts as +180, so
    // it gives 90 and not -90.
    const Case cases[] = {{0, 0},     {45, 45},   {90, 90},   {120, 90},  {180, 90},  {-180, 90},
                          {-45, -45}, {-120, -90}, {270, -90}, {370, 10}, {-350, 10}, {720 + 30, 30}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ToolMgr::NormalizeAngleTo90(c.angle), c.expected) << c.angle;
    }
}

TEST_F(ToolMgrTest, RandomWithExclusionNeverGivesTheExcludedValueAndReachesTheOthers)
{
    std::set<int> seen;
    // With three values left to draw, 2000 rounds make it practically impossible to miss one by
    // chance.
    for (int i = 0; i < 2000; ++i) {
        const int v = ToolMgr::RandomWithExclusion(1, 4, 2);
        ASSERT_NE(v, 2);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 4);
        seen.insert(v);
    }
    EXPECT_EQ(seen, (std::set<int>{1, 3, 4})) << "both ends are included";
    EXPECT_EQ(ToolMgr::RandomWithExclusion(5, 5, 5), 5) << "nothing else to draw: no endless loop";
}

TEST_F(ToolMgrTest, RangesStayWithinTheirBounds)
{
    for (int i = 0; i < 500; ++i) {
        const int r = ToolMgr::Range(3, 6);
        ASSERT_GE(r, 3);
        // The integer range is half-open, so Range(3, 6) gives 3, 4 or 5, unlike
        // RandomWithExclusion, which includes its upper end.
        ASSERT_LT(r, 6) << "max is excluded";
        const float f = ToolMgr::GetRandomFloat(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LT(f, 1.0f);
    }
}

TEST_F(ToolMgrTest, ScreenToUIPutsTheOriginAtTheCentreIn750UnitsAcross)
{
    eng::Canvas::SetScreenSizeOverride(glm::vec2(1080, 2400));
    const float height = 750.0f / 1080 * 2400;  // 1666.67
    EXPECT_NEAR(ToolMgr::curWindowScaleY(), height, 1e-2f);
    struct Case {
        glm::vec2 screen;
        glm::vec2 ui;
    };
    // One pixel is 750 / 1080 units here. The last case is (270 - 540) * 750 / 1080 = -187.5
    // across and a quarter of the height above the centre.
    const Case cases[] = {
        {{540, 1200}, {0, 0}},
        {{0, 0}, {-375, -height / 2}},
        {{1080, 2400}, {375, height / 2}},
        {{270, 1800}, {-187.5f, height / 4}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(uitest::NearVec(ToolMgr::ScreenToUI(c.screen), c.ui, 1e-2f));
    }
}

TEST_F(ToolMgrTest, ScreenToUIFollowsTheInterfaceCanvasOnAWideScreen)
{
    eng::Canvas::SetScreenSizeOverride(glm::vec2(1920, 1080));
    UIRootTwoD::Ensure();
    Frame();
    // The interface keeps its whole design height in view: 1334 units high, wider than 750.
    const float width = 1920.0f * 1334 / 1080;
    EXPECT_NEAR(ToolMgr::curWindowScaleY(), 1334.0f, 1e-2f);
    EXPECT_TRUE(uitest::NearVec(ToolMgr::ScreenToUI({0, 0}), {-width / 2, -667}, 1e-2f));
    EXPECT_TRUE(uitest::NearVec(ToolMgr::ScreenToUI({960, 540}), {0, 0}, 1e-2f));

    // No frame runs between the new size and the call, so the mapping must not rely on a size kept
    // from the last frame.
    eng::Canvas::SetScreenSizeOverride(glm::vec2(1080, 2400));
    EXPECT_TRUE(uitest::NearVec(ToolMgr::ScreenToUI({1080, 2400}), {375, 750.0f / 1080 * 2400 / 2}, 1e-2f))
        << "a resized window is followed at once";
}

TEST_F(ToolMgrTest, TimerFiresOnceAfterItsTimeAndDiesWithAllTweens)
{
    int fired = 0;
    ToolMgr::Timer(0.5f, [&] { ++fired; });
    Run(0.4);
    EXPECT_EQ(fired, 0);
    // 0.4 s and 0.2 s add up to 0.6 s, past the 0.5 s due time; the further second shows that the
    // timer does not repeat.
    Run(0.2);
    EXPECT_EQ(fired, 1);
    Run(1.0);
    EXPECT_EQ(fired, 1);

    ToolMgr::Timer(0.5f, [&] { ++fired; });
    eng::Tweens::KillAll();
    Run(1.0);
    EXPECT_EQ(fired, 1) << "killing every tween cancels a pending timer";
}

TEST_F(ToolMgrTest, DelayCallBackRunsFromTheRoutineHost)
{
    int fired = 0;
    ToolMgr::DelayCallBack([&] { ++fired; }, 0.3f);
    Run(0.2);
    EXPECT_EQ(fired, 0);
    Run(0.2);
    EXPECT_EQ(fired, 1);
}

TEST_F(ToolMgrTest, FindAllFirstChildGivesDirectChildrenInOrder)
{
    eng::GameObject* root = eng::GameObject::Create("Root");
    eng::GameObject* a = eng::GameObject::Create("A", &root->transform());
    eng::GameObject::Create("A1", &a->transform());
    eng::GameObject* b = eng::GameObject::Create("B", &root->transform());
    // B is created last but moved to the front, which tells sibling order from creation order. A1
    // is a grandchild and must not be in the result.
    b->transform().SetAsFirstSibling();
    const std::vector<eng::Transform*> children = ToolMgr::FindAllFirstChild(*root);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(children[0], &b->transform());
    EXPECT_EQ(children[1], &a->transform());
}

TEST_F(ToolMgrTest, UtilSettersChangeOneComponentAndKeepTheRest)
{
    eng::GameObject* go = eng::GameObject::Create("Thing");
    go->transform().SetLocalPosition({1, 2, 3});
    Util::SetPosY(&go->transform(), 9);
    EXPECT_EQ(go->transform().localPosition(), glm::vec3(1, 9, 3));
    Util::SetRotZ(&go->transform(), 30);
    EXPECT_NEAR(go->transform().localEulerAngles().z, 30.0f, 1e-3f);
    Util::SetScale(&go->transform(), 2);
    EXPECT_EQ(go->transform().localScale(), glm::vec3(2));
    Util::SetPosX(nullptr, 1);  // a missing element is ignored
}

}  // namespace
