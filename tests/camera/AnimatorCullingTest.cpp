/*
 * Checks which gecko parts keep animating: a part the camera sees may, one outside the view stops
 * and hides its eyes, and no more than fifteen run at once. The fixture looks straight down on the
 * board, builds parts with an animator, an optional mesh and two eyes, and drives the manager by
 * hand after each frame. Some tests register parts and look at the manager's choice, others ask a
 * part alone whether it is in view. The final test covers the random choice without any scene.
 */
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include "Camera/AnimatorCullingByCamera.h"
#include "Camera/AnimatorCullingManager.h"
#include "CameraFixture.h"
#include "engine/ui/Animator.h"
#include "engine/world/MeshBuilder.h"
#include "engine/world/MeshFilter.h"
#include "engine/world/MeshRenderer.h"

namespace {

// A gecko head: an animation, a drawn mesh and two eyes.
struct Part {
    AnimatorCullingByCamera* culler = nullptr;
    eng::Animator* animator = nullptr;
    std::vector<eng::GameObject*> eyes;
};

// Camera fixture with a view from above and a manager that is not part of the scene, so culling
// happens only when a test calls for it.
class AnimatorCullingTest : public CameraFixture {
protected:
    void SetUp() override
    {
        CameraFixture::SetUp();
        m_camera = eng::GameObject::Create("Main Camera");
        // Placed 40 up and turned 90 degrees about x, so it looks down on the x-z plane. An
        // orthographic size of 10 is half the height: z from -10 to 10 is in view.
        m_camera->transform().SetPosition({0.0f, 40.0f, 0.0f});
        m_camera->transform().SetEulerAngles({90.0f, 0.0f, 0.0f});
        m_camera->AddComponent<eng::Camera>()->orthographicSize = 10.0f;
        m_head = eng::MeshBuilder("head").AddDisc(0.3f, 12).Build();
    }

    Part MakePart(glm::vec3 at, bool withRenderer = true)
    {
        eng::GameObject* go = eng::GameObject::Create("GeckoHead1_top");
        go->transform().SetPosition(at);
        Part p;
        p.animator = go->AddComponent<eng::Animator>();
        // With no renderer there are no bounds to test, and the part has to be judged by its
        // position alone.
        if (withRenderer) {
            go->AddComponent<eng::MeshFilter>()->SetSharedMesh(m_head);
            go->AddComponent<eng::MeshRenderer>();
        }
        p.culler = go->AddComponent<AnimatorCullingByCamera>();
        for (const char* name : {"EyeL", "EyeR"}) {
            eng::GameObject* eye = eng::GameObject::Create(name, &go->transform());
            // Deliberately not 1: eyes brought back at full size instead of their authored size
            // would be noticed.
            eye->transform().SetLocalScale(glm::vec3(0.8f));
            p.culler->eyeTransforms.emplace_back(eye);
            p.eyes.push_back(eye);
        }
        return p;
    }

    // A frame, then the culling pass the board runs after every frame's updates.
    void Step()
    {
        Frame();
        // Has to follow the frame, so that the choice rests on where the parts and the camera are
        // now.
        m_manager.LateUpdate();
    }

    static int Animating(const std::vector<Part>& parts)
    {
        return static_cast<int>(std::count_if(parts.begin(), parts.end(), [](const Part& p) { return p.animator->enabled(); }));
    }

    AnimatorCullingManager m_manager;
    eng::GameObject* m_camera = nullptr;
    std::shared_ptr<eng::Mesh> m_head;
};

TEST_F(AnimatorCullingTest, VisiblePartsAnimateAndAPartLeavingTheViewStopsAndHidesItsEyes)
{
    std::vector<Part> parts;
    // The parts stand at z = -9, -7 and so on up to 9, all inside the view, and ten stay below the
    // limit of fifteen.
    for (int i = 0; i < 10; ++i) {
        parts.push_back(MakePart({0.0f, 0.5f, -9.0f + 2.0f * static_cast<float>(i)}));
        m_manager.RegisterAnimator(parts.back().culler);
    }
    Step();
    EXPECT_EQ(Animating(parts), 10);
    EXPECT_EQ(m_manager.ActiveCount(), 10u);

    const Part& leaving = parts[3];
    // The view reaches only about 5.6 to either side, so x = 20 is well outside.
    leaving.culler->transform().SetPosition({20.0f, 0.5f, 0.0f});
    Step();
    EXPECT_FALSE(leaving.animator->enabled());
    // Eyes are hidden by scaling them to zero.
    EXPECT_EQ(leaving.eyes[0]->transform().localScale(), glm::vec3(0.0f));
    EXPECT_EQ(Animating(parts), 9);

    leaving.culler->transform().SetPosition({0.0f, 0.5f, 0.0f});
    Step();
    EXPECT_TRUE(leaving.animator->enabled());
    EXPECT_EQ(leaving.eyes[1]->transform().localScale(), glm::vec3(0.8f)) << "the eyes come back as authored";
}

// A resting part keeps its last answer while nothing moves: a camera that pans or zooms must still reach it.
TEST_F(AnimatorCullingTest, ARestingPartFollowsACameraThatPansOrZooms)
{
    struct Case {
        const char* name;
        void (*move)(eng::GameObject& camera);
        bool inViewAfter;
    };
    // In each case the part itself stays put. After the zoom the view ends at z = 2 and the part
    // is at 6, so it must drop out without having moved.
    const Case cases[] = {
        {"nothing moves", [](eng::GameObject&) {}, true},
        {"the camera pans away", [](eng::GameObject& c) { c.transform().SetPosition({40.0f, 40.0f, 0.0f}); }, false},
        {"the camera zooms in past it",
         [](eng::GameObject& c) { c.GetComponent<eng::Camera>()->orthographicSize = 2.0f; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_camera->transform().SetPosition({0.0f, 40.0f, 0.0f});
        m_camera->GetComponent<eng::Camera>()->orthographicSize = 10.0f;
        Part part = MakePart({0.0f, 0.5f, 6.0f});
        // Two steps, so that the part is at rest with a settled answer before the camera moves.
        Step();
        Step();
        ASSERT_TRUE(part.culler->IsInView());
        c.move(*m_camera);
        Step();
        EXPECT_EQ(part.culler->IsInView(), c.inViewAfter);
        eng::GameObject::DestroyImmediate(&part.culler->gameObject());
    }
}

TEST_F(AnimatorCullingTest, AtMostFifteenAnimateAndTheChoiceHoldsWhileTheViewDoesNotChange)
{
    std::vector<Part> parts;
    for (int i = 0; i < 20; ++i) {
        // Five columns by four rows: i = 7 gives x = 0 and z = -3. All twenty lie within the view,
        // five more than may animate.
        const float x = -4.0f + 2.0f * static_cast<float>(i % 5);
        const float z = -6.0f + 3.0f * static_cast<float>(i / 5);
        parts.push_back(MakePart({x, 0.5f, z}));
        m_manager.RegisterAnimator(parts.back().culler);
    }
    Step();
    ASSERT_EQ(Animating(parts), 15);
    auto chosen = [&] {
        std::set<const AnimatorCullingByCamera*> on;
        for (const Part& p : parts) {
            if (p.animator->enabled()) {
                on.insert(p.culler);
            }
        }
        return on;
    };
    const auto first = chosen();
    // Twenty parts allow 15504 different choices of fifteen, so a new draw on every frame would
    // show up at once.
    for (int i = 0; i < 30; ++i) {
        Step();
        ASSERT_EQ(chosen(), first) << "frame " << i;
    }
    for (const Part& p : parts) {
        if (!first.count(p.culler)) {
            EXPECT_EQ(p.eyes[0]->transform().localScale(), glm::vec3(0.0f)) << "a resting part shows no eyes";
        }
    }
    // One more part in view is a new choice, still of fifteen.
    parts.push_back(MakePart({0.0f, 0.5f, 8.0f}));
    m_manager.RegisterAnimator(parts.back().culler);
    Step();
    // The newcomer makes 21 candidates, and the limit must hold for the new choice as well.
    EXPECT_EQ(Animating(parts), 15);
    EXPECT_EQ(m_manager.ActiveCount(), 15u);
}

TEST_F(AnimatorCullingTest, LeavingTheLevelForgetsEveryPart)
{
    std::vector<Part> parts{MakePart({0, 0.5f, 0}), MakePart({1, 0.5f, 0})};
    for (const Part& p : parts) {
        m_manager.RegisterAnimator(p.culler);
        m_manager.RegisterAnimator(p.culler);
    }
    m_manager.RegisterAnimator(nullptr);
    EXPECT_EQ(m_manager.RegisteredCount(), 2u) << "nothing and repeats are ignored";
    Step();
    // The manager hears this through the message bus and drops its parts without being called
    // directly.
    Send::SendMsg(SendType::GameOver);
    EXPECT_EQ(m_manager.RegisteredCount(), 0u);
    EXPECT_EQ(m_manager.ActiveCount(), 0u);
    // Out of view, but no longer registered, so the manager must not switch its animator off.
    parts[0].culler->transform().SetPosition({30.0f, 0.5f, 0.0f});
    Step();
    EXPECT_TRUE(parts[0].animator->enabled()) << "an untracked part is left alone";

    // A part destroyed while tracked drops out before it is touched.
    m_manager.RegisterAnimator(parts[1].culler);
    Step();
    // Destroyed without being unregistered. The next pass has to notice the dead entry and remove
    // it before using it.
    eng::GameObject::DestroyImmediate(&parts[1].culler->gameObject());
    Step();
    EXPECT_EQ(m_manager.RegisteredCount(), 0u);
}

TEST_F(AnimatorCullingTest, APartWithoutARendererIsJudgedByItsPositionWithTheMargin)
{
    // The view is 20 high and 20 * 750 / 1334 wide around the origin.
    const float halfWidth = 10.0f * 750.0f / 1334.0f;
    struct Case {
        const char* name;
        float viewportX;
        bool inView;
    };
    // Viewport x runs from 0 at the left edge to 1 at the right. 0.08 beyond the edge still counts
    // as in view and 0.15 no longer does.
    for (const Case& c : std::vector<Case>{{"inside", 0.5f, true},
                                           {"just beyond the edge, within the margin", 1.05f, true},
                                           {"beyond the margin", 1.15f, false},
                                           {"left, within the margin", -0.08f, true}}) {
        // Turns the viewport position back into a world x: 1.05 gives -5.62 + 1.05 * 11.24, about
        // 6.18, a little past the right edge.
        Part p = MakePart({-halfWidth + c.viewportX * 2.0f * halfWidth, 0.5f, 0.0f}, false);
        Frame();
        EXPECT_EQ(p.culler->IsInView(), c.inView) << c.name;
        eng::GameObject::DestroyImmediate(&p.culler->gameObject());
    }
}

TEST(AnimatorCullingChoice, RandomSelectTakesDistinctPartsUpToTheCount)
{
    std::vector<AnimatorCullingByCamera*> list;
    // Supplies twenty distinct addresses to stand for parts. They are only compared and passed on,
    // so the selection must not look behind the pointers.
    std::vector<int> storage(20);
    for (int& s : storage) {
        list.push_back(reinterpret_cast<AnimatorCullingByCamera*>(&s));
    }
    const auto fifteen = AnimatorCullingManager::RandomSelect(list, 15);
    EXPECT_EQ(fifteen.size(), 15u);
    // A set drops repeats, so 15 here means that no part was picked twice.
    EXPECT_EQ(std::set<AnimatorCullingByCamera*>(fifteen.begin(), fifteen.end()).size(), 15u);
    // Asking for more than there are gives the whole list.
    EXPECT_EQ(AnimatorCullingManager::RandomSelect(list, 40).size(), 20u);
    EXPECT_TRUE(AnimatorCullingManager::RandomSelect(list, 0).empty());
    EXPECT_TRUE(AnimatorCullingManager::RandomSelect({}, 15).empty());
}

}  // namespace
