/*
 * Drives the shared object pool with the Dot template from the fixture assets and checks which
 * object each Get hands out. Objects go round a loop: Get clones or reuses one, Recycle
 * deactivates it and parks it under the pool's own transform, and a later Get wakes it again. The
 * tests compare raw pointers to tell a reused object from a new clone. Pool and world outlive a
 * test, so the fixture empties both around each one.
 */
#include <gtest/gtest.h>

#include "Data/ObjectPool.h"
#include "engine/core/World.h"
#include "engine/res/Resources.h"

namespace {

class ObjectPoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old root is read before SetRoot replaces it, so that TearDown can put it back for
        // other tests in the same process.
        m_oldRoot = eng::Resources::Root();
        eng::Resources::SetRoot(std::filesystem::path(GECKO_TEST_FIXTURES) / "assets");
        eng::World::Get().Reset();
        ObjectPool::Instance().Clear();
        ObjectPool::Instance().Init();
    }
    void TearDown() override
    {
        ObjectPool::Instance().Clear();
        eng::World::Get().Reset();
        eng::Resources::SetRoot(m_oldRoot);
    }
    std::filesystem::path m_oldRoot;
};

TEST_F(ObjectPoolTest, RecycledObjectIsReusedFirstThenANewOneIsMade)
{
    ObjectPool& pool = ObjectPool::Instance();
    eng::GameObject* first = pool.Get("Test", "Dot");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->name(), "Dot(Clone)");
    EXPECT_NE(first->transform().Find("dot"), nullptr);

    // Moved off the origin on purpose: without this the position check further down would pass
    // even if Get reset nothing.
    first->transform().SetLocalPosition({7, 7, 7});
    pool.Recycle(first);
    EXPECT_FALSE(first->activeSelf());
    EXPECT_EQ(first->transform().parent(), pool.PoolTrans());

    eng::GameObject* again = pool.Get("Test", "Dot");
    eng::GameObject* fresh = pool.Get("Test", "Dot");
    EXPECT_EQ(again, first);
    EXPECT_NE(fresh, first);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(again->name(), "Dot(Clone)");
    EXPECT_EQ(again->transform().localPosition(), glm::vec3(0)) << "isResetPos puts it at the origin";
}

TEST_F(ObjectPoolTest, ObjectsComeBackUnderTheRequestedParentInIdleOrder)
{
    ObjectPool& pool = ObjectPool::Instance();
    eng::GameObject* board = eng::GameObject::Create("Board");
    eng::GameObject* a = pool.Get("Test", "Dot", &board->transform());
    eng::GameObject* b = pool.Get("Test", "Dot", &board->transform());
    // Recycled in the opposite order to their creation, so getting b first shows that time spent
    // idle decides, not age.
    pool.Recycle(b);
    pool.Recycle(a);
    EXPECT_EQ(pool.Get("Test", "Dot", &board->transform()), b) << "the longest idle goes first";
    EXPECT_EQ(pool.Get("Test", "Dot", &board->transform()), a);
    EXPECT_EQ(a->transform().parent(), &board->transform());
}

TEST_F(ObjectPoolTest, ASecondRecycleOfAnIdleObjectIsRefused)
{
    ObjectPool& pool = ObjectPool::Instance();
    eng::GameObject* dot = pool.Get("Test", "Dot");
    pool.Recycle(dot);
    pool.Recycle(dot);
    EXPECT_EQ(pool.IdleCount("Dot(Clone)"), 1u);
    EXPECT_EQ(pool.Get("Test", "Dot"), dot);
    // The one idle entry was used up by the Get before, so this call has to make a new clone.
    EXPECT_NE(pool.Get("Test", "Dot"), dot) << "never handed out twice";
}

TEST_F(ObjectPoolTest, ClearForgetsIdleObjectsAndTemplates)
{
    ObjectPool& pool = ObjectPool::Instance();
    eng::GameObject* dot = pool.Get("Test", "Dot");
    pool.Recycle(dot);
    pool.Clear();
    EXPECT_EQ(pool.IdleCount("Dot(Clone)"), 0u);
    EXPECT_NE(pool.Get("Test", "Dot"), dot);
}

TEST_F(ObjectPoolTest, MissingTemplateGivesNoObject)
{
    EXPECT_EQ(ObjectPool::Instance().Get("Test", "NoSuchTemplate"), nullptr);
}

TEST_F(ObjectPoolTest, ObjectsDestroyedWhileIdleAreSkipped)
{
    ObjectPool& pool = ObjectPool::Instance();
    eng::GameObject* dot = pool.Get("Test", "Dot");
    pool.Recycle(dot);
    // Recycle has already listed dot as idle, so the next Get meets an entry whose object is gone
    // and must still return a live, active one.
    eng::GameObject::DestroyImmediate(dot);
    eng::GameObject* next = pool.Get("Test", "Dot");
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->activeSelf());
}

}  // namespace
