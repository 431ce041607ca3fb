#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "WorldFixture.h"
#include "engine/core/Prefab.h"
#include "engine/render/Renderer.h"
#include "engine/world/LodGroup.h"
#include "engine/world/Material.h"
#include "engine/world/Mesh.h"
#include "engine/world/MeshBuilder.h"
#include "engine/world/MeshFilter.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/WorldRenderer.h"

namespace {

using eng::GameObject;
using eng::MeshBuilder;
using eng::MeshRenderer;
using eng::WorldRenderer;

constexpr int LOD_VIEW_W = 400;
constexpr int LOD_VIEW_H = 400;

// A detail: a red square whose stand-ins are a blue square below 40 pixels, then nothing below 20.
std::shared_ptr<eng::Mesh> DetailMesh()
{
    auto fine = MeshBuilder().SetColor({1, 0, 0, 1}).AddRoundedQuad(1.0f, 1.0f, 0.0f, 1).Build();
    auto coarse = MeshBuilder().SetColor({0, 0, 1, 1}).AddRoundedQuad(1.0f, 1.0f, 0.0f, 1).Build();
    coarse->SetLod(MeshBuilder().Build(), 20.0f);
    fine->SetLod(coarse, 40.0f);
    return fine;
}

// A body with three details (eyes, a leg, a shadow) named by the group in the template, as a gecko's are.
const char* const CREATURE = R"({
  "name": "creature",
  "components": [ { "type": "LODGroup", "renderers": ["head/eyes", "leg", "shadow", "missing"] } ],
  "children": [
    { "name": "head", "children": [ { "name": "eyes", "position": [0.6, 0.1, 0.6], "components": [ DETAIL ] } ] },
    { "name": "leg", "position": [-0.6, 0.1, -0.6], "components": [ DETAIL ] },
    { "name": "shadow", "position": [0.6, 0.1, -0.6], "components": [ DETAIL ] },
    { "name": "missing" },
    { "name": "body", "components": [ { "type": "MeshFilter", "mesh": "test/body" }, { "type": "MeshRenderer" } ] }
  ]
})";

std::string CreatureJson()
{
    std::string text = CREATURE;
    const std::string detail = R"({ "type": "MeshFilter", "mesh": "test/detail" }, { "type": "MeshRenderer" })";
    for (std::size_t at; (at = text.find("DETAIL")) != std::string::npos;) {
        text.replace(at, 6, detail);
    }
    return text;
}

class LodGroupTest : public WorldFixture {
protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        Start(LOD_VIEW_W, LOD_VIEW_H);
        m_camera = TopDownCamera({0.0f, 10.0f, 0.0f}, 2.0f);
        m_camera->backgroundColor = {0.2f, 0.2f, 0.2f, 1.0f};
    }

    void TearDown() override
    {
        eng::Mesh::ClearRegistry();
        WorldFixture::TearDown();
    }

    static GameObject* Creature(const glm::vec3& at)
    {
        eng::Mesh::Register("test/detail", DetailMesh());
        // The body has no stand-ins: it is always drawn.
        eng::Mesh::Register("test/body", MeshBuilder().SetColor({0, 1, 0, 1}).AddRoundedQuad(0.8f, 0.8f, 0.0f, 1).Build());
        static const auto node = std::make_shared<const nlohmann::json>(nlohmann::json::parse(CreatureJson()));
        GameObject* go = eng::Prefab::Instantiate(node, nullptr);
        go->transform().SetPosition(at);
        return go;
    }

    std::vector<Uint32> Picture()
    {
        WorldRenderer::Render();
        std::vector<Uint32> pixels(static_cast<std::size_t>(LOD_VIEW_W) * LOD_VIEW_H);
        SDL_RenderReadPixels(eng::Renderer::Handle(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), LOD_VIEW_W * 4);
        return pixels;
    }

    eng::Camera* m_camera = nullptr;
};

TEST_F(LodGroupTest, SkipsOnlyDetailsThatWouldDrawNothing)
{
    std::vector<GameObject*> creatures;
    for (int i = 0; i < 9; ++i) {
        creatures.push_back(Creature({static_cast<float>(i % 3) * 3.0f - 3.0f, 0.0f, static_cast<float>(i / 3) * 3.0f - 3.0f}));
    }
    // Pixels per unit: 400 / (2 * size). The details show red above 40 pixels, blue above 20, nothing below.
    struct Case {
        float orthoSize;
        bool skipped;  // the group skips its details without looking at them
    };
    for (const Case& c : {Case{2.0f, false}, Case{8.0f, false}, Case{9.5f, false}, Case{10.5f, true}, Case{40.0f, true}}) {
        m_camera->orthographicSize = c.orthoSize;
        const std::vector<Uint32> grouped = Picture();
        const WorldRenderer::Stats stats = WorldRenderer::lastStats();
        for (GameObject* go : creatures) {
            go->GetComponent<eng::LodGroup>()->SetEnabled(false);
        }
        const std::vector<Uint32> plain = Picture();
        const WorldRenderer::Stats plainStats = WorldRenderer::lastStats();
        for (GameObject* go : creatures) {
            go->GetComponent<eng::LodGroup>()->SetEnabled(true);
        }
        EXPECT_TRUE(grouped == plain) << "size " << c.orthoSize << ": the group changed the picture";
        EXPECT_EQ(stats.drawn, plainStats.drawn) << "size " << c.orthoSize;
        EXPECT_EQ(stats.renderers, 36) << "members count as registered renderers";
        EXPECT_EQ(stats.culled, plainStats.culled) << "size " << c.orthoSize;
        if (c.skipped) {
            EXPECT_EQ(stats.drawn, 9) << "size " << c.orthoSize << ": only the bodies";
        } else {
            EXPECT_GT(stats.drawn, 9) << "size " << c.orthoSize << ": details are drawn";
        }
    }
}

TEST_F(LodGroupTest, MembersFollowTheirObjectsAndTheGroup)
{
    GameObject* go = Creature({0.0f, 0.0f, 0.0f});
    auto* group = go->GetComponent<eng::LodGroup>();
    EXPECT_EQ(group->memberCount(), 3u) << "a path with no renderer is left out";
    ASSERT_EQ(group->registeredMembers().size(), 3u);

    GameObject& leg = go->transform().Find("leg")->gameObject();
    leg.SetActive(false);
    EXPECT_EQ(group->registeredMembers().size(), 2u);
    WorldRenderer::Render();
    EXPECT_EQ(WorldRenderer::lastStats().drawn, 3);
    leg.SetActive(true);
    WorldRenderer::Render();
    EXPECT_EQ(WorldRenderer::lastStats().drawn, 4);

    // Without its group a detail is an ordinary renderer; with the whole object gone, nothing is left behind.
    group->SetEnabled(false);
    EXPECT_TRUE(group->registeredMembers().empty());
    WorldRenderer::Render();
    EXPECT_EQ(WorldRenderer::lastStats().drawn, 4);
    group->SetEnabled(true);
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(group->registeredMembers().size(), 3u);

    GameObject* extra = GameObject::Create("extra", &go->transform());
    extra->AddComponent<eng::MeshFilter>()->SetSharedMesh(DetailMesh());
    group->Add(*extra->AddComponent<MeshRenderer>());
    EXPECT_EQ(group->registeredMembers().size(), 4u);
    GameObject::Destroy(extra);
    eng::World::Get().FlushDestroyed();
    EXPECT_EQ(group->memberCount(), 3u);

    GameObject::Destroy(go);
    eng::World::Get().FlushDestroyed();
    WorldRenderer::Render();
    EXPECT_EQ(WorldRenderer::lastStats().renderers, 0);
}

TEST_F(LodGroupTest, AGroupOffScreenIsPassedOverUntilAMemberReachesTheView)
{
    // Off to the side: neither the body nor any detail is in view.
    GameObject* go = Creature({6.0f, 0.0f, 0.0f});
    auto* group = go->GetComponent<eng::LodGroup>();
    WorldRenderer::Render();
    EXPECT_EQ(WorldRenderer::lastStats().drawn, 0);
    ASSERT_NE(group->membersBounds(), nullptr);
    EXPECT_NEAR(group->membersBounds()->center.x, 6.0f, 0.01f);
    // A member that moves into view by itself (the group's object stays) is drawn.
    go->transform().Find("leg")->SetLocalPosition({-6.0f, 0.1f, 0.0f});
    WorldRenderer::Render();
    EXPECT_EQ(WorldRenderer::lastStats().drawn, 1) << "the leg";
    // So is one whose new mesh reaches into view from where it stands.
    go->transform().Find("shadow")->gameObject().GetComponent<eng::MeshFilter>()->SetSharedMesh(
        MeshBuilder().AddRoundedQuad(12.0f, 1.0f, 0.0f, 1).Build());
    WorldRenderer::Render();
    EXPECT_EQ(WorldRenderer::lastStats().drawn, 2) << "the leg and the shadow";
    // And a group whose object moves into view brings every member.
    go->transform().Find("leg")->SetLocalPosition({-0.6f, 0.1f, -0.6f});
    go->transform().SetPosition({0.0f, 0.0f, 0.0f});
    WorldRenderer::Render();
    EXPECT_EQ(WorldRenderer::lastStats().drawn, 4);
}

TEST_F(LodGroupTest, CutoffComesFromTheMembersAtFullSize)
{
    GameObject* go = Creature({0.0f, 0.0f, 0.0f});
    auto* group = go->GetComponent<eng::LodGroup>();
    // Each detail is one unit wide and vanishes below 20 pixels: 20 pixels per unit.
    EXPECT_NEAR(group->cutoffPixelsPerUnit(), 20.0f, 0.01f);

    // Shut to nothing (an eyelid between blinks) it is still measured at its full size.
    go->transform().Find("head/eyes")->SetLocalScale(glm::vec3(0.0f));
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_NEAR(group->cutoffPixelsPerUnit(), 20.0f, 0.01f);

    // A member that never vanishes keeps every member looked at.
    go->transform().Find("shadow")->gameObject().GetComponent<eng::MeshFilter>()->SetSharedMesh(
        MeshBuilder().AddRoundedQuad(1.0f, 1.0f, 0.0f, 1).Build());
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_EQ(group->cutoffPixelsPerUnit(), 0.0f);
    m_camera->orthographicSize = 40.0f;
    WorldRenderer::Render();
    EXPECT_EQ(WorldRenderer::lastStats().drawn, 2) << "the body and the shadow";
}

}  // namespace
