/*
 * Composes a board scene from generated meshes and lines, renders it headless, saves the picture
 * and then samples a few pixels. Each gecko is grown from a list of cells into a merged body, a
 * head, eyes and a shadow. What covers what rests on three things that must stay in step: the
 * sorting orders, small height offsets, and the order in which parts are added to a mesh.
 * Rendering has to come before the screenshot and the pixel checks, which read its result.
 */
#include <filesystem>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "engine/render/Renderer.h"
#include "engine/world/LineRenderer.h"
#include "engine/world/Material.h"
#include "engine/world/Mesh.h"
#include "engine/world/MeshBuilder.h"
#include "engine/world/MeshCombiner.h"
#include "engine/world/MeshFilter.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/WorldRenderer.h"
#include "support/TempFolder.h"

namespace {

using eng::GameObject;
using eng::Material;
using eng::Mesh;
using eng::MeshBuilder;
using eng::MeshRenderer;

// The rotation applies first, so a shape turns about its own origin and is then moved. A yaw of 90
// degrees turns +z towards +x, which is why headings below are taken as atan2(x, z).
glm::mat4 At(const glm::vec3& p, float yawDegrees = 0.0f)
{
    return glm::rotate(glm::translate(glm::mat4(1.0f), p), glm::radians(yawDegrees), {0, 1, 0});
}

MeshRenderer* Place(const std::string& name, std::shared_ptr<const Mesh> mesh, std::shared_ptr<Material> material,
                    int sortingOrder = 0)
{
    GameObject* go = GameObject::Create(name);
    go->AddComponent<eng::MeshFilter>()->SetSharedMesh(std::move(mesh));
    auto* renderer = go->AddComponent<MeshRenderer>();
    // Without a material the renderer is left with what it has; the board, dots, eyes and shadows
    // rely on this and bring their colours in their vertices.
    if (material) {
        renderer->SetSharedMaterial(std::move(material));
    }
    renderer->sortingOrder = sortingOrder;
    return renderer;
}

// A gecko lying on cells, head first: a shadow, legs, a body of overlapping round segments merged into one mesh
// (all rims first, then all tops, so the outline stays one smooth line), a tapered tail, a head with eyes.
void Gecko(const std::vector<glm::ivec2>& cells, const glm::vec4& color)
{
    // Holds each cell's centre and the midpoint between neighbours, head first, so n cells give 2n
    // - 1 nodes half a unit apart. Cells (1, 7) and (1, 6) give z = 7, 6.5 and 6. A cell's y
    // becomes world z.
    std::vector<glm::vec3> nodes;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const glm::vec3 p(static_cast<float>(cells[i].x), 0.5f, static_cast<float>(cells[i].y));
        if (i > 0) {
            // The last node is still the previous cell's centre here, so the midpoint must go in
            // before the new cell.
            nodes.push_back((nodes.back() + p) * 0.5f);
        }
        nodes.push_back(p);
    }
    auto material = std::make_shared<Material>("body", color);
    // The rim reaches 0.06 further out than the top disc, and that ring is the visible outline.
    // Its grey has no hue, since the gecko's colour sits in the material.
    const auto rim = MeshBuilder().SetColor({0.72f, 0.72f, 0.72f, 1}).AddDisc(0.37f, 20, eng::Shade::Flat()).Build();
    // Tops barely darken at their edge, so neighbours blend into one body.
    eng::Shade soft;
    soft.rim = 0.96f;
    soft.top = 1.1f;
    soft.inset = 0.45f;
    const auto top = MeshBuilder().AddDisc(0.31f, 20, soft).Build();
    // Points from the body out through the tail end. It needs two different cells at least: a
    // single one gives one node, and the index would wrap round below zero.
    const glm::vec3 back = nodes.back() - nodes[nodes.size() - 2];
    const float tailYaw = glm::degrees(std::atan2(back.x, back.z));
    const auto tail = MeshBuilder().AddCapsule(0.55f, 0.3f, 0.06f, 10, soft).Build();
    const auto tailRim = MeshBuilder().SetColor({0.72f, 0.72f, 0.72f, 1}).AddCapsule(0.55f, 0.36f, 0.1f, 10,
                                                                                     eng::Shade::Flat()).Build();
    const auto leg = MeshBuilder().SetColor({0.8f, 0.8f, 0.8f, 1}).AddEllipse(0.1f, 0.2f, 10).Build();
    std::vector<eng::CombineInstance> parts;
    auto legsAt = [&](std::size_t n, float sway) {
        // Clamped so that a short body still gets its legs, at the last node.
        const std::size_t i = std::min(n, nodes.size() - 1);
        // The direction towards the head, taken from the node before; node 0 has none before it,
        // so it borrows the step between nodes 1 and 0.
        const glm::vec3 d = glm::normalize(nodes[std::max<std::size_t>(i, 1) - 1] - nodes[std::max<std::size_t>(i, 1)]);
        // A quarter turn on the ground: heading +z gives +x. The legs sit this way and its
        // opposite, a little lower than the body.
        const glm::vec3 side(d.z, 0.0f, -d.x);
        const float yaw = glm::degrees(std::atan2(d.x, d.z));
        parts.push_back({leg, At(nodes[i] + side * 0.36f - glm::vec3(0, 0.01f, 0), yaw - 40.0f + sway)});
        parts.push_back({leg, At(nodes[i] - side * 0.36f - glm::vec3(0, 0.01f, 0), yaw + 40.0f + sway)});
    };
    legsAt(2, 0.0f);
    // Integer arithmetic picks a node about 60% along: 4 cells make 7 nodes, and 42 / 10 gives
    // node 4, the third cell.
    legsAt(nodes.size() * 6 / 10, 15.0f);
    const glm::vec3 tailAt = nodes.back() + glm::normalize(back) * 0.45f;
    parts.push_back({tailRim, At(tailAt, tailYaw)});
    // Node 0 is skipped here and in the loop for the tops, because the separate head mesh covers
    // it.
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        parts.push_back({rim, At(nodes[i])});
    }
    parts.push_back({tail, At(tailAt, tailYaw)});
    // Runs from the tail to node 1, so tops nearer the head are added later. Testing before the
    // decrement keeps the unsigned index from wrapping: 7 nodes give 6 down to 1.
    for (std::size_t i = nodes.size(); i-- > 1;) {
        parts.push_back({top, At(nodes[i])});
    }
    // The parts already carry world positions, so the object stays at the origin. The material is
    // copied, not moved, as the head needs it too.
    Place("CombinedGeckoMesh", eng::MeshCombiner::CombineMeshes(parts, "CombinedGeckoMesh"), material);

    // Head: on node 0, facing away from node 1; eyes in their own colours.
    const glm::vec3 face = glm::normalize(nodes[0] - nodes[1]);
    const float yaw = glm::degrees(std::atan2(face.x, face.z));
    const auto head = MeshBuilder()
                          .SetColor({0.72f, 0.72f, 0.72f, 1})
                          .AddEllipse(0.4f, 0.44f, 24, eng::Shade::Flat())
                          .SetColor(glm::vec4(1.0f))
                          .AddEllipse(0.34f, 0.38f, 24)
                          .Build();
    MeshRenderer* headRenderer = Place("PR_GeckoHead", head, material);
    // The head is lifted by 0.02 and the eyes by 0.04, so each layer is nearer the camera than the
    // one it should cover.
    headRenderer->transform().SetPosition(nodes[0] + glm::vec3(0, 0.02f, 0));
    headRenderer->transform().SetEulerAngles({0.0f, yaw, 0.0f});
    MeshBuilder eyes;
    // Matrix and colour stay set until changed, so the white and the pupil share one place. The
    // highlight goes last, shifted to the same side in both eyes rather than mirrored, as if lit
    // from one direction.
    for (const float side : {-1.0f, 1.0f}) {
        eyes.SetMatrix(glm::translate(glm::mat4(1.0f), {side * 0.2f, 0.0f, 0.14f}))
            .SetColor({1, 1, 1, 1})
            .AddDisc(0.12f, 16, eng::Shade::Flat())
            .SetColor({0.08f, 0.08f, 0.1f, 1})
            .AddDisc(0.07f, 12, eng::Shade::Flat())
            .SetMatrix(glm::translate(glm::mat4(1.0f), {side * 0.2f - 0.025f, 0.0f, 0.165f}))
            .SetColor({1, 1, 1, 1})
            .AddDisc(0.025f, 8, eng::Shade::Flat());
    }
    MeshRenderer* eyeRenderer = Place("eyes", eyes.Build(), nullptr);
    eyeRenderer->transform().SetPosition(nodes[0] + glm::vec3(0, 0.04f, 0));
    eyeRenderer->transform().SetEulerAngles({0.0f, yaw, 0.0f});

    // One soft shadow per straight run, a little down and to the right.
    MeshBuilder shadow;
    std::size_t runStart = 0;
    // Runs one step past the last cell to close the final run.
    for (std::size_t i = 1; i <= cells.size(); ++i) {
        // The end is tested first, so cells[i] is not read past the list, and comparing two steps
        // takes three cells. For (6,2) (5,2) (4,2) (3,2) (3,3) the step changes at i = 4, closing
        // the run from cell 0 to cell 3.
        const bool turns = i == cells.size() || (i >= 2 && cells[i] - cells[i - 1] != cells[i - 1] - cells[i - 2]);
        if (!turns) {
            continue;
        }
        const glm::vec2 a(cells[runStart]);
        const glm::vec2 b(cells[i - 1]);
        const glm::vec2 mid = (a + b) * 0.5f + glm::vec2(0.08f, -0.1f);
        // The distance between the end cells' centres; nearly a full cell is added below to cover
        // their halves. A run of four cells spans 3 and gets a shadow 3.95 long and 0.95 wide.
        const glm::vec2 span = glm::abs(b - a);
        shadow.SetMatrix(glm::translate(glm::mat4(1.0f), {mid.x, 0.01f, mid.y}))
            .AddSoftShadow(span.x + 0.95f, span.y + 0.95f, 0.45f, 0.22f, {0.1f, 0.15f, 0.1f, 0.28f}, 6);
        // The corner cell ends one run and starts the next, so the two shadows overlap there
        // instead of leaving a gap.
        runStart = i - 1;
    }
    Place("shadow", shadow.Build(), nullptr, -1);
}

class DemoPictureTest : public WorldFixture {};

TEST_F(DemoPictureTest, BoardWithGeckosLinesAndShadows)
{
    Start(750, 1334);
    // Size 7.6 shows 15.2 units of height and about 8.55 of width, just enough for the board's
    // 8.4.
    eng::Camera* camera = TopDownCamera({3.5f, 20.0f, 4.0f}, 7.6f);
    camera->backgroundColor = {0.84f, 0.9f, 0.78f, 1.0f};

    // The board, then a dot on every cell.
    Place("board", MeshBuilder().SetColor({0.93f, 0.96f, 0.88f, 1}).AddRoundedQuad(8.4f, 9.4f, 0.5f, 6).Build(),
          nullptr, -2)
        ->transform()
        .SetPosition({3.5f, 0.0f, 4.0f});
    MeshBuilder dots;
    for (int y = 0; y < 9; ++y) {
        for (int x = 0; x < 8; ++x) {
            dots.SetMatrix(glm::translate(glm::mat4(1.0f), {x, 0.005f, y}))
                .SetColor({0.78f, 0.85f, 0.74f, 1})
                .AddDisc(0.07f, 10, eng::Shade::Flat());
        }
    }
    // The dots share the board's sorting order and lie 0.005 above it.
    Place("dots", dots.Build(), nullptr, -2);

    Gecko({{1, 7}, {1, 6}, {1, 5}, {1, 4}}, {0.36f, 0.74f, 0.36f, 1});
    Gecko({{6, 2}, {5, 2}, {4, 2}, {3, 2}, {3, 3}}, {0.98f, 0.77f, 0.25f, 1});
    Gecko({{4, 7}, {5, 7}, {6, 7}, {6, 6}, {6, 5}}, {0.92f, 0.38f, 0.4f, 1});
    Gecko({{2, 0}, {1, 0}, {0, 0}, {0, 1}}, {0.33f, 0.55f, 0.92f, 1});
    Gecko({{4, 4}, {4, 5}, {3, 5}}, {0.58f, 0.38f, 0.82f, 1});

    // An assist line from the green gecko's head up and off the board, and a rounded hint line.
    auto* assist = GameObject::Create("assistLine")->AddComponent<eng::LineRenderer>();
    // The far end lies well beyond the top of the view at z = 11.6, yet the line must not be
    // culled, since its near part is visible.
    assist->SetPositions(std::vector<glm::vec3>{{1.0f, 0.45f, 7.4f}, {1.0f, 0.45f, 107.0f}});
    assist->startWidth = assist->endWidth = 0.14f;
    assist->startColor = {0.95f, 0.3f, 0.3f, 0.85f};
    assist->endColor = {0.95f, 0.3f, 0.3f, 0.85f};
    assist->numCapVertices = 6;
    assist->sortingOrder = -1;
    auto* hint = GameObject::Create("assistLineGreen")->AddComponent<eng::LineRenderer>();
    hint->SetPositions(std::vector<glm::vec3>{{6.6f, 0.45f, 2.0f}, {7.6f, 0.45f, 2.0f}, {7.6f, 0.45f, 0.4f}});
    hint->startWidth = 0.22f;
    hint->endWidth = 0.08f;
    hint->startColor = {0.2f, 0.85f, 0.45f, 0.9f};
    hint->endColor = {0.2f, 0.85f, 0.45f, 0.3f};
    hint->numCornerVertices = 6;
    hint->numCapVertices = 6;

    eng::WorldRenderer::Render();
    const std::filesystem::path file = TempFolder::PictureFile("gecko-world-demo.png");
    ASSERT_TRUE(eng::Renderer::SaveScreenshot(file));
    EXPECT_TRUE(std::filesystem::exists(file));
    const auto& stats = eng::WorldRenderer::lastStats();
    EXPECT_EQ(stats.culled, 0);
    EXPECT_EQ(stats.drawCalls, 0) << "headless, the world is drawn straight into the screen's pixels";

    // The shadow darkens the board beside a body; the assist line is red over the board.
    const glm::vec3 shadowSpot = camera->WorldToScreenPoint({1.5f, 0.0f, 4.0f});
    const glm::vec3 boardSpot = camera->WorldToScreenPoint({2.5f, 0.0f, 5.5f});
    const glm::vec3 lineSpot = camera->WorldToScreenPoint({1.0f, 0.45f, 8.6f});
    auto pixel = [](const glm::vec3& screen) {
        Uint32 v = 0;
        // Screen points count up from the bottom while SDL's rows count down from the top, so y =
        // 0 becomes row 1333.
        const SDL_Rect r{static_cast<int>(screen.x), 1334 - 1 - static_cast<int>(screen.y), 1, 1};
        SDL_RenderReadPixels(eng::Renderer::Handle(), &r, SDL_PIXELFORMAT_ARGB8888, &v, 4);
        return glm::ivec3((v >> 16) & 255, (v >> 8) & 255, v & 255);
    };
    // Compares the green channel with a margin of 8, so a difference of mere rounding does not
    // pass as a shadow.
    EXPECT_LT(pixel(shadowSpot).y, pixel(boardSpot).y - 8);
    EXPECT_GT(pixel(lineSpot).x, pixel(lineSpot).y + 60);
}

}  // namespace
