/*
 * Checks pooled effects and the switch between the home scene and the board scene, driven by
 * messages as well as by direct calls. The fixture points the resource root at the test data and
 * refills the shared object pool, so each test starts from known pool contents. An effect request
 * travels from the message through FxMgr to an object under the pool's transform, which goes idle
 * once its time is up.
 */
#include <gtest/gtest.h>

#include "Data/ObjectPool.h"
#include "engine/res/Resources.h"
#include "Frame/Send.h"
#include "Meta/FxMgr.h"
#include "Meta/WorldViewMgr.h"
#include "WidgetFixture.h"

namespace {

class FxWorldView : public widgettest::WidgetTest {
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        // The old root is read before it is replaced, so that TearDown can put it back for later
        // tests.
        m_oldRoot = eng::Resources::Root();
        eng::Resources::SetRoot(std::filesystem::path(GECKO_TEST_FIXTURES) / "widgets");
        ObjectPool::Instance().Clear();
        ObjectPool::Instance().Init();
    }
    void TearDown() override
    {
        FxMgr::Instance().ClearMsg();
        WorldViewMgr::Instance().ClearMsg();
        // The pool is emptied while the base fixture is still up, and the resource root is
        // restored last.
        ObjectPool::Instance().Clear();
        WidgetTest::TearDown();
        eng::Resources::SetRoot(m_oldRoot);
    }
    std::filesystem::path m_oldRoot;
};

TEST_F(FxWorldView, EffectPlaysWhereAskedAndIsBackInThePoolAfterTwoSeconds)
{
    FxMgr::Instance().InitMsg();
    const glm::vec3 where{3, 0.5f, 4};
    Send::SendMsg(SendType::FxPlay, {SendValue("TestFx"), SendValue(where)});
    ASSERT_EQ(ObjectPool::Instance().IdleCount("TestFx(Clone)"), 0u);

    eng::GameObject* fx = nullptr;
    std::vector<eng::Transform*> all;
    for (int i = 0; i < ObjectPool::Instance().PoolTrans()->childCount(); ++i) {
        eng::GameObject& child = ObjectPool::Instance().PoolTrans()->GetChild(i)->gameObject();
        if (child.name() == "TestFx(Clone)") {
            fx = &child;
        }
    }
    ASSERT_NE(fx, nullptr);
    EXPECT_TRUE(fx->activeSelf());
    EXPECT_TRUE(uitest::NearVec(glm::vec2(fx->transform().position().x, fx->transform().position().z), {3, 4}));

    // The two runs bracket the two-second mark: active at 1.9 s, returned at 2.1 s.
    Run(1.9);
    EXPECT_TRUE(fx->activeSelf()) << "still playing before two seconds";
    Run(0.2);
    EXPECT_FALSE(fx->activeSelf());
    EXPECT_EQ(ObjectPool::Instance().IdleCount("TestFx(Clone)"), 1u);

    // The next request reuses it.
    EXPECT_EQ(FxMgr::Instance().Play("TestFx", where), fx);
}

TEST_F(FxWorldView, MissingEffectIsSkipped)
{
    EXPECT_EQ(FxMgr::Instance().Play("NoSuchFx", {0, 0, 0}), nullptr);
}

TEST_F(FxWorldView, BoardSceneShowsDuringALevelAndHomeSceneOtherwise)
{
    WorldViewMgr& mgr = WorldViewMgr::Instance();
    mgr.Init();
    const WorldView& view = mgr.GetWorldView();
    ASSERT_TRUE(view.go);
    ASSERT_NE(mgr.MainUiGo(), nullptr);
    ASSERT_NE(view.SortingTran, nullptr);
    EXPECT_EQ(view.SortingTran->gameObject().name(), "Sorting");

    struct Step {
        SendType message;
        bool boardShown;
    };
    // Each message is sent twice, so the switch is tested in both directions and also when home is
    // already showing.
    const Step steps[] = {{SendType::ShowMainUIScene, false}, {SendType::GameStart, true},
                          {SendType::ShowMainUIScene, false}, {SendType::GameStart, true}};
    EXPECT_FALSE(view.go->activeSelf()) << "starts on the home scene";
    EXPECT_TRUE(mgr.MainUiGo()->activeSelf());
    for (const Step& s : steps) {
        Send::SendMsg(s.message);
        EXPECT_EQ(view.go->activeSelf(), s.boardShown);
        EXPECT_EQ(mgr.MainUiGo()->activeSelf(), !s.boardShown);
    }
}

}  // namespace
