/*
 * Renders small scenes with WorldRenderer on a headless 750 by 1334 screen and reads the pixels
 * back. The fixture starts the screen, puts a camera 10 units above the origin looking down, and
 * has helpers that build scenes and turn ground points into pixels. Some tests probe single
 * pixels, others compare whole pictures of one scene drawn in two ways. The raster, the thread
 * count and the world layer switch are static and outlive a test: TearDown() puts back the raster,
 * and a test that touches the others sets them again itself.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <SDL2/SDL.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "AllocationCounter.h"
#include "WorldFixture.h"
#include "engine/render/Renderer.h"
#include "engine/world/Colors.h"
#include "engine/world/LineRenderer.h"
#include "engine/world/LodGroup.h"
#include "engine/world/Material.h"
#include "engine/world/Mesh.h"
#include "engine/world/MeshBuilder.h"
#include "engine/world/MeshFilter.h"
#include "engine/world/MeshPartsRenderer.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/WorldRenderer.h"

namespace {

using eng::Camera;
using eng::GameObject;
using eng::Material;
using eng::MeshBuilder;
using eng::MeshRenderer;
using eng::WorldRenderer;

constexpr int W = 750;
constexpr int H = 1334;
const glm::vec4 BACKGROUND{0.2f, 0.2f, 0.2f, 1.0f};
const glm::vec4 RED{1, 0, 0, 1};
const glm::vec4 GREEN{0, 1, 0, 1};
const glm::vec4 BLUE{0, 0, 1, 1};

// Reads one pixel back from the renderer. Alpha is the top byte of the value and blue the lowest,
// and the pitch of 4 is one row of a single 4-byte pixel.
SDL_Color Pixel(int x, int y)
{
    Uint32 value = 0;
    const SDL_Rect r{x, y, 1, 1};
    SDL_RenderReadPixels(eng::Renderer::Handle(), &r, SDL_PIXELFORMAT_ARGB8888, &value, 4);
    return SDL_Color{static_cast<Uint8>(value >> 16), static_cast<Uint8>(value >> 8), static_cast<Uint8>(value),
                     static_cast<Uint8>(value >> 24)};
}

// Alpha is left out of the comparison. The tolerance is in levels of 255 and inclusive: 0.2 is
// level 51, so with the default of 3 anything from 48 to 54 passes.
bool Near(SDL_Color a, const glm::vec4& b, int tolerance = 3)
{
    const SDL_Color c = eng::Colors::ToSDL(b);
    return std::abs(a.r - c.r) <= tolerance && std::abs(a.g - c.g) <= tolerance && std::abs(a.b - c.b) <= tolerance;
}

std::string Show(SDL_Color c)
{
    return "(" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + ")";
}

const char* Name(WorldRenderer::Raster r) { return r == WorldRenderer::Raster::Software ? "software" : "sdl"; }

class WorldRendererTest : public WorldFixture {
protected:
    void SetUp() override
    {
        // The base class resets the world, so it has to run before the camera is made in that
        // world.
        WorldFixture::SetUp();
        Start(W, H);
        m_camera = TopDownCamera({0.0f, 10.0f, 0.0f}, 5.0f);
        m_camera->backgroundColor = BACKGROUND;
    }
    void TearDown() override
    {
        // The raster choice is static, so a test that ends early with one of them set would hand
        // it on to the next test.
        WorldRenderer::SetRaster(WorldRenderer::Raster::Auto);
        WorldFixture::TearDown();
    }

    // A flat square of the given side centred on (x, y, z), in one colour.
    static MeshRenderer* Square(const glm::vec3& at, float side, const glm::vec4& color)
    {
        GameObject* go = GameObject::Create("square");
        go->transform().SetPosition(at);
        go->AddComponent<eng::MeshFilter>()->SetSharedMesh(
            MeshBuilder().AddRoundedQuad(side, side, 0.0f, 1).Build());
        auto* renderer = go->AddComponent<MeshRenderer>();
        // Each square gets a material of its own, so a test that changes one square's colour in
        // place through sharedMaterial() leaves the others alone.
        renderer->SetSharedMaterial(std::make_shared<Material>("flat", color));
        return renderer;
    }

    // Squares over one another, a changing mesh, pieces and a line: something of every kind a frame can change.
    struct Scene {
        // Plain pointers into the world, not owned. They do not survive a reset, so Build() clears
        // the list before filling it, and a test that destroys a square has to erase its entry.
        std::vector<MeshRenderer*> squares;
        // Shared with the dot's mesh filter, so rebuilding the vertices in place with BuildInto()
        // changes the dot without any call on its filter or renderer.
        std::shared_ptr<eng::Mesh> changing;
        eng::MeshPartsRenderer* pieces = nullptr;
        eng::LineRenderer* line = nullptr;
    };
    static void Build(Scene& scene)
    {
        BodyShadowAndTile(3.0f, {-2.5f, 0.1f, 0.2f});
        scene.squares.clear();
        // Four rows of six: i % 6 gives x from -2.5 to 2.5 and i / 6 gives z from -1.5 to 1.2,
        // with heights cycling through 0, 0.05 and 0.1. Number 14, for one, lies at (-0.5, 0.1,
        // 0.3) and, being even, is translucent yellow. The tests pick squares by these numbers, so
        // changing the grid changes what they test.
        for (int i = 0; i < 24; ++i) {
            const float x = static_cast<float>(i % 6) - 2.5f;
            const float z = static_cast<float>(i / 6) * 0.9f - 1.5f;
            scene.squares.push_back(Square({x, 0.05f * static_cast<float>(i % 3), z}, 0.8f,
                                           i % 2 ? BLUE : glm::vec4(1, 1, 0, 0.6f)));
        }
        scene.changing = MeshBuilder().AddDisc(0.4f, 12).Build();
        GameObject* dot = GameObject::Create("dot");
        dot->transform().SetPosition({1.0f, 0.3f, 2.5f});
        dot->AddComponent<eng::MeshFilter>()->SetSharedMesh(scene.changing);
        dot->AddComponent<MeshRenderer>();
        auto piece = MeshBuilder().AddEllipse(0.3f, 0.5f, 16).Build();
        // One mesh placed twice under a single renderer, each piece with its own matrix, so a test
        // can move one piece and leave the other.
        scene.pieces = GameObject::Create("pieces")->AddComponent<eng::MeshPartsRenderer>();
        scene.pieces->SetParts({{piece, glm::translate(glm::mat4(1.0f), {-1, 0.2f, -3})},
                                {piece, glm::translate(glm::mat4(1.0f), {-0.5f, 0.25f, -3.2f})}});
        scene.pieces->SetSharedMaterial(std::make_shared<Material>("pieces", GREEN));
        scene.line = GameObject::Create("line")->AddComponent<eng::LineRenderer>();
        // Starts at x = -3, beyond the view's half width of 2.81, so the line runs across the left
        // edge of the screen.
        scene.line->SetPositions(std::vector<glm::vec3>{{-3, 0.2f, -3}, {-2, 0.2f, -2}});
        scene.line->startWidth = 0.2f;
    }

    // A world of its own holding the scene above, under the first camera.
    void Rebuild(Scene& scene)
    {
        // The reset takes the fixture's camera with it, so m_camera has to be pointed at a new one
        // before anything uses it again. Scenes built earlier hold stale pointers from here on.
        eng::World::Get().Reset();
        m_camera = TopDownCamera({0.0f, 10.0f, 0.0f}, 5.0f);
        m_camera->backgroundColor = BACKGROUND;
        Build(scene);
    }

    // A softly shaded body of the given length over a translucent shadow, and a textured, tinted square at.
    static void BodyShadowAndTile(float bodyLength, const glm::vec3& tileAt)
    {
        auto shaded = std::make_shared<Material>("green", glm::vec4(0.3f, 0.75f, 0.4f, 1.0f));
        GameObject* body = GameObject::Create("body");
        body->AddComponent<eng::MeshFilter>()->SetSharedMesh(MeshBuilder()
                                                                 .SetMatrix(glm::translate(glm::mat4(1.0f), {0, 0.5f, 0}))
                                                                 .AddCapsule(bodyLength, 0.8f, 0.4f, 12)
                                                                 .Build());
        body->AddComponent<MeshRenderer>()->SetSharedMaterial(shaded);
        GameObject* shadow = GameObject::Create("shadow");
        shadow->AddComponent<eng::MeshFilter>()->SetSharedMesh(
            MeshBuilder().AddSoftShadow(2.0f, 4.0f, 0.6f, 0.4f, {0, 0, 0, 0.45f}).Build());
        shadow->AddComponent<MeshRenderer>();
        auto textured = std::make_shared<Material>("tile", glm::vec4(1.0f, 0.8f, 0.2f, 1.0f));
        textured->SetTexturePath("Atlas/UI/white");
        // The red never shows: the textured material replaces the one Square() made before a frame
        // is drawn.
        Square(tileAt, 1.5f, RED)->SetSharedMaterial(textured);
    }

    // Top-left pixel of a ground point for the default camera: 1334 / 10 pixels per unit.
    static glm::ivec2 PixelOf(float x, float z)
    {
        // Holds only for the camera at the origin with a size of 5; it does not follow m_camera.
        // World z grows up the screen while pixel rows grow down, hence the minus. Ground (2, 3)
        // gives x = 375 + 266.8 and y = 667 - 400.2, cut to pixel (641, 266).
        const float ppu = H / 10.0f;
        return {static_cast<int>(W * 0.5f + x * ppu), static_cast<int>(H * 0.5f - z * ppu)};
    }

    // Not owned: the world holds the camera, and Rebuild() points this at a new one after its
    // reset.
    Camera* m_camera = nullptr;
};

TEST_F(WorldRendererTest, DrawsMeshesWhereTheCameraSeesThem)
{
    Square({0, 0, 0}, 2.0f, RED);
    Square({2, 0, 3}, 1.0f, GREEN);  // right of the centre and up the screen
    struct Probe {
        // World x and z; the z is kept in the vector's y.
        glm::vec2 ground;
        glm::vec4 color;
    };
    // The red square reaches from -1 to 1, so the probes at 0.9 and 1.1 stay about 13 pixels off
    // its edge, where rounding cannot decide the result. The two background probes at (2, -3) and
    // (-2, 3) mirror the green square and would turn green if an axis were flipped.
    const std::vector<Probe> probes{
        {{0.0f, 0.0f}, RED}, {{0.9f, -0.9f}, RED}, {{1.1f, 0.0f}, BACKGROUND},
        {{2.0f, 3.0f}, GREEN}, {{2.0f, -3.0f}, BACKGROUND}, {{-2.0f, 3.0f}, BACKGROUND},
    };
    for (const auto raster : {WorldRenderer::Raster::Software, WorldRenderer::Raster::Sdl}) {
        WorldRenderer::SetRaster(raster);
        // Black is none of the expected colours, so what the first raster left on the screen
        // cannot pass for the second one's work.
        eng::Renderer::Clear({0, 0, 0, 255});
        WorldRenderer::Render();
        for (const Probe& p : probes) {
            const glm::ivec2 at = PixelOf(p.ground.x, p.ground.y);
            const SDL_Color got = Pixel(at.x, at.y);
            EXPECT_TRUE(Near(got, p.color)) << Name(raster) << " at ground (" << p.ground.x << ", " << p.ground.y
                                            << ") got " << Show(got);
        }
    }
}

TEST_F(WorldRendererTest, OrderGoesBySortingOrderThenHeightThenEnableOrder)
{
    struct Case {
        const char* what;
        float heightA, heightB;
        int orderA, orderB;
        glm::vec4 onTop;
    };
    // A is red and enabled first, B is blue; both cover the centre.
    const std::vector<Case> cases{
        {"higher draws over lower", 0.5f, 0.2f, 0, 0, RED},
        {"lower stays under", 0.2f, 0.5f, 0, 0, BLUE},
        {"sorting order beats height", 0.5f, 0.2f, 0, 1, BLUE},
        {"lower sorting order underneath", 0.2f, 0.5f, 1, 0, RED},
        {"equal: the later enabled on top", 0.5f, 0.5f, 0, 0, BLUE},
    };
    for (const auto raster : {WorldRenderer::Raster::Software, WorldRenderer::Raster::Sdl}) {
        WorldRenderer::SetRaster(raster);
        for (const Case& c : cases) {
            // Red is created, and so enabled, before blue. The last case rests on that: at equal
            // height and equal sorting order the later one has to win.
            MeshRenderer* a = Square({0, c.heightA, 0}, 2.0f, RED);
            MeshRenderer* b = Square({0, c.heightB, 0}, 2.0f, BLUE);
            a->sortingOrder = c.orderA;
            b->sortingOrder = c.orderB;
            WorldRenderer::Render();
            // One pixel is enough to tell the order, as both squares are opaque and cover the
            // centre.
            const glm::ivec2 at = PixelOf(0.0f, 0.0f);
            EXPECT_TRUE(Near(Pixel(at.x, at.y), c.onTop)) << Name(raster) << ": " << c.what;
            // Both squares go before the next case, whose pair lies on the same spot and would
            // otherwise share it with these.
            GameObject::DestroyImmediate(&a->gameObject());
            GameObject::DestroyImmediate(&b->gameObject());
        }
    }
}

TEST_F(WorldRendererTest, OnlyWhatTheCameraSeesIsDrawn)
{
    MeshRenderer* inView = Square({0, 0, 0}, 1.0f, RED);
    MeshRenderer* farAway = Square({40, 0, 0}, 1.0f, RED);
    MeshRenderer* otherLayer = Square({1, 0, 1}, 1.0f, BLUE);
    otherLayer->gameObject().layer = 5;
    // Clears bit 5 and leaves the other bits set, so the square on layer 5 is passed over although
    // it lies within the view.
    m_camera->cullingMask = ~(1u << 5);
    MeshRenderer* disabled = Square({-1, 0, 0}, 1.0f, GREEN);
    disabled->SetEnabled(false);
    MeshRenderer* hidden = Square({-1, 0, 1}, 1.0f, GREEN);
    hidden->gameObject().SetActive(false);

    WorldRenderer::Render();
    const WorldRenderer::Stats& stats = WorldRenderer::lastStats();
    EXPECT_EQ(stats.renderers, 3) << "disabled renderers and inactive objects are not even considered";
    EXPECT_EQ(stats.drawn, 1);
    // These two are the square 40 units away and the one on layer 5: being out of view and being
    // masked out count alike.
    EXPECT_EQ(stats.culled, 2);
    EXPECT_TRUE(inView->isVisible());
    EXPECT_FALSE(farAway->isVisible());
    EXPECT_FALSE(otherLayer->isVisible());
    EXPECT_TRUE(Near(Pixel(PixelOf(1, 1).x, PixelOf(1, 1).y), BACKGROUND)) << "the culled layer left no trace";

    // Visibility is that of the latest Render(), so the same two squares are asked again after the
    // pan and must have swapped their answers.
    m_camera->transform().SetPosition({40, 10, 0});  // pan to the far one
    WorldRenderer::Render();
    EXPECT_FALSE(inView->isVisible());
    EXPECT_TRUE(farAway->isVisible());
}

TEST_F(WorldRendererTest, CamerasDrawInDepthOrderWithinTheirRects)
{
    Square({0, 0, 0}, 2.0f, RED);
    Square({50, 0, 0}, 20.0f, BLUE);  // only the second camera looks there
    GameObject* go = GameObject::Create("Overlay Camera");
    go->transform().SetPosition({50, 10, 0});
    go->transform().SetEulerAngles({90, 0, 0});
    auto* overlay = go->AddComponent<Camera>();
    overlay->orthographicSize = 5.0f;
    overlay->depth = 1.0f;
    overlay->clearFlags = Camera::ClearFlags::Nothing;
    // The right half of the screen at full height. At this camera's size that is 2.81 units wide
    // and 10 high, so the blue square with its side of 20 fills it whole and hides the part of the
    // red one that the main camera drew there.
    overlay->rect = {0.5f, 0.0f, 0.5f, 1.0f};
    for (const auto raster : {WorldRenderer::Raster::Software, WorldRenderer::Raster::Sdl}) {
        WorldRenderer::SetRaster(raster);
        WorldRenderer::Render();
        EXPECT_EQ(WorldRenderer::lastStats().cameras, 2);
        EXPECT_TRUE(Near(Pixel(W / 2 - 40, H / 2), RED)) << Name(raster) << ": the main camera's left half";
        EXPECT_TRUE(Near(Pixel(W / 2 + 40, H / 2), BLUE)) << Name(raster) << ": the overlay covers the right half";
        EXPECT_TRUE(Near(Pixel(10, 10), BACKGROUND)) << Name(raster);
    }
    // Swapping depths puts the main camera's clear over the overlay.
    overlay->depth = -1.0f;
    WorldRenderer::Render();
    // This pixel is at x = 575, to the right of the red square, which ends at about 375 + 133 =
    // 508. The main camera now draws last, so its clear is what must be seen here in place of the
    // overlay's blue.
    EXPECT_TRUE(Near(Pixel(W / 2 + 200, H / 2), BACKGROUND));
}

TEST_F(WorldRendererTest, CameraWithoutClearDrawsOverWhatIsThere)
{
    m_camera->clearFlags = Camera::ClearFlags::Nothing;
    Square({0, 0, 0}, 2.0f, RED);
    const SDL_Color before{10, 120, 30, 255};
    for (const auto raster : {WorldRenderer::Raster::Software, WorldRenderer::Raster::Sdl}) {
        WorldRenderer::SetRaster(raster);
        // Cleared anew for each raster, so the second one also starts from the plain colour and
        // not from the first one's picture.
        eng::Renderer::Clear(before);
        WorldRenderer::Render();
        // Near() takes colours from 0 to 1, hence the division by 255. Pixel (5, 5) is far outside
        // the red square, whose top left corner is near (241, 533).
        EXPECT_TRUE(Near(Pixel(5, 5), glm::vec4(10, 120, 30, 255) / 255.0f)) << Name(raster);
        EXPECT_TRUE(Near(Pixel(W / 2, H / 2), RED)) << Name(raster);
        // What is drawn after the world (the UI) lies over it.
        eng::Renderer::FillRect(SDL_FRect{W / 2.0f - 2.0f, H / 2.0f - 2.0f, 4.0f, 4.0f}, SDL_Color{0, 0, 255, 255});
        EXPECT_TRUE(Near(Pixel(W / 2, H / 2), BLUE)) << Name(raster);
    }
}

TEST_F(WorldRendererTest, BothRastersPaintTheSamePicture)
{
    // Soft shading, a translucent shadow, a textured and tinted square, a line with rounded corners.
    BodyShadowAndTile(2.0f, {-2.5f, 0.1f, 2.5f});
    auto* line = GameObject::Create("line")->AddComponent<eng::LineRenderer>();
    line->SetPositions(std::vector<glm::vec3>{{-3, 0.2f, -3}, {3, 0.2f, -3}, {3, 0.2f, -1}});
    line->startWidth = 0.3f;
    line->endWidth = 0.1f;
    line->numCornerVertices = 4;
    line->numCapVertices = 4;
    line->startColor = {1, 0.2f, 0.2f, 0.8f};

    std::vector<SDL_Color> pictures[2];
    const WorldRenderer::Raster rasters[2] = {WorldRenderer::Raster::Software, WorldRenderer::Raster::Sdl};
    for (int k = 0; k < 2; ++k) {
        WorldRenderer::SetRaster(rasters[k]);
        WorldRenderer::Render();
        // Every seventh pixel both ways gives 108 * 191 = 20628 samples. The limit below is a
        // two-hundredth of that, 103 in whole numbers, so up to 102 samples may be more than 8
        // levels apart in some channel.
        for (int y = 0; y < H; y += 7) {
            for (int x = 0; x < W; x += 7) {
                pictures[k].push_back(Pixel(x, y));
            }
        }
    }
    int differing = 0;
    for (std::size_t i = 0; i < pictures[0].size(); ++i) {
        const SDL_Color a = pictures[0][i];
        const SDL_Color b = pictures[1][i];
        if (std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8) {
            ++differing;
        }
    }
    // Edge pixels may fall either way; the rest must match.
    EXPECT_LT(differing, static_cast<int>(pictures[0].size() / 200)) << differing << " samples differ";
    // The screen still holds the Sdl picture, which was drawn last. The software one is tied to it
    // by the comparison above.
    const glm::ivec2 tile = PixelOf(-2.5f, 2.5f);
    EXPECT_TRUE(Near(Pixel(tile.x, tile.y), glm::vec4(1.0f, 0.8f, 0.2f, 1.0f))) << "texture times the tint";
}

TEST_F(WorldRendererTest, TwoFillingThreadsPaintWhatOneDoes)
{
    // Each thread projects and fills the draws that reach its half of the rows; shapes across the middle, a
    // texture, a translucent shadow and a line must come out the same as from one thread, looking down or at a
    // slant.
    BodyShadowAndTile(3.0f, {-2.5f, 0.1f, 0.2f});
    // Five rows of eight, 0.45 apart in z with sides of 0.7, so neighbours in a column overlap. A
    // column's squares are all odd or all even, which makes every other column translucent yellow,
    // where a different drawing order would show. The row at z = -0.1 lies across the middle of
    // the screen.
    for (int i = 0; i < 40; ++i) {
        const float x = static_cast<float>(i % 8) - 3.5f;
        const float z = static_cast<float>(i / 8) * 0.45f - 1.0f;
        Square({x, 0.05f * static_cast<float>(i % 3), z}, 0.7f, i % 2 ? BLUE : glm::vec4(1, 1, 0, 0.6f));
    }
    auto* line = GameObject::Create("line")->AddComponent<eng::LineRenderer>();
    line->SetPositions(std::vector<glm::vec3>{{-3, 0.2f, -3}, {3, 0.2f, 3}, {3, 0.2f, -1}});
    line->startWidth = 0.3f;
    line->numCornerVertices = 4;

    // Renders a frame and returns the whole screen, so each call shows the thread count that was
    // set just before it.
    auto picture = [] {
        WorldRenderer::Render();
        std::vector<Uint32> pixels(static_cast<std::size_t>(W) * H);
        SDL_RenderReadPixels(eng::Renderer::Handle(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), W * 4);
        return pixels;
    };
    WorldRenderer::SetRaster(WorldRenderer::Raster::Software);
    for (const bool slanted : {false, true}) {
        if (slanted) {
            // From height 6 and 7 units back, tilted 40 degrees, the line of sight meets the
            // ground at z = -7 + 6 / tan(40) = 0.15, about the middle of the scene.
            m_camera->orthographic = false;
            m_camera->transform().SetPosition({0.0f, 6.0f, -7.0f});
            m_camera->transform().SetEulerAngles({40.0f, 0.0f, 0.0f});
        }
        WorldRenderer::SetSoftwareThreads(1);
        const std::vector<Uint32> one = picture();
        WorldRenderer::SetSoftwareThreads(2);
        const std::vector<Uint32> two = picture();
        // The thread count is static and TearDown() does not touch it, so the test leaves it at 0
        // and not at 2.
        WorldRenderer::SetSoftwareThreads(0);
        // Makes sure the comparison has enough to compare. From above, the two outer columns at x
        // = -3.5 and 3.5 lie outside the view, which leaves 30 of the 40 squares; with the body,
        // the shadow, the tile and the line that makes 34.
        EXPECT_GT(WorldRenderer::lastStats().drawn, 30) << (slanted ? "slanted" : "from above");
        std::size_t differing = 0;
        for (std::size_t i = 0; i < one.size(); ++i) {
            differing += one[i] != two[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u) << (slanted ? "slanted" : "from above");
    }
}

// Reads the whole screen as it stands, top row first, without rendering anything. The pitch of W *
// 4 is the length of a row in bytes.
std::vector<Uint32> ScreenPixels()
{
    std::vector<Uint32> pixels(static_cast<std::size_t>(W) * H);
    SDL_RenderReadPixels(eng::Renderer::Handle(), nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), W * 4);
    return pixels;
}

TEST_F(WorldRendererTest, TheWorldLayerPaintsWhatDrawingFromNothingDoes)
{
    // One scene played twice, frame by frame, with the world layer and without: every kind of change a frame can
    // bring must come out the same as drawing everything again, whether it patches the layer or redraws it.
    struct Step {
        const char* what;
        // Runs just before the step's Render(). Steps are not undone, so each picture and count
        // also rests on the steps before it.
        std::function<void(Scene&, Camera&)> change;
        WorldRenderer::LayerUse layered;  // what the kept picture should do with it
        int moving;  // draws drawn over a copy of it: those that changed lately, or came (none when redrawn)
    };
    using Use = WorldRenderer::LayerUse;
    // The moving counts build up: the moved square makes 1, the recoloured one 2. A square that
    // goes is no longer drawn, so the count stays at 2, but the layer needs a patch where it was.
    // When it comes back it is drawn over the copy, which makes 3 and leaves the layer as it is.
    // Adding or reordering a step shifts the counts after it, up to the camera's move, which
    // starts again from 0.
    const std::vector<Step> steps{
        {"first frame", [](Scene&, Camera&) {}, Use::Redrawn, 0},
        {"nothing changed", [](Scene&, Camera&) {}, Use::Kept, 0},
        {"a square moves", [](Scene& s, Camera&) { s.squares[3]->transform().SetPosition({0.7f, 0.05f, -1.2f}); },
         Use::Patched, 1},
        {"a colour changes in place", [](Scene& s, Camera&) { s.squares[8]->sharedMaterial()->color = RED; },
         Use::Patched, 2},
        {"a square goes", [](Scene& s, Camera&) { s.squares[9]->gameObject().SetActive(false); }, Use::Patched, 2},
        {"a square comes back", [](Scene& s, Camera&) { s.squares[9]->gameObject().SetActive(true); }, Use::Kept, 3},
        {"a square goes under its neighbours", [](Scene& s, Camera&) { s.squares[14]->sortingOrder = -1; },
         Use::Patched, 4},
        {"a mesh changes its vertices",
         [](Scene& s, Camera&) { MeshBuilder().AddDisc(0.6f, 7).BuildInto(*s.changing); }, Use::Patched, 5},
        {"pieces move", [](Scene& s, Camera&) {
             // The parts are copied, changed and handed back whole through SetParts(), so the
             // renderer learns of the change although only the second piece moves.
             auto parts = std::vector<eng::Renderable::Part>(s.pieces->parts().begin(), s.pieces->parts().end());
             parts[1].matrix = glm::translate(glm::mat4(1.0f), {0.5f, 0.25f, -3.4f});
             s.pieces->SetParts(std::move(parts));
         }, Use::Patched, 6},
        {"the line turns", [](Scene& s, Camera&) { s.line->SetPosition(1, {-2, 0.2f, -3}); }, Use::Patched, 7},
        {"a detail too small to see", [](Scene& s, Camera&) {
             // A side of 0.8 shrinks to 0.0008 units, about a tenth of a pixel. The place where
             // the square was still has to be painted again, hence a patch.
             s.squares[20]->transform().SetLocalScale(glm::vec3(0.001f));
         }, Use::Patched, 8},
        {"the camera moves", [](Scene&, Camera& c) { c.transform().SetPosition({0.05f, 10.0f, 0.0f}); },
         Use::Redrawn, 0},
        {"most of the picture changes", [](Scene& s, Camera&) {
             // Moving all 24 squares, even by less than 3 pixels, gives the expected count of 24;
             // the camera's step before had brought it down to 0.
             for (MeshRenderer* r : s.squares) {
                 r->transform().SetPosition(r->transform().position() + glm::vec3(0.02f, 0.0f, 0.0f));
             }
             // A side of 0.8 times 12 is 9.6 units, wider than the view, so this one square covers
             // most of the picture.
             s.squares[0]->transform().SetLocalScale(glm::vec3(12.0f));
         }, Use::Patched, 24},
        {"everything settles", [](Scene&, Camera&) {
             // Enough frames without a change for the 24 squares to stop counting as lately
             // changed and settle into the layer. The step's own Render() comes after these and is
             // the one that gets checked.
             for (int i = 0; i < 30; ++i) {
                 WorldRenderer::Render();
             }
         }, Use::Kept, 0},
    };
    WorldRenderer::SetRaster(WorldRenderer::Raster::Software);
    std::vector<std::vector<Uint32>> pictures[2];
    for (const bool layered : {true, false}) {
        Scene scene;
        // Both passes start from a world built in the same way, so a difference between their
        // pictures comes from the layer alone.
        Rebuild(scene);
        WorldRenderer::SetWorldLayer(layered);
        for (const Step& step : steps) {
            step.change(scene, *m_camera);
            WorldRenderer::Render();
            pictures[layered ? 0 : 1].push_back(ScreenPixels());
            // With the layer off there is no kept picture and no copy to draw over, so the
            // unlayered pass must report None and 0 at each step.
            EXPECT_EQ(WorldRenderer::lastStats().layer, layered ? step.layered : Use::None) << step.what;
            EXPECT_EQ(WorldRenderer::lastStats().moving, layered ? step.moving : 0) << step.what;
        }
    }
    // The switch is static and TearDown() does not restore it.
    WorldRenderer::SetWorldLayer(true);
    for (std::size_t k = 0; k < steps.size(); ++k) {
        std::size_t differing = 0;
        for (std::size_t i = 0; i < pictures[0][k].size(); ++i) {
            differing += pictures[0][k][i] != pictures[1][k][i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u) << steps[k].what;
    }
}

TEST_F(WorldRendererTest, UnderAPromisedCoverNothingIsDrawnAndTheNextFrameDrawsTheWorldAsItIsThen)
{
    WorldRenderer::SetRaster(WorldRenderer::Raster::Software);
    Scene scene;
    Build(scene);
    WorldRenderer::Render();
    const std::vector<Uint32> before = ScreenPixels();

    const std::uint64_t passes = WorldRenderer::passCount();
    eng::Renderer::Clear({0, 0, 0, 255});
    // The promise has to follow the clear, since a clear forgets it, and has to come before the
    // Render() it is meant for.
    eng::Renderer::PromiseCover();
    WorldRenderer::Render();
    // A covered frame still counts as a pass, even though it draws nothing.
    EXPECT_EQ(WorldRenderer::passCount(), passes + 1);
    EXPECT_EQ(WorldRenderer::lastStats().drawn, 0);
    EXPECT_EQ(WorldRenderer::lastStats().drawCalls, 0);
    // The centre of square 0, which the first frame painted yellow. Black here means that nothing
    // was painted after the clear.
    const glm::ivec2 square = PixelOf(-2.5f, -1.5f);
    EXPECT_TRUE(Near(Pixel(square.x, square.y), glm::vec4(0, 0, 0, 1))) << "the screen is left as cleared";

    // What changed while covered shows in the next frame, which draws as drawing from nothing does.
    scene.squares[3]->transform().SetPosition({0.7f, 0.05f, -1.2f});
    eng::Renderer::Clear({0, 0, 0, 255});
    EXPECT_FALSE(eng::Renderer::CoverPromised()) << "a clear forgets the promise";
    WorldRenderer::Render();
    EXPECT_EQ(WorldRenderer::lastStats().layer, WorldRenderer::LayerUse::Redrawn);
    const std::vector<Uint32> after = ScreenPixels();
    // Guards the test itself: if the move made no difference to the picture, the comparison below
    // would say nothing about it.
    EXPECT_NE(after, before);
    WorldRenderer::SetWorldLayer(false);
    WorldRenderer::Render();
    WorldRenderer::SetWorldLayer(true);
    EXPECT_EQ(after, ScreenPixels());
}

TEST_F(WorldRendererTest, AFrameAtRestKeepsItsPictureUntilAnythingChanges)
{
    // Once nothing has moved for a while, a frame looks at no renderer and puts the kept picture back. Every kind
    // of change, however it is made (a call or a plain setting), must still reach the next frame's picture.
    struct Change {
        const char* what;
        std::function<void(Scene&, Camera&)> make;
    };
    // The changes pile up on one scene and are not undone, so their order matters: the square has
    // to go before it can come back. The empty culling mask comes last because no later change to
    // a square would show under it.
    const std::vector<Change> changes{
        {"a square moves", [](Scene& s, Camera&) { s.squares[3]->transform().SetPosition({0.7f, 0.05f, -1.2f}); }},
        {"a colour changes in place", [](Scene& s, Camera&) { s.squares[8]->sharedMaterial()->color = RED; }},
        {"a square takes another material",
         [](Scene& s, Camera&) { s.squares[5]->SetSharedMaterial(std::make_shared<Material>("other", GREEN)); }},
        {"a square goes under its neighbours", [](Scene& s, Camera&) { s.squares[14]->sortingOrder = -1; }},
        {"a square goes", [](Scene& s, Camera&) { s.squares[9]->gameObject().SetActive(false); }},
        {"a square comes back", [](Scene& s, Camera&) { s.squares[9]->gameObject().SetActive(true); }},
        {"a mesh changes its vertices",
         [](Scene& s, Camera&) { MeshBuilder().AddDisc(0.6f, 7).BuildInto(*s.changing); }},
        {"pieces move", [](Scene& s, Camera&) {
             auto parts = std::vector<eng::Renderable::Part>(s.pieces->parts().begin(), s.pieces->parts().end());
             parts[1].matrix = glm::translate(glm::mat4(1.0f), {0.5f, 0.25f, -3.4f});
             s.pieces->SetParts(std::move(parts));
         }},
        {"the line widens", [](Scene& s, Camera&) { s.line->startWidth = 0.4f; }},
        {"the line turns red", [](Scene& s, Camera&) { s.line->endColor = RED; }},
        {"the line turns", [](Scene& s, Camera&) { s.line->SetPosition(1, {-2, 0.2f, -3}); }},
        {"the background changes", [](Scene&, Camera& c) { c.backgroundColor = glm::vec4(0.2f, 0.1f, 0.3f, 1.0f); }},
        {"the camera zooms", [](Scene&, Camera& c) { c.orthographicSize = 4.5f; }},
        {"the camera sees no layer", [](Scene&, Camera& c) { c.cullingMask = 0; }},
    };
    WorldRenderer::SetRaster(WorldRenderer::Raster::Software);
    Scene scene;
    Build(scene);
    // Renders until a frame reports that it rested, 40 frames at the most, and tells whether one
    // did. A frame that already rested is accepted without rendering again.
    const auto settle = [] {
        for (int i = 0; i < 40 && !WorldRenderer::lastStats().rested; ++i) {
            WorldRenderer::Render();
        }
        return WorldRenderer::lastStats().rested;
    };
    // Gives lastStats() a frame of this scene. settle() looks at it before its first Render() and
    // could otherwise go by what an earlier test left there.
    WorldRenderer::Render();
    for (const Change& change : changes) {
        ASSERT_TRUE(settle()) << "before: " << change.what;
        const std::vector<Uint32> before = ScreenPixels();
        // With nothing changed, one more frame has to stay at rest and bring back the same
        // picture. This shows that the difference asked for below comes from the change.
        WorldRenderer::Render();
        EXPECT_TRUE(WorldRenderer::lastStats().rested) << "before: " << change.what;
        EXPECT_TRUE(ScreenPixels() == before) << "before: " << change.what;
        change.make(scene, *m_camera);
        // The very next frame must notice the change, with no frame of delay. Its picture is then
        // held against the same scene drawn once more with the layer off.
        WorldRenderer::Render();
        EXPECT_FALSE(WorldRenderer::lastStats().rested) << change.what;
        const std::vector<Uint32> kept = ScreenPixels();
        WorldRenderer::SetWorldLayer(false);
        WorldRenderer::Render();
        EXPECT_TRUE(kept == ScreenPixels()) << change.what;
        WorldRenderer::SetWorldLayer(true);
    }
}

TEST_F(WorldRendererTest, ACrawlFrameLooksOnlyAtWhatChangedAndDrawsEveryChange)
{
    // While something crawls a frame keeps the draws of the renderers that did not change. Every kind of change,
    // however it is made, must still reach that frame's picture, and the counts it reports, as a full look would.
    struct Change {
        const char* what;
        std::function<void(Scene&, Camera&)> make;
        bool lookAtAll;  // the change cannot be pinned on a renderer: everything is looked at
    };
    GameObject* parent = GameObject::Create("parent");
    MeshRenderer* child = Square({0.0f, 0.0f, 0.0f}, 0.5f, GREEN);
    child->transform().SetParent(&parent->transform(), false);
    // Counted from the parent, which stands at the origin, so the child starts at (-2, 0.3, 3.3).
    // When a change later puts the parent at (0.4, 0, -0.3), the child ends up at (-1.6, 0.3, 3)
    // without a call on the child itself.
    child->transform().SetLocalPosition({-2.0f, 0.3f, 3.3f});
    // Details whose group passes them over whole when it is off screen.
    GameObject* group = GameObject::Create("group");
    auto* details = group->AddComponent<eng::LodGroup>();
    std::vector<MeshRenderer*> members;
    for (int i = 0; i < 3; ++i) {
        members.push_back(Square({0.0f, 0.0f, 0.0f}, 0.3f, i % 2 ? RED : GREEN));
        members.back()->transform().SetParent(&group->transform(), false);
        // The three details stand at x = 2, 2.35 and 2.7 within the group. Moving the group to x =
        // 60 takes all of them out of view at once, and moving it to -0.5 brings them back on
        // screen.
        members.back()->transform().SetLocalPosition({2.0f + 0.35f * static_cast<float>(i), 0.35f, 3.0f});
        details->Add(*members.back());
    }
    // Changes are not undone, so some lean on earlier ones: a square leaves the view and then
    // returns, and the details do the same. The lambdas hold members by reference, so it has to
    // live as long as this list.
    const std::vector<Change> changes{
        {"a square moves", [](Scene& s, Camera&) { s.squares[3]->transform().SetPosition({0.7f, 0.05f, -1.2f}); },
         false},
        {"a square leaves the view", [](Scene& s, Camera&) { s.squares[4]->transform().SetPosition({40, 0, 0}); },
         false},
        {"the square comes back into view",
         [](Scene& s, Camera&) { s.squares[4]->transform().SetPosition({0.2f, 0.1f, 1.1f}); }, false},
        {"a detail moves", [&members](Scene&, Camera&) { members[1]->transform().SetLocalPosition({2.3f, 0.4f, 2.6f}); },
         false},
        {"the details leave the view", [group](Scene&, Camera&) { group->transform().SetPosition({60, 0, 0}); }, false},
        {"the details come back", [group](Scene&, Camera&) { group->transform().SetPosition({-0.5f, 0, -0.2f}); },
         false},
        {"a detail goes", [&members](Scene&, Camera&) { members[2]->gameObject().SetActive(false); }, false},
        {"a parent moves its child", [parent](Scene&, Camera&) { parent->transform().SetPosition({0.4f, 0, -0.3f}); },
         false},
        {"a square takes another material",
         [](Scene& s, Camera&) { s.squares[5]->SetSharedMaterial(std::make_shared<Material>("other", GREEN)); },
         false},
        {"a square takes another mesh",
         [](Scene& s, Camera&) {
             // From here on square 6 and the dot share this mesh, so the vertex change at the end
             // of the list has two renderers to reach.
             s.squares[6]->gameObject().GetComponent<eng::MeshFilter>()->SetSharedMesh(s.changing);
         },
         false},
        {"pieces move", [](Scene& s, Camera&) {
             auto parts = std::vector<eng::Renderable::Part>(s.pieces->parts().begin(), s.pieces->parts().end());
             parts[1].matrix = glm::translate(glm::mat4(1.0f), {0.5f, 0.25f, -3.4f});
             s.pieces->SetParts(std::move(parts));
         }, false},
        {"the line widens", [](Scene& s, Camera&) { s.line->startWidth = 0.4f; }, false},
        {"a square goes", [](Scene& s, Camera&) { s.squares[9]->gameObject().SetActive(false); }, false},
        {"a square comes back", [](Scene& s, Camera&) { s.squares[9]->gameObject().SetActive(true); }, false},
        {"a square is made of a mesh and a material in use",
         [](Scene& s, Camera&) {
             GameObject* go = GameObject::Create("another");
             go->transform().SetPosition({1.6f, 0.4f, -0.6f});
             // Mesh and material are both in use already, so the new renderer is the only sign
             // that something has been added.
             go->AddComponent<eng::MeshFilter>()->SetSharedMesh(
                 s.squares[0]->gameObject().GetComponent<eng::MeshFilter>()->sharedMesh());
             go->AddComponent<MeshRenderer>()->SetSharedMaterial(s.squares[1]->sharedMaterial());
         },
         false},
        {"a square is destroyed",
         [](Scene& s, Camera&) {
             GameObject::DestroyImmediate(&s.squares[10]->gameObject());
             // The pointer is stale once its object is destroyed. Erasing it moves the later
             // squares down by one, so squares[14] below is the one built as number 15, while
             // squares[8] is still the same.
             s.squares.erase(s.squares.begin() + 10);
         },
         false},
        {"a colour changes in place", [](Scene& s, Camera&) { s.squares[8]->sharedMaterial()->color = RED; }, false},
        {"a square goes under its neighbours", [](Scene& s, Camera&) { s.squares[14]->sortingOrder = -1; }, true},
        {"a mesh changes its vertices",
         [](Scene& s, Camera&) { MeshBuilder().AddDisc(0.6f, 7).BuildInto(*s.changing); }, true},
    };
    WorldRenderer::SetRaster(WorldRenderer::Raster::Software);
    Scene scene;
    Build(scene);
    MeshRenderer* crawler = Square({-2.0f, 0.2f, -2.0f}, 0.6f, RED);
    float step = 0.0f;
    // Moves the crawler by 0.05 and renders, so each frame has at least one changed renderer and
    // never comes to rest. One call before the loop and three for each of the 19 changes make 58,
    // which takes it from x = -2 to 0.9, still within the view.
    const auto crawl = [&] {
        step += 0.05f;
        crawler->transform().SetPosition({-2.0f + step, 0.2f, -2.0f});
        WorldRenderer::Render();
    };
    crawl();
    for (const Change& change : changes) {
        // Two crawling frames without any other change bring back the state under test after the
        // layer was off. The ASSERT checks that only some of the renderers were looked at, as the
        // test would otherwise prove nothing.
        crawl();
        crawl();
        ASSERT_LT(WorldRenderer::lastStats().looked, WorldRenderer::lastStats().renderers) << "before: " << change.what;
        change.make(scene, *m_camera);
        crawl();
        // A copy, because the unlayered Render() below gives lastStats() new numbers and the two
        // are compared afterwards.
        const WorldRenderer::Stats kept = WorldRenderer::lastStats();
        const std::vector<Uint32> picture = ScreenPixels();
        EXPECT_EQ(kept.looked == kept.renderers, change.lookAtAll) << change.what;
        // The same frame again, drawn from nothing.
        WorldRenderer::SetWorldLayer(false);
        // Rendered without crawl(), so nothing has moved since the kept picture was taken, and
        // both the pixels and the counts have to agree.
        WorldRenderer::Render();
        EXPECT_TRUE(picture == ScreenPixels()) << change.what;
        EXPECT_EQ(kept.drawn, WorldRenderer::lastStats().drawn) << change.what;
        EXPECT_EQ(kept.culled, WorldRenderer::lastStats().culled) << change.what;
        WorldRenderer::SetWorldLayer(true);
    }
}

// Adds to the world position, so repeated calls pile up.
void Shift(eng::Transform& t, const glm::vec3& by) { t.SetPosition(t.position() + by); }

TEST_F(WorldRendererTest, EveryChangeReachesThePictureWhileTheCameraZoomsGlidesOrRests)
{
    // A square crawls every frame while the camera zooms, rests and glides, and every kind of change lands in
    // each: a moving camera draws every draw into the world layer, the frames at rest after it take the crawler
    // out again, and a change in place is pinned on the draws with that material. Played twice, with the world
    // layer and without, every frame must come out the same.
    struct Change {
        const char* what;
        std::function<void(Scene&)> make;
    };
    int edits = 0;  // of the mesh, in this pass
    // Each change is made four times, once per kind of camera work, so several are written to
    // differ each time: -1 minus the sorting order flips between 0 and -1, the red channel shrinks
    // to 0.7 of itself, and the line gains 0.05.
    const std::vector<Change> changes{
        {"a colour changes in place", [](Scene& s) { s.squares[8]->sharedMaterial()->color.x *= 0.7f; }},
        {"a square takes another material",
         [](Scene& s) { s.squares[5]->SetSharedMaterial(std::make_shared<Material>("other", GREEN)); }},
        {"a square moves", [](Scene& s) { Shift(s.squares[3]->transform(), {0.1f, 0.0f, 0.05f}); }},
        {"a square goes under its neighbours or back",
         [](Scene& s) { s.squares[14]->sortingOrder = -1 - s.squares[14]->sortingOrder; }},
        {"a mesh changes its vertices",
         [&edits](Scene& s) {
             // The radius depends on how many edits came before: 0.35 for the first, then 0.4,
             // 0.45 and 0.5. This is why the counter starts again at 0 in each pass; otherwise the
             // two passes would draw different discs.
             MeshBuilder().AddDisc(0.3f + 0.05f * static_cast<float>(++edits % 5), 9).BuildInto(*s.changing);
         }},
        {"a square goes or comes back",
         [](Scene& s) { s.squares[9]->gameObject().SetActive(!s.squares[9]->gameObject().activeSelf()); }},
        {"the line widens", [](Scene& s) { s.line->startWidth += 0.05f; }},
    };
    struct Camerawork {
        const char* what;
        std::function<void(Camera&)> step;
    };
    // Each of these runs for 7 changes times 3 frames, 21 frames in all. Zooming in takes the size
    // from 5 to 4.16 and zooming out brings it to 5.21, while gliding moves the camera by 0.63 in
    // x and -0.42 in z.
    const std::vector<Camerawork> camerawork{
        {"zooming in", [](Camera& c) { c.orthographicSize -= 0.04f; }},
        {"at rest", [](Camera&) {}},
        {"gliding", [](Camera& c) { Shift(c.transform(), {0.03f, 0.0f, -0.02f}); }},
        {"zooming out", [](Camera& c) { c.orthographicSize += 0.05f; }},
    };
    WorldRenderer::SetRaster(WorldRenderer::Raster::Software);
    // Holds every frame until the end: 84 for each pass at 750 * 1334 * 4 bytes, about 4 MB
    // apiece, which comes to some 672 MB for both. More changes or frames add to that quickly.
    std::vector<std::vector<Uint32>> pictures[2];
    // Starts at -1 so that the check for 0 below fails if no frame with a moving camera was ever
    // counted.
    int zoomMoving = -1;  // draws drawn over the copy while the camera moved
    int restMoving = 0;   // and at rest
    for (const bool layered : {true, false}) {
        Scene scene;
        Rebuild(scene);
        MeshRenderer* crawler = Square({-2.0f, 0.02f, -2.0f}, 0.6f, RED);
        WorldRenderer::SetWorldLayer(layered);
        edits = 0;
        for (const Camerawork& work : camerawork) {
            for (const Change& change : changes) {
                for (int frame = 0; frame < 3; ++frame) {
                    // The change lands in the middle frame, so the pictures cover the frame before
                    // it, the one that brings it and the one after.
                    if (frame == 1) {
                        change.make(scene);
                    }
                    work.step(*m_camera);
                    // The crawler moves in the frames at rest too, since only the camera rests
                    // there. Over 84 frames it goes from (-2, -2) to (1.36, 0.52) on the ground
                    // and stays in view.
                    Shift(crawler->transform(), {0.04f, 0.0f, 0.03f});
                    WorldRenderer::Render();
                    pictures[layered ? 0 : 1].push_back(ScreenPixels());
                    // The names are plain character pointers, and comparing them directly would
                    // compare addresses; the string_view compares the text. Only the layered pass
                    // is counted, as the other has no copy to draw over.
                    if (layered && std::string_view(work.what) != "at rest") {
                        zoomMoving = std::max(zoomMoving, WorldRenderer::lastStats().moving);
                    } else if (layered) {
                        restMoving = std::max(restMoving, WorldRenderer::lastStats().moving);
                    }
                }
            }
        }
    }
    WorldRenderer::SetWorldLayer(true);
    EXPECT_EQ(zoomMoving, 0);
    EXPECT_GT(restMoving, 0);
    // Runs through the pictures in the order they were stored, so these loops must nest just as
    // the ones above do.
    std::size_t k = 0;
    for (const Camerawork& work : camerawork) {
        for (const Change& change : changes) {
            for (int frame = 0; frame < 3; ++frame, ++k) {
                EXPECT_TRUE(pictures[0][k] == pictures[1][k])
                    << work.what << ", " << change.what << ", frame " << frame;
            }
        }
    }
}

TEST_F(WorldRendererTest, SmallOnScreenMeshesUseTheirCoarseStandIn)
{
    // The coarse disc is blue and the fine one red, so the colour at the centre tells which of the
    // two was drawn.
    auto coarse = MeshBuilder().SetColor(BLUE).AddDisc(0.5f, 6, eng::Shade::Flat()).Build();
    auto fine = MeshBuilder().SetColor(RED).AddDisc(0.5f, 48, eng::Shade::Flat()).Build();
    fine->SetLod(coarse, 40.0f);
    GameObject* go = GameObject::Create("dot");
    go->AddComponent<eng::MeshFilter>()->SetSharedMesh(fine);
    go->AddComponent<MeshRenderer>();
    struct Case {
        float orthoSize;  // 1 unit is 1334 / (2 * size) pixels
        glm::vec4 color;
    };
    // At size 5 a unit takes 133.4 pixels and at size 30 about 22.2. The 40 given to SetLod() lies
    // between the two, so the first case keeps the fine mesh and the second takes the coarse one.
    for (const Case& c : {Case{5.0f, RED}, Case{30.0f, BLUE}}) {
        m_camera->orthographicSize = c.orthoSize;
        WorldRenderer::Render();
        EXPECT_TRUE(Near(Pixel(W / 2, H / 2), c.color)) << "size " << c.orthoSize;
    }
}

TEST_F(WorldRendererTest, DrawsRunsOfTheSameTextureInOneCall)
{
    WorldRenderer::SetRaster(WorldRenderer::Raster::Sdl);
    auto tile = std::make_shared<Material>("tile", glm::vec4(1.0f));
    tile->SetTexturePath("Atlas/UI/white");
    // All squares lie at height 0, so those of equal sorting order are drawn in the order they
    // were enabled: twenty plain ones, then three textured. Creating them in turns would break the
    // runs and raise the count of calls.
    for (int i = 0; i < 20; ++i) {
        Square({static_cast<float>(i % 5) - 2.0f, 0.0f, static_cast<float>(i / 5) - 2.0f}, 0.5f, RED);
    }
    for (int i = 0; i < 3; ++i) {
        Square({static_cast<float>(i), 0.0f, 3.0f}, 0.5f, RED)->SetSharedMaterial(tile);
    }
    MeshRenderer* top = Square({0.0f, 0.0f, -3.0f}, 0.5f, BLUE);
    top->sortingOrder = 2;
    WorldRenderer::Render();
    const WorldRenderer::Stats& stats = WorldRenderer::lastStats();
    EXPECT_EQ(stats.drawn, 24);
    // Every mesh here comes from Square() with the same side, so the triangle count of one stands
    // for all 24.
    EXPECT_EQ(stats.triangles, 24 * top->gameObject().GetComponent<eng::MeshFilter>()->sharedMesh()->triangleCount());
    EXPECT_EQ(stats.drawCalls, 3) << "plain squares, then the textured ones, then the plain one sorted on top";
}

TEST_F(WorldRendererTest, SteadyFramesAllocateNothing)
{
    for (int i = 0; i < 50; ++i) {
        const float x = static_cast<float>(i % 10) - 4.5f;
        const float z = static_cast<float>(i / 10) - 2.0f;
        Square({x, 0.0f, z}, 0.8f, i % 2 ? RED : BLUE);
    }
    auto* line = GameObject::Create("line")->AddComponent<eng::LineRenderer>();
    line->SetPositions(std::vector<glm::vec3>{{-3, 0.2f, -3}, {3, 0.2f, -3}, {3, 0.2f, 3}});
    line->numCornerVertices = 3;
    for (const auto raster : {WorldRenderer::Raster::Software, WorldRenderer::Raster::Sdl}) {
        WorldRenderer::SetRaster(raster);
        // Two frames are drawn before counting starts, so that buffers which grow on first use
        // with this raster have reached their size.
        WorldRenderer::Render();
        WorldRenderer::Render();
        std::size_t allocations = 0;
        {
            // A frame of play: the line changes, the camera eases a little.
            AllocationCounter::Counting counting;
            // The width is 0.2 in the first pass and 0.21 in the second, so the line changes again
            // for the second raster, when the camera already stands at its new place.
            line->startWidth = 0.2f + 0.01f * static_cast<float>(raster == WorldRenderer::Raster::Sdl);
            m_camera->transform().SetPosition({0.01f, 10.0f, 0.01f});
            WorldRenderer::Render();
            // Read while counting is still on and kept in a plain variable, so the check itself
            // runs outside the scope and its own allocations do not count.
            allocations = AllocationCounter::count();
        }
        EXPECT_EQ(allocations, 0u) << Name(raster);
    }
}

}  // namespace
