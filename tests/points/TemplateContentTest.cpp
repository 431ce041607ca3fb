/*
 * Fetches the real templates through the object pool and checks what they contain: meshes,
 * colliders, materials, child names and animator states. Code elsewhere finds these parts by name
 * or index, so a renamed child or a reordered material would break it without a compile error. The
 * eating effects are also played over time and recycled, to see that they finish and can start
 * again.
 */
#include <string>
#include <vector>

#include <fmt/format.h>
#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "Board/HoleProxy.h"
#include "Board/LineRendererBlink.h"
#include "Board/PointView.h"
#include "Board/SleepGeckoProxy.h"
#include "engine/physics/Collider.h"
#include "engine/ui/Animator.h"
#include "engine/world/LineRenderer.h"
#include "engine/world/Material.h"
#include "engine/world/MeshFilter.h"
#include "engine/world/MeshRenderer.h"
#include "PointsFixture.h"
#include "UI/Framework/ClickProxy.h"

namespace {

class TemplateContentTest : public PointsFixture {};

// Every renderer below an object has a mesh to draw.
void ExpectMeshes(const eng::GameObject& root, const std::string& what)
{
    std::vector<eng::MeshFilter*> filters;
    root.GetComponentsInChildren(filters, true);
    for (const eng::MeshFilter* f : filters) {
        EXPECT_TRUE(f->sharedMesh() && f->sharedMesh()->IsValid()) << what << ": " << f->gameObject().name();
    }
}

TEST_F(TemplateContentTest, EveryTemplateOfTheBoardAndItsScenesBuildsWithoutAComplaint)
{
    // A new template of these categories has to be added to this list by hand to be checked; the
    // seven eating effects are numbered from 1, not from 0.
    std::vector<std::pair<std::string, std::string>> templates{
        {"Other", "pr_dot"}, {"Other", PointView::MARKER_TEMPLATE}, {"Other", "Hole"}, {"Scene", "GameScenes"}, {"Scene", "MainUIScenes"},
        {"Scene", "MainCamera"}};
    for (int n = 1; n <= 7; ++n) {
        templates.emplace_back("Particle", fmt::format("holeEatFX_{}", n));
    }
    for (const auto& [category, name] : templates) {
        // A fresh capture for each template, so that a logged error is blamed on the template that
        // caused it.
        LogCapture log;
        eng::GameObject* go = ObjectPool::Instance().Get(category, name);
        // Has to be an ASSERT, since ExpectMeshes dereferences the object.
        ASSERT_NE(go, nullptr) << category << "/" << name;
        EXPECT_FALSE(log.Contains("[error]")) << category << "/" << name << " logged an error";
        ExpectMeshes(*go, name);
    }
}

TEST_F(TemplateContentTest, ADotCanBeTappedAndHasItsMarker)
{
    eng::GameObject* go = ObjectPool::Instance().Get("Other", "pr_dot");
    PointView* dot = go->GetComponent<PointView>();
    ASSERT_NE(dot, nullptr);
    EXPECT_NE(go->GetComponent<ClickProxy>(), nullptr);
    ASSERT_NE(go->GetComponent<eng::Collider>(), nullptr);
    const eng::Bounds box = go->GetComponent<eng::Collider>()->bounds();
    // A cell is one unit wide; 0.99 leaves a little room for rounding.
    EXPECT_GE(box.size().x, 0.99f) << "the whole cell takes the tap";
    EXPECT_GE(box.size().z, 0.99f);
    // The marker is not part of the fetched dot. It appears as a child when SetUse(false) frees
    // the cell, which is why dotGo is tested before and after that call.
    EXPECT_FALSE(dot->dotGo) << "a cell still taken holds no marker";
    dot->SetUse(false);
    ASSERT_TRUE(dot->dotGo);
    EXPECT_EQ(&dot->dotGo->transform().parent()->gameObject(), go);
    EXPECT_NE(dot->dotGo->GetComponent<eng::MeshRenderer>(), nullptr);
    EXPECT_EQ(dot->dotGo->transform().localPosition(), glm::vec3(0.0f, 0.01f, 0.0f)) << "just above the ground";
}

TEST_F(TemplateContentTest, TheHoleRimTakesEachGeckoColourAndGetsDarkerDownwards)
{
    eng::GameObject* go = ObjectPool::Instance().Get("Other", "Hole");
    HoleProxy* hole = go->GetComponent<HoleProxy>();
    ASSERT_NE(hole, nullptr);
    ASSERT_EQ(hole->materials.size(), 7u);
    for (int i = 0; i < 7; ++i) {
        // Hole and gecko materials are matched by index, so entry i of the hole must have the
        // colour of Body_i; a swapped pair would sink a gecko into a hole of the wrong colour.
        const auto body = eng::Material::Load(fmt::format("Gecko/Body_{}", i));
        ASSERT_TRUE(body && hole->materials[static_cast<std::size_t>(i)]);
        EXPECT_EQ(hole->materials[static_cast<std::size_t>(i)]->color, body->color) << "colour " << i;
    }
    // The layers of darkness below the rim: each lower one at least as opaque as the one above.
    eng::Transform* model = go->transform().Find("Model");
    ASSERT_NE(model, nullptr);
    // Starting values for the comparison: the first layer only has to lie below height 1 and have
    // an alpha of at least 0.
    float lastHeight = 1.0f;
    float lastAlpha = 0.0f;
    // Stops at the first number that is not found, so the layers must be named from Pit_0 without
    // a gap. With no layer at all lastAlpha stays 0 and the check for a solid bottom fails.
    for (int k = 0; eng::Transform* pit = model->Find(fmt::format("Pit_{}", k)); ++k) {
        const auto& mesh = pit->gameObject().GetComponent<eng::MeshFilter>()->sharedMesh();
        // The colour of the first vertex stands for the whole layer.
        const float alpha = mesh->colors().front().w;
        EXPECT_LT(pit->position().y, lastHeight);
        EXPECT_GE(alpha, lastAlpha);
        lastHeight = pit->position().y;
        lastAlpha = alpha;
    }
    EXPECT_FLOAT_EQ(lastAlpha, 1.0f) << "the bottom is solid";
    EXPECT_LT(lastHeight, -3.5f) << "deep enough for the head of a four-cell gecko";
}

TEST_F(TemplateContentTest, AnEatingEffectIsOverWellBeforeItGoesBackToThePool)
{
    for (int n = 1; n <= 7; ++n) {
        eng::GameObject* fx = ObjectPool::Instance().Get("Particle", fmt::format("holeEatFX_{}", n));
        // 12 frames into the effect one child with a scale above zero is enough, as the pieces
        // need not all show at the same moment.
        Seconds(0.2);
        bool anyShown = false;
        for (int i = 0; i < fx->transform().childCount(); ++i) {
            anyShown = anyShown || fx->transform().GetChild(i)->localScale().x > 0.0f;
        }
        EXPECT_TRUE(anyShown) << n << " bursts";
        // Brings the total to 0.8 s, when every child must have shrunk to zero.
        Seconds(0.6);
        for (int i = 0; i < fx->transform().childCount(); ++i) {
            EXPECT_FLOAT_EQ(fx->transform().GetChild(i)->localScale().x, 0.0f) << n << " is gone after 0.8 s";
        }
        // Taken again from the pool it plays again.
        ObjectPool::Instance().Recycle(fx);
        eng::GameObject* again = ObjectPool::Instance().Get("Particle", fmt::format("holeEatFX_{}", n));
        // Getting the same object back proves that it was reused, and lets the checks below go on
        // reading fx. Its children were all at scale zero when it was recycled, so a visible one
        // means the effect restarted.
        ASSERT_EQ(again, fx);
        Seconds(0.2);
        anyShown = false;
        for (int i = 0; i < fx->transform().childCount(); ++i) {
            anyShown = anyShown || fx->transform().GetChild(i)->localScale().x > 0.0f;
        }
        EXPECT_TRUE(anyShown) << n << " bursts again";
    }
}

TEST_F(TemplateContentTest, TheBoardSceneHasItsSortingRootAndTheHomeSceneItsSleepersAndFireflies)
{
    eng::GameObject* board = ObjectPool::Instance().Get("Scene", "GameScenes");
    eng::Transform* sorting = board->transform().Find("Sorting");
    ASSERT_NE(sorting, nullptr);
    EXPECT_EQ(sorting->position(), glm::vec3(0.0f)) << "dots placed under it keep their world cells";

    eng::GameObject* home = ObjectPool::Instance().Get("Scene", "MainUIScenes");
    std::vector<SleepGeckoProxy*> sleepers;
    home->GetComponentsInChildren(sleepers);
    // Without this an empty list would let the loop below pass with nothing checked; the same goes
    // for the blinking lines.
    ASSERT_FALSE(sleepers.empty());
    for (const SleepGeckoProxy* s : sleepers) {
        ASSERT_TRUE(s->animator);
        // The animator must know all three names: the two resting poses and the stirring one.
        for (const char* state : {"GeckoSleep_1", "GeckoSleep_2", "GeckoClickSleep_1"}) {
            EXPECT_TRUE(s->animator->HasState(state)) << state;
        }
    }
    std::vector<LineRendererBlink*> blinks;
    home->GetComponentsInChildren(blinks);
    ASSERT_FALSE(blinks.empty());
    for (const LineRendererBlink* b : blinks) {
        EXPECT_TRUE(b->lineMaterial) << b->gameObject().name();
        // A blink that finds no material switches itself off, so being enabled also shows that the
        // line was given one.
        EXPECT_TRUE(b->enabled());
    }
}

}  // namespace
