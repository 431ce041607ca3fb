#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "WorldFixture.h"
#include "engine/core/Prefab.h"
#include "engine/res/Resources.h"
#include "engine/world/Material.h"
#include "engine/world/Mesh.h"
#include "engine/world/MeshBuilder.h"
#include "engine/world/MeshCombiner.h"
#include "engine/world/MeshFilter.h"
#include "support/LogCapture.h"
#include "support/TempAssets.h"

namespace {

using eng::CombineInstance;
using eng::GameObject;
using eng::Mesh;
using eng::MeshBuilder;
using eng::MeshCombiner;

// A unit square on the ground, centred on the origin.
std::shared_ptr<Mesh> Square(bool withColors)
{
    auto m = std::make_shared<Mesh>("square");
    m->SetVertices(std::vector<glm::vec3>{{-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}});
    // The normals point along +x instead of up so that a turn about the vertical shows in them; an
    // upward normal would come out unchanged.
    m->SetNormals(std::vector<glm::vec3>(4, glm::vec3(1, 0, 0)));
    if (withColors) {
        m->SetColors(std::vector<glm::vec4>(4, glm::vec4(0.2f, 0.4f, 0.6f, 1.0f)));
    }
    m->SetTriangles(std::vector<int>{0, 1, 2, 0, 2, 3});
    return m;
}

// Adds nothing to the world fixture; it names the suite and is the base that AssetTest extends
// with files on disk.
class MeshTest : public WorldFixture {};

TEST_F(MeshTest, CombiningAppliesEachTransformAndOffsetsTheIndices)
{
    const glm::mat4 moved = glm::translate(glm::mat4(1.0f), {3.0f, 0.5f, 0.0f});
    // Applied right to left: the square doubles in size, then turns, then moves. Scaling or
    // turning after the move would shift its centre as well.
    const glm::mat4 turned = glm::translate(glm::mat4(1.0f), {0.0f, 0.5f, 2.0f}) *
                             glm::rotate(glm::mat4(1.0f), glm::radians(90.0f), {0, 1, 0}) *
                             glm::scale(glm::mat4(1.0f), glm::vec3(2.0f));
    // The third part has no mesh and must be skipped without upsetting the others, which leaves 4
    // + 4 vertices and 2 + 2 triangles.
    const std::vector<CombineInstance> parts{{Square(true), moved}, {Square(false), turned}, {nullptr, moved}};
    const auto combined = MeshCombiner::CombineMeshes(parts, "CombinedGeckoMesh");

    EXPECT_EQ(combined->name, "CombinedGeckoMesh");
    ASSERT_EQ(combined->vertexCount(), 8);
    ASSERT_EQ(combined->triangleCount(), 4);
    ExpectNear(combined->vertices()[0], {2.5f, 0.5f, -0.5f}, 1e-5f, "first part, first corner");
    // Turning +x a quarter round the vertical gives -z; the square doubles in size.
    ExpectNear(combined->vertices()[5], {-1.0f, 0.5f, 1.0f}, 1e-5f, "second part, second corner");
    // The expected normal is still one unit long although its part is scaled by 2, so the scale
    // must not leak into it.
    ExpectNear(combined->normals()[4], {0.0f, 0.0f, -1.0f}, 1e-5f, "normals turn with their part");
    // The first part fills index slots 0 to 5, so slot 6 holds the second part's index 0 moved up
    // by 4 vertices, and slot 11 its index 3, now 7.
    EXPECT_EQ(combined->triangles()[6], 4) << "the second part's indices start after the first part's vertices";
    EXPECT_EQ(combined->triangles()[11], 7);
    EXPECT_EQ(combined->colors()[0], glm::vec4(0.2f, 0.4f, 0.6f, 1.0f));
    // Once one part has colours the combined mesh needs one for each vertex, so the colourless
    // part is filled in.
    EXPECT_EQ(combined->colors()[4], glm::vec4(1.0f)) << "a part without colours is white";
    ExpectNear(combined->bounds().min(), {-1.0f, 0.5f, -0.5f}, 1e-5f, "bounds min");
    ExpectNear(combined->bounds().max(), {3.5f, 0.5f, 3.0f}, 1e-5f, "bounds max");
}

TEST_F(MeshTest, CombiningFiltersTakesTheirPlacesRelativeToTheBody)
{
    // A resting gecko: its root away from the origin, three nodes 0.5 apart underneath.
    GameObject* root = GameObject::Create("GeckoBody");
    // With the root at the origin, body space and world space would agree and the two combinations
    // below could not be told apart.
    root->transform().SetPosition({10.0f, 0.0f, 4.0f});
    std::vector<eng::MeshFilter*> filters;
    for (int k = 0; k < 3; ++k) {
        GameObject* node = GameObject::Create("GeckoBodyPoint", &root->transform());
        node->transform().SetLocalPosition({0.0f, 0.5f, 0.5f * static_cast<float>(k)});
        auto* filter = node->AddComponent<eng::MeshFilter>();
        filter->SetSharedMesh(Square(true));
        filters.push_back(filter);
    }
    // A filter with no mesh set is passed over: the count stays at three squares of 4 vertices,
    // 12.
    filters.push_back(GameObject::Create("empty", &root->transform())->AddComponent<eng::MeshFilter>());

    const auto local = MeshCombiner::CombineFilters(filters, &root->transform());
    EXPECT_EQ(local->vertexCount(), 12);
    ExpectNear(local->bounds().min(), {-0.5f, 0.5f, -0.5f}, 1e-5f, "in the body's space");
    ExpectNear(local->bounds().max(), {0.5f, 0.5f, 1.5f}, 1e-5f, "in the body's space");
    // A null reference transform means world space. The squares span z from -0.5 to 1.5 in the
    // body, so their middle at 0.5 lands on 4 + 0.5 = 4.5.
    const auto world = MeshCombiner::CombineFilters(filters, nullptr);
    ExpectNear(world->bounds().center, {10.0f, 0.5f, 4.5f}, 1e-5f, "in world space");
}

TEST_F(MeshTest, CombinedMeshKeepsACoarseStandInOnlyWhenEveryPartHasOne)
{
    auto fine = Square(true);
    auto coarse = std::make_shared<Mesh>("coarse");
    coarse->SetVertices(std::vector<glm::vec3>{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    coarse->SetTriangles(std::vector<int>{0, 1, 2});
    auto finer = Square(false);
    fine->SetLod(coarse, 40.0f);
    finer->SetLod(coarse, 25.0f);

    const std::vector<CombineInstance> both{{fine, glm::mat4(1.0f)}, {finer, glm::mat4(1.0f)}};
    const auto combined = MeshCombiner::CombineMeshes(both);
    ASSERT_NE(combined->lod(), nullptr);
    EXPECT_EQ(combined->lod()->triangleCount(), 2);
    // Of the thresholds 40 and 25 the lower one is expected. Switching at 40 would show the second
    // part in its coarse form while it should still be drawn in full.
    EXPECT_FLOAT_EQ(combined->lodPixels(), 25.0f) << "switches where the first part would";

    const std::vector<CombineInstance> mixed{{fine, glm::mat4(1.0f)}, {Square(false), glm::mat4(1.0f)}};
    EXPECT_EQ(MeshCombiner::CombineMeshes(mixed)->lod(), nullptr);
}

TEST_F(MeshTest, BuiltShapesHaveTheFootprintAskedFor)
{
    struct Case {
        const char* what;
        std::function<void(MeshBuilder&)> add;
        glm::vec3 min;
        glm::vec3 max;
        float tolerance = 1e-4f;
    };
    // A capsule's length runs between the centres of its end circles along z, so length 1 and
    // radius 0.4 reach 0.5 + 0.4 = 0.9. The tail's narrow end reaches 0.5 + 0.1 = 0.6, with a
    // wider tolerance. In the placed case the matrix is set before the disc is added, and moves
    // its centre to (2, 0.5, 1).
    const std::vector<Case> cases{
        {"capsule", [](MeshBuilder& b) { b.AddCapsule(1.0f, 0.4f, 0.4f, 8); }, {-0.4f, 0, -0.9f}, {0.4f, 0, 0.9f}},
        {"tapered tail", [](MeshBuilder& b) { b.AddCapsule(1.0f, 0.4f, 0.1f, 8); }, {-0.4f, 0, -0.9f},
         {0.4f, 0, 0.6f}, 0.01f},
        {"ellipse", [](MeshBuilder& b) { b.AddEllipse(0.3f, 0.6f, 16); }, {-0.3f, 0, -0.6f}, {0.3f, 0, 0.6f}},
        {"ring", [](MeshBuilder& b) { b.AddRing(0.4f, 0.5f, 16); }, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}},
        {"rounded quad", [](MeshBuilder& b) { b.AddRoundedQuad(2.0f, 1.0f, 0.2f, 3); }, {-1, 0, -0.5f},
         {1, 0, 0.5f}},
        {"shadow", [](MeshBuilder& b) { b.AddSoftShadow(1.0f, 2.0f, 0.3f, 0.2f, glm::vec4(0, 0, 0, 0.4f)); },
         {-0.5f, 0, -1}, {0.5f, 0, 1}},
        {"placed", [](MeshBuilder& b) { b.SetMatrix(glm::translate(glm::mat4(1.0f), {2, 0.5f, 1})).AddDisc(0.5f, 12); },
         {1.5f, 0.5f, 0.5f}, {2.5f, 0.5f, 1.5f}},
    };
    for (const Case& c : cases) {
        MeshBuilder builder(c.what);
        c.add(builder);
        const auto mesh = builder.Build();
        ASSERT_TRUE(mesh->IsValid()) << c.what;
        EXPECT_GT(mesh->triangleCount(), 0) << c.what;
        ExpectNear(mesh->bounds().min(), c.min, c.tolerance, c.what);
        ExpectNear(mesh->bounds().max(), c.max, c.tolerance, c.what);
    }
}

TEST_F(MeshTest, ShadedShapesAreDarkAtTheRimAndLightInTheMiddle)
{
    const auto body = MeshBuilder().SetColor({0.5f, 0.5f, 0.5f, 1.0f}).AddDisc(1.0f, 12).Build();
    // Both starting values fail the checks below, so a disc with no vertex at the rim or none at
    // the centre cannot pass by accident.
    float rim = 10.0f;
    float centre = 0.0f;
    for (int i = 0; i < body->vertexCount(); ++i) {
        const float r = glm::length(glm::vec2(body->vertices()[i].x, body->vertices()[i].z));
        if (r > 0.999f) {
            rim = std::min(rim, body->colors()[i].x);
        } else if (r < 1e-4f) {
            centre = body->colors()[i].x;
        }
    }
    EXPECT_LT(rim, 0.5f);
    EXPECT_GT(centre, 0.5f);

    // A 1 x 1 shadow fading over 0.2: solid within 0.3 of the centre, clear at its outline.
    const auto shadow = MeshBuilder().AddSoftShadow(1.0f, 1.0f, 0.2f, 0.2f, {0, 0, 0, 0.4f}).Build();
    int clear = 0;
    for (int i = 0; i < shadow->vertexCount(); ++i) {
        const glm::vec3 p = shadow->vertices()[i];
        // The larger of the two axis distances measures how far out a vertex lies on a square,
        // where the straight distance would count corners as farther than sides.
        const float reach = std::max(std::abs(p.x), std::abs(p.z));
        // An exact comparison works because vertices are either fully clear or at the full 0.4;
        // the fade between them comes from blending across the triangles.
        if (shadow->colors()[i].w == 0.0f) {
            ++clear;
            // The limit is 0.4 and not 0.5 because the corners are rounded: halfway round one, a
            // vertex reaches only 0.3 + 0.2 * 0.707, about 0.44.
            EXPECT_GT(reach, 0.4f);
        } else {
            EXPECT_FLOAT_EQ(shadow->colors()[i].w, 0.4f);
            EXPECT_LE(reach, 0.3f + 1e-4f);
        }
    }
    // Makes sure the clear branch ran at all; a shadow with no clear vertex would otherwise pass
    // the loop.
    EXPECT_GT(clear, 0);
}

TEST_F(MeshTest, MeshDescriptionsBuildOrAreRefused)
{
    struct Case {
        const char* what;
        const char* json;
        bool valid;
    };
    // Colours may be given as hex strings or as number arrays, even mixed in one list. With three
    // vertices the valid indices are 0 to 2, indices must come in threes, and a colour list must
    // match the vertex count.
    const std::vector<Case> cases{
        {"arrays", R"({"vertices": [[0,0,0],[1,0,0],[0,0,1]], "colors": ["#FF0000", "#00FF00", [0,0,1]],
                       "triangles": [0,1,2]})",
         true},
        {"shapes", R"({"shapes": [{"shape": "capsule", "length": 0.5, "radius": 0.4, "position": [0, 0.5, 0]},
                                  {"shape": "disc", "radius": 0.1, "color": "#202020", "flat": true}]})",
         true},
        {"index out of range", R"({"vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0,1,3]})", false},
        {"not triples", R"({"vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0,1]})", false},
        {"colour count", R"({"vertices": [[0,0,0],[1,0,0],[0,0,1]], "colors": ["#FF0000"], "triangles": [0,1,2]})",
         false},
        {"bad colour", R"({"vertices": [[0,0,0],[1,0,0],[0,0,1]], "colors": ["red","red","red"], "triangles": [0,1,2]})",
         false},
        {"short vertex", R"({"vertices": [[0,0],[1,0,0],[0,0,1]], "triangles": [0,1,2]})", false},
        {"unknown shape", R"({"shapes": [{"shape": "star"}]})", false},
        {"not an object", R"([1, 2, 3])", false},
    };
    for (const Case& c : cases) {
        // Each text is well-formed JSON, so parse() succeeds and a refusal comes from FromJson,
        // which reports it by returning null.
        const auto mesh = Mesh::FromJson(c.what, nlohmann::json::parse(c.json));
        EXPECT_EQ(mesh != nullptr, c.valid) << c.what;
    }
    // The authored stand-in takes over where it says, whatever stand-ins come before it.
    const auto withLod = Mesh::FromJson("lod", nlohmann::json::parse(
        R"({"shape": "disc", "radius": 0.5, "segments": 24, "lod": {"shape": "disc", "radius": 0.5, "segments": 6, "pixels": 30}})"));
    ASSERT_NE(withLod, nullptr);
    const Mesh* level = withLod.get();
    while (level->lod() && level->lod()->name != "lod.lod") {
        EXPECT_GT(level->lodPixels(), 30.0f);
        level = level->lod().get();
    }
    // The loop also ends when the chain runs out; this tells that case apart from having found the
    // authored level.
    ASSERT_NE(level->lod(), nullptr);
    EXPECT_FLOAT_EQ(level->lodPixels(), 30.0f);
    EXPECT_LT(level->lod()->triangleCount(), withLod->triangleCount());
}

// Stand-ins made from a shape description: at the largest size each is drawn at, its outline stays within half
// a pixel of the curve; shading spread over a few pixels becomes flat rings, a fade over a few pixels one flat
// shape; every level switches in below the one before and costs no more triangles.
TEST_F(MeshTest, GeneratedStandInsKeepTheDetailAPixelCanShow)
{
    // Corners of a level's outline (the vertices farthest out), and whether it has a centre vertex (a gradient).
    const auto outline = [](const Mesh& level) {
        // The farthest distance must be known before corners can be counted, hence two passes over
        // the vertices. A corner is a vertex within 0.1 percent of that distance, which keeps
        // inner rings out of the count.
        float reach = 0.0f;
        for (const glm::vec3& v : level.vertices()) {
            reach = std::max(reach, glm::length(glm::vec2(v.x, v.z)));
        }
        int corners = 0;
        bool centre = false;
        for (const glm::vec3& v : level.vertices()) {
            const float d = glm::length(glm::vec2(v.x, v.z));
            corners += d > reach * 0.999f ? 1 : 0;
            centre = centre || d < 1e-6f;
        }
        return std::make_pair(corners, centre);
    };
    for (const bool shaded : {false, true}) {
        const auto mesh = Mesh::FromJson("disc", nlohmann::json::parse(
            shaded ? R"({"shape": "disc", "radius": 0.5, "segments": 64, "shade": {"inset": 0.4}})"
                   : R"({"shape": "disc", "radius": 0.5, "segments": 64, "flat": true})"));
        ASSERT_NE(mesh, nullptr);
        // Starts huge because the finest level has no upper size limit; each later level is judged
        // at the threshold where it takes over, the largest size at which it is seen.
        float above = 1e9f;  // the size up to which a level is drawn; the side is one unit
        int levels = 0;
        bool rings = false;
        for (const Mesh* level = mesh.get(); level; level = level->lod().get()) {
            const auto [corners, centre] = outline(*level);
            if (level != mesh.get()) {
                const float radius = 0.5f * above;
                // A chord's middle falls short of the circle by radius * (1 - cos(pi / corners)).
                // At 24 pixels the radius is 12: twelve corners miss by about 0.41 pixels and
                // pass, while eight would miss by about 0.91 and fail.
                EXPECT_LE(radius * (1.0f - std::cos(glm::pi<float>() / static_cast<float>(corners))), 0.5f)
                    << "at " << above << " px: " << corners << " corners";
                // Rings only where the gradient would span a few pixels.
                EXPECT_TRUE(!shaded || centre || radius < 12.0f) << "at " << above << " px";
                // Remembers whether some shaded level gave up its centre vertex. It stays false
                // for the flat disc, which is what the comparison with shaded after the walk
                // expects.
                rings = rings || (shaded && !centre);
            }
            // The last level has nothing to switch to, so its threshold is not read.
            if (level->lod()) {
                EXPECT_LT(level->lodPixels(), above);
                EXPECT_LE(level->lod()->triangleCount(), level->triangleCount());
                // Updated only after this level's own checks, which need the size it took over at;
                // from here on the value belongs to the next level.
                above = level->lodPixels();
                ++levels;
            }
        }
        EXPECT_GE(levels, 8);
        EXPECT_EQ(rings, shaded) << "small shaded shapes are drawn in flat rings";
    }
    // A faint shadow whose fade spans a few pixels is one flat shape: a single polygon, no fading ring.
    const auto shadow = Mesh::FromJson("shadow", nlohmann::json::parse(
        R"({"shape": "softShadow", "width": 1, "depth": 1, "cornerRadius": 0.5, "softness": 0.3, "cornerSegments": 4})"));
    ASSERT_NE(shadow, nullptr);
    const Mesh* last = shadow.get();
    while (last->lod()) {
        last = last->lod().get();
    }
    const auto& colors = last->colors();
    // all_of is true for an empty list, so without this a level with no colours would count as
    // evenly coloured.
    ASSERT_FALSE(colors.empty());
    EXPECT_TRUE(std::all_of(colors.begin(), colors.end(), [&](const glm::vec4& c) { return c == colors.front(); }));
    EXPECT_LT(last->triangleCount(), shadow->triangleCount() / 2);
}

// Materials and meshes from an assets folder of the test's own.
class AssetTest : public MeshTest {
protected:
    // The base fixture comes up first and the folder next. The stores are emptied because they
    // outlive a single test: a "Dot" or "GeckoGreen" kept from earlier would be returned in place
    // of the file written here.
    void SetUp() override
    {
        MeshTest::SetUp();
        m_assets.emplace("world-assets");
        eng::Material::ClearCache();
        Mesh::ClearRegistry();
    }
    // Undoes SetUp in reverse, the base fixture last, and leaves no mesh or material from the
    // temporary folder for later tests to find.
    void TearDown() override
    {
        m_assets.reset();
        eng::Material::ClearCache();
        Mesh::ClearRegistry();
        MeshTest::TearDown();
    }
    void Write(const std::string& path, const std::string& text) const { m_assets->Write(path, text); }

private:
    // Optional so that the folder exists just between SetUp and TearDown; Write() dereferences it
    // and must not be called outside that span.
    std::optional<TempAssets> m_assets;
};

TEST_F(AssetTest, MaterialsLoadByNameOnceAndShared)
{
    // Six hex digits leave alpha at 1, while eight carry it in the last pair: 80 is 128 / 255,
    // about 0.5.
    Write("Materials/GeckoGreen.json", R"({"color": "#33CC66", "secondColor": "#1A663380", "texture": "Atlas/Fx/x"})");
    Write("Materials/Broken.json", R"({"color": )");
    Write("Materials/NotAColour.json", R"({"color": "green"})");

    const auto green = eng::Material::Load("GeckoGreen");
    ASSERT_NE(green, nullptr);
    EXPECT_NEAR(green->color.x, 0x33 / 255.0f, 1e-6f);
    EXPECT_NEAR(green->color.y, 0xCC / 255.0f, 1e-6f);
    EXPECT_FLOAT_EQ(green->color.w, 1.0f);
    ASSERT_TRUE(green->secondColor.has_value());
    EXPECT_NEAR(green->secondColor->w, 0x80 / 255.0f, 1e-6f);
    EXPECT_EQ(green->texturePath(), "Atlas/Fx/x");
    // Compares pointers, not contents: a second load has to return the same object, so that a
    // change to it reaches all who share it.
    EXPECT_EQ(eng::Material::Load("GeckoGreen"), green) << "one material shared by every renderer";

    // Copies the material itself instead of the shared pointer, which is what keeps the faded
    // alpha away from the other users.
    eng::Material copy(*green);
    copy.color.w = 0.2f;
    EXPECT_FLOAT_EQ(green->color.w, 1.0f) << "a copy animates on its own";

    // Text that does not parse and a file that does not exist both give null, unlike the readable
    // file with a bad colour below, which falls back to white.
    EXPECT_EQ(eng::Material::Load("Broken"), nullptr);
    EXPECT_EQ(eng::Material::Load("Missing"), nullptr);
    const auto fallback = eng::Material::Load("NotAColour");
    ASSERT_NE(fallback, nullptr) << "a bad colour is reported, the material still loads";
    EXPECT_EQ(fallback->color, glm::vec4(1.0f));
}

TEST_F(AssetTest, MeshFiltersFindMeshesByName)
{
    Write("Meshes/Dot.json", R"({"shape": "disc", "radius": 0.2, "segments": 8})");
    auto registered = Square(false);
    // One mesh comes from a file and this one from code; the filter looks up both through the same
    // "mesh" key.
    Mesh::Register("Code/Square", registered);

    GameObject* go = GameObject::Create("dot");
    auto* filter = go->AddComponent<eng::MeshFilter>();
    filter->Load(nlohmann::json::parse(R"({"mesh": "Dot"})"));
    ASSERT_NE(filter->sharedMesh(), nullptr);
    EXPECT_NEAR(filter->sharedMesh()->bounds().extents.x, 0.2f, 1e-5f);
    filter->Load(nlohmann::json::parse(R"({"mesh": "Code/Square"})"));
    EXPECT_EQ(filter->sharedMesh(), registered);
    // The filter still holds the square from the previous load, so this also shows that a failed
    // lookup clears the old mesh instead of keeping it.
    filter->Load(nlohmann::json::parse(R"({"mesh": "Nowhere"})"));
    EXPECT_EQ(filter->sharedMesh(), nullptr) << "a missing mesh leaves nothing to draw";
}

TEST_F(AssetTest, ATemplatesMeshIsFoundOnceItsObjectIsShownNotBefore)
{
    Write("Meshes/Dot.json", R"({"shape": "disc", "radius": 0.2, "segments": 8})");
    // Meshes that are not there: the log tells when each is looked for.
    auto node = [](const char* mesh) {
        // The object takes the mesh's name, and the missing names differ, so an error in the log
        // can be traced to one object.
        return std::make_shared<const nlohmann::json>(nlohmann::json{
            {"name", mesh},
            {"components", nlohmann::json::array({{{"type", "MeshFilter"}, {"mesh", mesh}}, {{"type", "MeshRenderer"}}})}});
    };
    // Must exist before the objects are made, or an early lookup would go unrecorded and the check
    // for no errors would prove nothing.
    const LogCapture log;
    GameObject* hidden = eng::Prefab::Instantiate(node("GoneHidden"), nullptr);
    GameObject* shown = eng::Prefab::Instantiate(node("GoneShown"), nullptr);
    GameObject* dot = eng::Prefab::Instantiate(node("Dot"), nullptr);
    ASSERT_TRUE(hidden && shown && dot);
    // Hidden before the first ResolveShown(), the step that looks up meshes for objects that are
    // showing.
    hidden->SetActive(false);
    EXPECT_FALSE(log.HasError()) << "nothing looked for while made";

    eng::MeshFilter::ResolveShown();
    EXPECT_TRUE(log.HasError("GoneShown"));
    // The hidden object's lookup is put off, not dropped: once it is active, the second
    // ResolveShown() tries it and logs the missing mesh.
    EXPECT_FALSE(log.HasError("GoneHidden"));
    EXPECT_NE(dot->GetComponent<eng::MeshFilter>()->sharedMesh(), nullptr);

    hidden->SetActive(true);
    eng::MeshFilter::ResolveShown();
    EXPECT_TRUE(log.HasError("GoneHidden")) << "shown at last";
}

}  // namespace
