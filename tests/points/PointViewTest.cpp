/*
 * Drives a board dot together with a gecko that is built fresh for each test: occupancy and
 * marker, the win pop, clearing, and a hit. SetUp empties the local save before the gecko's data
 * and view are made, and the tests then take their dots from the object pool. Time moves through
 * the fixture's Seconds and Frame, so a tween can be checked at a known moment.
 */
#include <memory>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "Board/GeckoInfo.h"
#include "Board/GeckoView.h"
#include "Board/PointView.h"
#include "Data/LocalSave.h"
#include "PointsFixture.h"

namespace {

class PointViewTest : public PointsFixture {
protected:
    void SetUp() override
    {
        PointsFixture::SetUp();
        LocalSave::DeleteAll();
        m_info = std::make_unique<GeckoInfo>(0, 12, LevelType::Main);
        m_gecko = std::make_unique<GeckoView>(eng::GameObject::Create("GeckoBody"), m_info.get());
    }

    static PointView& TakeDot()
    {
        eng::GameObject* go = ObjectPool::Instance().Get("Other", "pr_dot", ObjectPool::Instance().PoolTrans());
        // ASSERT_NE can only stand in a function returning void, so this helper, which returns a
        // reference, has to use EXPECT_NE.
        EXPECT_NE(go, nullptr);
        PointView* dot = go->GetComponent<PointView>();
        EXPECT_NE(dot, nullptr);
        return *dot;
    }

    // Declared before m_gecko, which holds a raw pointer to it: members are destroyed in reverse
    // order, so the view goes first.
    std::unique_ptr<GeckoInfo> m_info;
    std::unique_ptr<GeckoView> m_gecko;
};

TEST_F(PointViewTest, AFreeCellShowsItsMarkerAndAnOccupiedOneDoesNot)
{
    struct Case {
        const char* name;
        bool escaped;
    };
    for (const Case& c : {Case{"a gecko on the board", false}, Case{"a gecko that left in an earlier play", true}}) {
        // Set before SetData, because the expected InUse and marker follow from the flag at that
        // call.
        m_info->SetEscape(c.escaped);
        PointView& dot = TakeDot();
        dot.SetData({3, 7}, m_gecko.get());
        EXPECT_EQ(dot.pos, glm::ivec2(3, 7)) << c.name;
        EXPECT_EQ(dot.geckoView(), m_gecko.get()) << c.name;
        EXPECT_EQ(dot.InUse, !c.escaped) << c.name;
        EXPECT_EQ(dot.MarkerShown(), c.escaped) << c.name;
        dot.ClearData();
    }
    PointView& dot = TakeDot();
    m_info->SetEscape(false);
    dot.SetData({0, 0}, m_gecko.get());
    dot.SetUse(false);
    EXPECT_FALSE(dot.InUse);
    EXPECT_TRUE(dot.MarkerShown()) << "the gecko has crawled off this cell";
    dot.SetUse(true);
    EXPECT_TRUE(dot.InUse);
    EXPECT_FALSE(dot.MarkerShown());
}

TEST_F(PointViewTest, TheWinPopGrowsThenVanishesAndTheNextLevelStartsAtFullSize)
{
    PointView& dot = TakeDot();
    dot.SetData({1, 1}, m_gecko.get());
    dot.AniPlay();
    Seconds(PointView::POP_SECONDS);
    EXPECT_NEAR(dot.transform().localScale().x, PointView::POP_SCALE, 0.03f);
    // The pop has two halves of POP_SECONDS, up to POP_SCALE and then down to zero. The extra
    // Frame leaves room for rounding to whole frames.
    Seconds(PointView::POP_SECONDS);
    Frame();
    EXPECT_EQ(dot.transform().localScale(), glm::vec3(0.0f));
    EXPECT_FALSE(dot.tween.IsActive());

    dot.ClearData();
    EXPECT_FALSE(dot.gameObject().activeSelf());
    EXPECT_EQ(ObjectPool::Instance().IdleCount("pr_dot(Clone)"), 1u);
    PointView& again = TakeDot();
    ASSERT_EQ(&again, &dot) << "the pool hands the same dot out again";
    again.SetData({4, 2}, m_gecko.get());
    // The dot went into the pool at scale zero, so SetData has to restore the size or the reused
    // dot would be invisible.
    EXPECT_EQ(again.transform().localScale(), glm::vec3(1.0f));
}

TEST_F(PointViewTest, ClearingStopsAPopHalfWay)
{
    PointView& dot = TakeDot();
    dot.SetData({1, 1}, m_gecko.get());
    dot.AniPlay();
    Seconds(0.1);
    const glm::vec3 halfWay = dot.transform().localScale();
    dot.ClearData();
    Seconds(0.5);
    // Compared exactly: if the tween were still running, 30 more frames would have moved the
    // scale.
    EXPECT_EQ(dot.transform().localScale(), halfWay);
    EXPECT_EQ(dot.geckoView(), nullptr);
}

TEST_F(PointViewTest, AStrikeOnTheDotReachesItsGecko)
{
    PointView& dot = TakeDot();
    dot.SetData({2, 5}, m_gecko.get());
    ASSERT_FALSE(m_gecko->isHit);
    dot.OnHit({1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(m_gecko->isHit);
}

}  // namespace
