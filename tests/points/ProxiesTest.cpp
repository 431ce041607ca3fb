/*
 * Checks the small components that dress up board and home scene objects: hole colour, red
 * outline, difficulty colours, blinking line and sleeping gecko. Pooled objects are fetched or
 * built by hand, given data, and then cleared to see that they return to the pool. The timed ones
 * are run through the fixture's frame loop and compared with values worked out beforehand.
 */
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "Board/GeckoRedOutlineProxy.h"
#include "Board/HoleProxy.h"
#include "Board/LevelColorProxy.h"
#include "Board/LineRendererBlink.h"
#include "Board/SleepGeckoProxy.h"
#include "engine/ui/Animator.h"
#include "engine/world/LineRenderer.h"
#include "engine/world/Material.h"
#include "engine/world/Mesh.h"
#include "engine/world/MeshFilter.h"
#include "engine/world/MeshRenderer.h"
#include "PointsFixture.h"

namespace {

class ProxiesTest : public PointsFixture {};

TEST_F(ProxiesTest, TheHoleTakesTheColourOfTheGeckoThatSinks)
{
    eng::GameObject* go = ObjectPool::Instance().Get("Other", "Hole", ObjectPool::Instance().PoolTrans());
    ASSERT_NE(go, nullptr);
    HoleProxy* hole = go->GetComponent<HoleProxy>();
    ASSERT_NE(hole, nullptr);
    ASSERT_TRUE(hole->mesh);
    ASSERT_EQ(hole->materials.size(), 7u);
    for (int colour = 0; colour < 7; ++colour) {
        hole->SetData(colour);
        EXPECT_EQ(hole->mesh->sharedMaterial(), hole->materials[static_cast<std::size_t>(colour)]);
    }
    LogCapture log;
    // 7 is one past the last index. The loop above ended on colour 6, so that material must still
    // be on the mesh, and the bad value shows up in the log.
    hole->SetData(7);
    EXPECT_EQ(hole->mesh->sharedMaterial(), hole->materials[6]) << "an unknown colour changes nothing";
    EXPECT_TRUE(log.Contains("no material for colour 7"));

    hole->ClearData();
    EXPECT_FALSE(go->activeSelf());
    // Idle objects are counted under the instance name with its "(Clone)" suffix, not under the
    // template name given to Get.
    EXPECT_EQ(ObjectPool::Instance().IdleCount("Hole(Clone)"), 1u);
}

TEST_F(ProxiesTest, ARedOutlineTakesTheTailMeshOnlyOnTheTailAndGoesBackToThePool)
{
    auto body = std::make_shared<eng::Mesh>("body");
    auto tail = std::make_shared<eng::Mesh>("tail");
    eng::GameObject* node = eng::GameObject::Create("GeckoBodyPoint");
    // Built by hand rather than fetched, but named like a pooled instance, since the idle count
    // below is looked up by that name. The parent node shows that ClearData really moves the
    // outline under the pool.
    eng::GameObject* go = eng::GameObject::Create("GeckoRedOutline(Clone)", &node->transform());
    // Added before the proxy, whose meshFilter is used below without the test ever setting it.
    go->AddComponent<eng::MeshFilter>();
    auto* outline = go->AddComponent<GeckoRedOutlineProxy>();
    outline->meshes = {body, tail};
    // True picks the second mesh, the tail, and false the first, so the order in meshes matters.
    outline->SetData(true);
    EXPECT_EQ(outline->meshFilter->sharedMesh(), tail);
    outline->SetData(false);
    EXPECT_EQ(outline->meshFilter->sharedMesh(), body);

    outline->ClearData();
    EXPECT_EQ(go->transform().parent(), ObjectPool::Instance().PoolTrans());
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(ObjectPool::Instance().IdleCount("GeckoRedOutline(Clone)"), 1u);
}

// Uses plain TEST because the proxy is created as an ordinary object and needs no world or pool.
TEST(LevelColorProxyTest, EveryDifficultyHasItsColour)
{
    const LevelColorProxy proxy;
    struct Case {
        LevelDifficulty difficulty;
        const char* colour;
    };
    for (const Case& c : {Case{LevelDifficulty::Normal, "#FFFFFF"}, Case{LevelDifficulty::Hard, "#2917FF"},
                          Case{LevelDifficulty::SuperHard, "#FF2BCF"}, Case{LevelDifficulty::Nightmare, "#000843"}}) {
        EXPECT_EQ(proxy.GetColor(c.difficulty), c.colour);
    }
    // The table covers four difficulties; a further entry in the dictionary would fail here until
    // a case is added for it.
    EXPECT_EQ(proxy.levelColorDic.size(), 4u);
}

TEST_F(ProxiesTest, ABlinkingLineRunsBetweenItsAlphasTwiceASecondOnItsOwnMaterial)
{
    auto shared = std::make_shared<eng::Material>("line", glm::vec4(1.0f, 0.9f, 0.5f, 1.0f));
    eng::GameObject* go = eng::GameObject::Create("Trail");
    go->AddComponent<eng::LineRenderer>()->SetSharedMaterial(shared);
    auto* blink = go->AddComponent<LineRendererBlink>();
    ASSERT_TRUE(blink->lineMaterial);
    // The blink works on a material of its own. If it wrote its alpha to the shared one, every
    // line using that material would fade along with it.
    EXPECT_NE(blink->lineMaterial, shared);
    EXPECT_EQ(go->GetComponent<eng::LineRenderer>()->sharedMaterial(), blink->lineMaterial);

    struct Sample {
        float seconds;
        float alpha;
    };
    // 0.6 at the start, 1 at a quarter period (1/8 s), 0.2 at three quarters, and so on.
    for (const Sample& s : std::vector<Sample>{{0.0f, 0.6f}, {0.125f, 1.0f}, {0.375f, 0.2f}, {0.625f, 1.0f},
                                               {0.875f, 0.2f}, {1.0f, 0.6f}}) {
        EXPECT_NEAR(blink->AlphaAt(s.seconds), s.alpha, 1e-4f) << s.seconds << " s";
    }
    Seconds(0.125);
    // Compared through the component's own timer, because 0.125 s is seven and a half frames and
    // the clock cannot stop exactly there.
    EXPECT_NEAR(blink->lineMaterial->color.w, blink->AlphaAt(blink->timer), 1e-6f);
    EXPECT_FLOAT_EQ(blink->lineMaterial->color.x, 1.0f) << "the colour itself stays";
    EXPECT_FLOAT_EQ(shared->color.w, 1.0f) << "the shared material is untouched";
}

TEST_F(ProxiesTest, ALineWithoutMaterialCannotBlink)
{
    LogCapture log;
    eng::GameObject* go = eng::GameObject::Create("Trail");
    go->AddComponent<eng::LineRenderer>();
    // Adding the component is enough to log the message and switch it off; no frame has to run.
    auto* blink = go->AddComponent<LineRendererBlink>();
    EXPECT_TRUE(log.Contains("LineRenderer 未分配材质球！"));
    EXPECT_FALSE(blink->enabled());
    EXPECT_FALSE(blink->lineMaterial);
}

TEST_F(ProxiesTest, ASleepingGeckoTakesOneOfTwoPosesAndStirsEveryFifteenSeconds)
{
    eng::GameObject* go = eng::GameObject::Create("SleepGecko");
    // Kept inactive while it is put together, so the first activation comes when the animator
    // already has its states and default.
    go->SetActive(false);
    auto* animator = go->AddComponent<eng::Animator>();
    animator->AddParameter("Sleep_1", eng::Animator::ParameterType::Bool);
    for (const char* state : {"GeckoSleep_1", "GeckoSleep_2", "GeckoClickSleep_1"}) {
        eng::Animator::State s;
        s.name = state;
        animator->AddState(s);
    }
    animator->SetDefaultState("GeckoSleep_1");
    auto* sleeper = go->AddComponent<SleepGeckoProxy>();
    for (int round = 0; round < 8; ++round) {
        // Switching off and on makes the sleeper settle on a pose again. Eight rounds give both
        // poses a chance, but the test accepts any mix of the two, since it only asks that the
        // Bool parameter agrees with the pose.
        go->SetActive(false);
        go->SetActive(true);
        const std::string& pose = animator->GetCurrentState();
        ASSERT_TRUE(pose == "GeckoSleep_1" || pose == "GeckoSleep_2") << pose;
        EXPECT_EQ(animator->GetBool("Sleep_1"), pose == "GeckoSleep_1");
    }
    // Starting from zero, 14.9 s stays just short of the fifteen and the next 0.2 s passes it, to
    // about 15.1 s. A timer below 0.2 afterwards shows that it began again when the gecko stirred.
    sleeper->time = 0.0f;
    Seconds(14.9);
    EXPECT_NE(animator->GetCurrentState(), "GeckoClickSleep_1");
    Seconds(0.2);
    EXPECT_EQ(animator->GetCurrentState(), "GeckoClickSleep_1");
    EXPECT_LT(sleeper->time, 0.2f);
}

}  // namespace
