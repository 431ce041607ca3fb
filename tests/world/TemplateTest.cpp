/*
 * Builds a small world from a JSON template and checks that its components took their settings
 * from it. The test starts a screen, instantiates the template and finds its objects by name. It
 * then casts a ray through the camera at them and renders one frame, so the settings are seen in
 * use and not just stored.
 */
#include <memory>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "WorldFixture.h"
#include "engine/core/Prefab.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/SphereCollider.h"
#include "engine/world/LineRenderer.h"
#include "engine/world/MeshFilter.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/WorldRenderer.h"

namespace {

class TemplateTest : public WorldFixture {};

TEST_F(TemplateTest, WorldComponentsComeFromTemplateSettings)
{
    Start(750, 1334);
    const auto node = std::make_shared<const nlohmann::json>(nlohmann::json::parse(R"({
      "name": "Board",
      "children": [
        {"name": "Cam", "position": [2, 20, 3], "rotation": [90, 0, 0],
         "components": [{"type": "Camera", "orthographicSize": 8, "tag": "MainCamera", "clearFlags": "SolidColor",
                         "backgroundColor": "#101820", "depth": 2, "rect": [0, 0, 1, 1]}]},
        {"name": "pr_dot", "position": [2, 0.5, 3],
         "components": [{"type": "BoxCollider", "center": [0, 0.1, 0], "size": [0.8, 0.2, 0.8]},
                        {"type": "MeshFilter", "mesh": "Never/There"},
                        {"type": "MeshRenderer", "sortingOrder": 3}],
         "children": [{"name": "dot", "components": [{"type": "SphereCollider", "radius": 0.25}]}]},
        {"name": "assistLine",
         "components": [{"type": "LineRenderer", "positions": [[0, 0.5, 0], [0, 0.5, 5]], "width": 0.2,
                         "color": "#FF0000", "numCapVertices": 4, "sortingOrder": 1}]}
      ]})"));
    eng::GameObject* board = eng::Prefab::Instantiate(node, nullptr);
    ASSERT_NE(board, nullptr);

    eng::Camera* camera = eng::Camera::main();
    // An ASSERT rather than an EXPECT, since the lines below go through this pointer.
    ASSERT_NE(camera, nullptr);
    EXPECT_FLOAT_EQ(camera->orthographicSize, 8.0f);
    EXPECT_FLOAT_EQ(camera->depth, 2.0f);
    // Half of 750 by 1334 is (375, 667), where a point straight under the camera lands. The depth
    // of 20 is the distance from the camera at height 20 to the point at height 0.
    ExpectNear(camera->WorldToScreenPoint({2, 0, 3}), {375.0f, 667.0f, 20.0f}, 1e-2f, "looks down on (2, 3)");

    auto* line = board->transform().Find("assistLine")->gameObject().GetComponent<eng::LineRenderer>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->positionCount(), 2);
    EXPECT_FLOAT_EQ(line->endWidth, 0.2f);
    EXPECT_EQ(line->sortingOrder, 1);
    EXPECT_EQ(line->endColor, glm::vec4(1, 0, 0, 1));

    eng::Transform* dot = board->transform().Find("pr_dot");
    EXPECT_EQ(dot->gameObject().GetComponent<eng::MeshRenderer>()->sortingOrder, 3);
    EXPECT_EQ(dot->gameObject().GetComponent<eng::MeshFilter>()->sharedMesh(), nullptr);

    // The tap ray through the dot hits the sphere on top of the box first.
    const auto hit = eng::Physics::Raycast(camera->ScreenPointToRay({375.0f, 667.0f}));
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject()->name(), "dot");
    // The dot sits at its parent's height of 0.5, so a sphere of radius 0.25 tops out at 0.75. The
    // box reaches only 0.5 + 0.1 + 0.2 / 2 = 0.7, so a ray from above meets the sphere first.
    EXPECT_NEAR(hit->point.y, 0.75f, 1e-4f);

    eng::WorldRenderer::Render();
    EXPECT_EQ(eng::WorldRenderer::lastStats().drawn, 1) << "the line; the dot has no mesh to draw";
}

}  // namespace
