/*
 * Draws small scenes with the headless renderer and checks chosen pixels of the result. A typical
 * test starts the platform at a known size, clears, draws, then has Capture save the frame as a
 * PNG and read it back, so the drawing and the saved picture are checked together. ExpectPixels
 * compares single points within a tolerance. The sprite tests build on the same fixture but point
 * the resource root at a temporary folder and write their own PNG files there. Root, texture cache
 * and picture folder outlive a single test, so they are put back afterwards.
 */
#include <fstream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include "HeadlessFixture.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/res/PictureCache.h"
#include "engine/res/Resources.h"

namespace {

using eng::Renderer;
using eng::Texture;
namespace fs = std::filesystem;

constexpr SDL_Color BLUE{0, 0, 255, 255};
constexpr SDL_Color RED{255, 0, 0, 255};
constexpr SDL_Color GREEN{0, 255, 0, 255};
constexpr SDL_Color WHITE{255, 255, 255, 255};
constexpr SDL_Color BLACK{0, 0, 0, 255};

// The texture coordinates default to zero because the geometry here is drawn with a null texture,
// where only position and colour count.
SDL_Vertex V(float x, float y, SDL_Color c, float u = 0.0f, float v = 0.0f) { return {{x, y}, c, {u, v}}; }

struct Probe {
    int x;
    int y;
    SDL_Color expected;
};

class RenderTest : public HeadlessFixture {
protected:
    // Saves the frame as PNG and reads it back, the way a headless run leaves its screenshot.
    std::unique_ptr<Picture> Capture()
    {
        // The counter gives each capture within a test its own file, frame0.png, frame1.png and so
        // on, so a test that holds two pictures never reads one that a later capture overwrote.
        const fs::path file = Dir() / ("frame" + std::to_string(m_shots++) + ".png");
        EXPECT_TRUE(Renderer::SaveScreenshot(file));
        // A failed save or load is reported but does not stop the test, so the result is never
        // null, though it may be an invalid picture.
        auto picture = std::make_unique<Picture>(file);
        EXPECT_TRUE(picture->Valid()) << file;
        return picture;
    }

    // The default tolerance of 3 per comparison leaves room for rounding in blending, such as 127
    // against 128. Callers pass a larger one where texture filtering also has a say.
    static void ExpectPixels(const Picture& picture, const std::vector<Probe>& probes, const std::string& label,
                             int tolerance = 3)
    {
        for (const Probe& p : probes) {
            const SDL_Color got = picture.At(p.x, p.y);
            // A mismatch does not end the loop, so one run reports each wrong point of the picture
            // with its place and colours.
            EXPECT_TRUE(Near(got, p.expected, tolerance))
                << label << " at (" << p.x << "," << p.y << "): got " << Show(got) << ", want " << Show(p.expected);
        }
    }

private:
    int m_shots = 0;
};

TEST_F(RenderTest, HeadlessScreenshotHoldsTheDrawnTriangles)
{
    // With no size given the screen falls back to 750 by 1334, which the next check pins down
    // before pixel positions rely on it.
    Start(0, 0);
    ASSERT_EQ(eng::Platform::ScreenSize(), glm::ivec2(750, 1334));

    Renderer::Clear(BLUE);
    // One triangle from loose vertices, a quad from indices.
    const SDL_Vertex triangle[] = {V(100, 100, RED), V(300, 100, RED), V(100, 300, RED)};
    EXPECT_TRUE(Renderer::DrawGeometry(nullptr, triangle));
    const SDL_Vertex quad[] = {V(400, 800, GREEN), V(600, 800, GREEN), V(600, 1000, GREEN), V(400, 1000, GREEN)};
    // The two triangles share corners 0 and 2, the diagonal of the quad, so four vertices are
    // enough for six indices.
    const int indices[] = {0, 1, 2, 2, 3, 0};
    EXPECT_TRUE(Renderer::DrawGeometry(nullptr, quad, indices));

    // This test does not create the shots folder, yet the save is expected to succeed.
    const fs::path file = Dir() / "shots" / "frame.png";
    ASSERT_TRUE(Renderer::SaveScreenshot(file));
    // Presenting comes after the screenshot because SDL treats the back buffer as invalid once it
    // has been presented.
    Renderer::Present();
    ASSERT_TRUE(fs::exists(file));
    const Picture picture(file);
    ASSERT_TRUE(picture.Valid());
    EXPECT_EQ(picture.Width(), 750);
    EXPECT_EQ(picture.Height(), 1334);
    // The triangle's long edge is the line x + y = 400. The point (120,120) sums to 240 and lies
    // inside, while (290,290) sums to 580 and lies outside although it is within the bounding box.
    ExpectPixels(picture,
                 {
                     {120, 120, RED},    // inside the triangle
                     {290, 290, BLUE},   // beyond its long edge
                     {500, 900, GREEN},  // inside the quad
                     {401, 999, GREEN},
                     {700, 1300, BLUE},
                     {0, 0, BLUE},
                 },
                 "triangles");
}

TEST_F(RenderTest, BadGeometryIsRefusedWithoutDrawing)
{
    Start(64, 64);
    Renderer::Clear(BLACK);
    // The triangle covers points with x + y below 64, so (5,5) would turn red if any of the
    // refused calls drew after all.
    const SDL_Vertex tri[] = {V(0, 0, RED), V(64, 0, RED), V(0, 64, RED)};
    // Index 5 points past the last vertex, which is 2.
    const int outOfRange[] = {0, 1, 5};
    // Two indices do not make a whole triangle.
    const int notTriangles[] = {0, 1};
    EXPECT_FALSE(Renderer::DrawGeometry(nullptr, tri, outOfRange));
    EXPECT_FALSE(Renderer::DrawGeometry(nullptr, tri, notTriangles));
    EXPECT_FALSE(Renderer::DrawGeometry(nullptr, {}));
    ExpectPixels(*Capture(), {{5, 5, BLACK}}, "refused geometry");
}

TEST_F(RenderTest, ClipRectsNestAndRestore)
{
    struct Case {
        const char* name;
        std::vector<SDL_Rect> pushes;
        int pops;
        std::vector<Probe> probes;
    };
    // In the nested case the first clip spans 10 to 39 and the second 20 to 59 on both axes, so
    // their overlap is 20 to 39. The point 25 is in both, 15 only in the outer and 45 only in the
    // inner, which shows that a push narrows the current clip and does not replace it.
    const std::vector<Case> cases = {
        {"one clip", {{10, 10, 30, 30}}, 0, {{15, 15, RED}, {5, 5, BLACK}, {45, 45, BLACK}}},
        {"nested clips intersect",
         {{10, 10, 30, 30}, {20, 20, 40, 40}},
         0,
         {{25, 25, RED}, {15, 15, BLACK}, {45, 45, BLACK}}},
        {"pop restores the outer clip", {{10, 10, 30, 30}, {20, 20, 40, 40}}, 1, {{15, 15, RED}, {45, 45, BLACK}}},
        {"disjoint clips draw nothing", {{0, 0, 10, 10}, {50, 50, 10, 10}}, 0, {{5, 5, BLACK}, {55, 55, BLACK}}},
        {"popping everything clears the clip", {{10, 10, 5, 5}}, 1, {{5, 5, RED}, {60, 60, RED}}},
    };
    Start(64, 64);
    for (const Case& c : cases) {
        // The clip stack is empty at this point in each round, so the black ground covers the
        // whole screen before the clips are pushed.
        Renderer::Clear(BLACK);
        for (const SDL_Rect& r : c.pushes) {
            Renderer::PushClipRect(r);
        }
        for (int i = 0; i < c.pops; ++i) {
            Renderer::PopClipRect();
        }
        Renderer::FillRect({0, 0, 64, 64}, RED);
        ExpectPixels(*Capture(), c.probes, c.name);
        // Cases end with a different number of clips still pushed, for example two after the
        // nested one. Draining by depth lets the next case start unclipped without counting its
        // pushes and pops.
        while (Renderer::ClipDepth() > 0) {
            Renderer::PopClipRect();
        }
    }
}

TEST_F(RenderTest, BlendModesMixAsNamed)
{
    struct Case {
        const char* name;
        SDL_BlendMode mode;
        SDL_Color below;
        SDL_Color above;
        SDL_Color expected;
    };
    // With alpha 128 the blend keeps 255 * 128 / 255 = 128 of the red and 255 * 127 / 255 = 127 of
    // the blue. The additive case adds 200 * 128 / 255, about 100, to a red of 0 and leaves the
    // blue at 100. Modulate gives 200 * 128 / 255, about 100, and leaves green and blue as they
    // were because their factor is 255.
    const std::vector<Case> cases = {
        {"alpha blend", SDL_BLENDMODE_BLEND, BLUE, {255, 0, 0, 128}, {128, 0, 127, 255}},
        {"no blending overwrites", SDL_BLENDMODE_NONE, BLUE, {255, 0, 0, 128}, RED},
        {"additive weighs by alpha", SDL_BLENDMODE_ADD, {0, 0, 100, 255}, {200, 0, 0, 128}, {100, 0, 100, 255}},
        {"modulate multiplies", SDL_BLENDMODE_MOD, {200, 100, 50, 255}, {128, 255, 255, 255}, {100, 100, 50, 255}},
    };
    Start(32, 32);
    for (const Case& c : cases) {
        // The same colour goes through the rectangle fill, loose vertices and an indexed mesh,
        // since each way of drawing has to honour the current blend mode.
        for (const char* shape : {"rect", "triangle", "quad mesh"}) {
            // The ground is laid under one fixed mode, so no round inherits the mode of the one
            // before; only the shape is drawn in the mode of the case.
            Renderer::SetBlendMode(SDL_BLENDMODE_BLEND);
            Renderer::Clear(c.below);
            Renderer::SetBlendMode(c.mode);
            const std::string_view s = shape;
            if (s == "rect") {
                Renderer::FillRect({0, 0, 32, 32}, c.above);
            } else if (s == "triangle") {
                // The legs are twice the screen size, so the long edge x + y = 64 only touches the
                // far corner and the triangle covers the whole 32 by 32 screen.
                const SDL_Vertex tri[] = {V(0, 0, c.above), V(64, 0, c.above), V(0, 64, c.above)};
                EXPECT_TRUE(Renderer::DrawGeometry(nullptr, tri));
            } else {
                const SDL_Vertex quad[] = {V(0, 0, c.above), V(32, 0, c.above), V(32, 32, c.above),
                                           V(0, 32, c.above)};
                const int indices[] = {0, 1, 2, 2, 3, 0};
                EXPECT_TRUE(Renderer::DrawGeometry(nullptr, quad, indices));
            }
            ExpectPixels(*Capture(), {{8, 8, c.expected}}, std::string(c.name) + ", " + shape);
        }
    }
}

TEST_F(RenderTest, TexturedDrawingFollowsTheBlendMode)
{
    Start(32, 32);
    // The deleter frees the surface on every way out, including the early return of a failed
    // assertion.
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32), &SDL_FreeSurface);
    ASSERT_TRUE(surface);
    // A single texel stretched over the screen has no differing neighbour, so filtering cannot
    // shift the colour and only the blend mode decides the result.
    SDL_FillRect(surface.get(), nullptr, SDL_MapRGBA(surface->format, 255, 0, 0, 128));
    const auto texture = Texture::FromSurface(surface.get(), "half red");
    ASSERT_TRUE(texture);

    struct Case {
        SDL_BlendMode mode;
        SDL_Color expected;
    };
    for (const Case& c : {Case{SDL_BLENDMODE_BLEND, {128, 0, 127, 255}}, Case{SDL_BLENDMODE_NONE, RED}}) {
        Renderer::SetBlendMode(SDL_BLENDMODE_BLEND);
        Renderer::Clear(BLUE);
        Renderer::SetBlendMode(c.mode);
        Renderer::DrawTexture(*texture, {0, 0, 32, 32});
        ExpectPixels(*Capture(), {{16, 16, c.expected}}, c.mode == SDL_BLENDMODE_BLEND ? "blend" : "none");
    }
}

TEST_F(RenderTest, ThickLinesCoverTheirWidthAndCorners)
{
    Start(100, 100);
    Renderer::Clear(BLACK);
    // A line of width 10 around y = 20 reaches from 15 to 25, so 17 and 23 are white while 12 and
    // 28 stay black.
    const glm::vec2 straight[] = {{10, 20}, {90, 20}};
    Renderer::DrawLines(straight, 10, WHITE);
    // A right angle: the outer corner is only filled by a proper join.
    const glm::vec2 corner[] = {{10, 50}, {50, 50}, {50, 90}};
    // With a half width of 4 the first segment ends at x = 50 and the second starts at y = 50. The
    // point (53,47) is beyond both, so two plain rectangles would leave it black.
    Renderer::DrawLines(corner, 8, RED);
    // A closed outline draws its last edge back to the start.
    const glm::vec2 box[] = {{70, 50}, {90, 50}, {90, 90}, {70, 90}};
    // The closing edge runs from (70,90) back to (70,50) and covers x from 68 to 72. The black
    // point at (80,70) shows that a closed line is an outline and its inside is not filled.
    Renderer::DrawLines(box, 4, GREEN, true);
    ExpectPixels(*Capture(),
                 {
                     {50, 17, WHITE},
                     {50, 23, WHITE},
                     {50, 12, BLACK},
                     {50, 28, BLACK},
                     {30, 50, RED},
                     {50, 70, RED},
                     {53, 47, RED},  // outer corner of the join
                     {30, 60, BLACK},
                     {70, 70, GREEN},  // the closing edge
                     {80, 70, BLACK},
                 },
                 "lines");
}

TEST_F(RenderTest, TextureFromSurfaceKeepsItsTexels)
{
    Start(40, 40);
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormat(0, 2, 2, 32, SDL_PIXELFORMAT_RGBA32), &SDL_FreeSurface);
    ASSERT_TRUE(surface);
    const SDL_Color texels[4] = {RED, GREEN, BLUE, WHITE};
    auto* px = static_cast<Uint32*>(surface->pixels);
    for (int i = 0; i < 4; ++i) {
        // The pitch is in bytes and may include padding, so it is divided by 4 to step in 32-bit
        // pixels. For i = 3 this gives row 1, column 1, the white texel.
        px[(i / 2) * surface->pitch / 4 + i % 2] =
            SDL_MapRGBA(surface->format, texels[i].r, texels[i].g, texels[i].b, 255);
    }
    const auto texture = Texture::FromSurface(surface.get(), "quads");
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 2);
    EXPECT_EQ(texture->Height(), 2);
    EXPECT_EQ(texture->Name(), "quads");

    Renderer::Clear(BLACK);
    // Each texel is stretched to 20 pixels, which puts the texel centres at 10 and 30.
    Renderer::DrawTexture(*texture, {0, 0, 40, 40});
    // The middle of each quarter is its texel, give or take the filter's reach.
    ExpectPixels(*Capture(), {{10, 10, RED}, {30, 10, GREEN}, {10, 30, BLUE}, {30, 30, WHITE}}, "texels", 16);
}

// Runs the render tests against a private asset folder and restores the global resource settings
// afterwards. Sprites are written by the tests themselves, so their pixels are known exactly.
class SpriteTest : public RenderTest {
protected:
    void SetUp() override
    {
        RenderTest::SetUp();
        m_oldRoot = eng::Resources::Root();
        fs::create_directories(Dir() / "assets" / "ui");
        eng::Resources::SetRoot(Dir() / "assets");
    }
    void TearDown() override
    {
        // Sprites are cached by path and more than one test uses ui/half, so a sprite left in the
        // cache could be handed to a later test in place of its own file.
        Texture::ClearCache();
        eng::PictureCache::SetFolder({});
        eng::Resources::SetRoot(m_oldRoot);
        RenderTest::TearDown();
    }

    // A sprite whose left half is opaque white and whose right half is transparent black.
    void WriteHalfSprite(const std::string& name)
    {
        const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> s(
            SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32), &SDL_FreeSurface);
        // The hidden half is black on purpose: its colour should never show, but careless
        // filtering would let it bleed into the visible edge.
        SDL_FillRect(s.get(), nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
        SDL_Rect left{0, 0, 4, 8};
        SDL_FillRect(s.get(), &left, SDL_MapRGBA(s->format, 255, 255, 255, 255));
        // A failed assertion here only leaves this helper; the calling test goes on and then fails
        // when it loads the sprite.
        ASSERT_EQ(IMG_SavePNG(s.get(), (Dir() / "assets" / "ui" / (name + ".png")).string().c_str()), 0);
    }

private:
    fs::path m_oldRoot;
};

TEST_F(SpriteTest, SpriteLoadsOncePerPath)
{
    Start(32, 32);
    WriteHalfSprite("dot");
    const auto first = Texture::LoadSprite("ui/dot");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Width(), 8);
    EXPECT_EQ(first->Height(), 8);
    // The name is the file's own name, without the folder part of the path that was asked for.
    EXPECT_EQ(first->Name(), "dot");
    // The first sprite is still held, so an equal pointer means the same object and not a new one
    // at a reused address.
    EXPECT_EQ(Texture::LoadSprite("ui/dot"), first);
}

TEST_F(SpriteTest, UnusableSpritesGiveNothing)
{
    Start(32, 32);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the sprite is loaded.
    std::ofstream(Dir() / "assets" / "ui" / "broken.png") << "not a picture";
    for (const char* path : {"ui/missing", "ui/broken", "../outside", ""}) {
        EXPECT_EQ(Texture::LoadSprite(path), nullptr) << path;
        // The second request has to fail like the first, so a failed load must not leave behind
        // something that later passes for a sprite.
        EXPECT_EQ(Texture::LoadSprite(path), nullptr) << path << " (asked again)";
    }
}

TEST_F(SpriteTest, ScaledSpriteEdgesShowNoDarkFringe)
{
    Start(64, 64);
    WriteHalfSprite("half");
    const auto sprite = Texture::LoadSprite("ui/half");
    ASSERT_TRUE(sprite);
    Renderer::Clear(WHITE);
    // White over white should be invisible. Mixing opaque white halfway with transparent black
    // gives colour 128 at alpha 128, which over white comes out near 191, a grey seam around x =
    // 32 that the tolerance of 8 would catch.
    Renderer::DrawTexture(*sprite, {0, 0, 64, 64});
    const auto picture = Capture();
    for (int x = 0; x < 64; ++x) {
        const SDL_Color got = picture->At(x, 32);
        ASSERT_TRUE(Near(got, WHITE, 8)) << "column " << x << ": " << Show(got);
    }
}

TEST_F(SpriteTest, AKeptDecodedSpriteDrawsAsTheFileAndGivesWayToANewerFile)
{
    Start(64, 64);
    eng::PictureCache::SetFolder(Dir() / "pictures");
    WriteHalfSprite("half");
    auto draw = [&] {
        // Emptying the memory cache makes each draw load the sprite again. The first load fills
        // the picture folder, and the second can then use what was kept there.
        Texture::ClearCache();
        const auto sprite = Texture::LoadSprite("ui/half");
        // The lambda returns a value, so a fatal assertion cannot be used in it; the check below
        // guards the pointer instead.
        EXPECT_TRUE(sprite);
        Renderer::Clear(BLACK);
        if (sprite) {
            Renderer::DrawTexture(*sprite, {0, 0, 64, 64});
        }
        return Capture();
    };
    const auto decoded = draw();
    EXPECT_FALSE(fs::is_empty(Dir() / "pictures"));
    const auto kept = draw();
    // The tolerance is zero because a kept picture must match the decoded file exactly. Each
    // column is compared, while every third row is enough since the sprite does not vary from top
    // to bottom.
    for (int y = 0; y < 64; y += 3) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_TRUE(Near(kept->At(x, y), decoded->At(x, y), 0)) << x << "," << y;
        }
    }
    // A new picture under the same name: drawn as the new file, not as the one kept.
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> red(
        SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32), &SDL_FreeSurface);
    SDL_FillRect(red.get(), nullptr, SDL_MapRGBA(red->format, 255, 0, 0, 255));
    ASSERT_EQ(IMG_SavePNG(red.get(), (Dir() / "assets" / "ui" / "half.png").string().c_str()), 0);
    // Two writes in quick succession can get the same time on a coarse file system, so the time is
    // moved on by two seconds to make the file clearly newer.
    fs::last_write_time(Dir() / "assets" / "ui" / "half.png",
                        fs::last_write_time(Dir() / "assets" / "ui" / "half.png") + std::chrono::seconds(2));
    // The old picture would show white at x = 8 and black at x = 56, so red at both points can
    // only come from the new file.
    ExpectPixels(*draw(), {{8, 32, RED}, {56, 32, RED}}, "newer file");
}

TEST_F(RenderTest, TexturesOutlivingTheRendererGoEmpty)
{
    Start(16, 16);
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32), &SDL_FreeSurface);
    const auto texture = Texture::FromSurface(surface.get(), "kept");
    ASSERT_TRUE(texture && texture->Handle());
    // The platform goes down while the texture is still held.
    eng::Platform::Shutdown();
    // SDL frees a renderer's textures together with the renderer, so a handle kept past this point
    // would dangle; the texture has to report null instead.
    EXPECT_EQ(texture->Handle(), nullptr);
}

TEST_F(RenderTest, ScreenshotIntoAnUnwritablePlaceFails)
{
    Start(16, 16);
    // A regular file stands where a folder would be needed, so the save fails whatever permissions
    // the test runs with.
    std::ofstream(Dir() / "file") << "x";
    EXPECT_FALSE(Renderer::SaveScreenshot(Dir() / "file" / "shot.png"));
}

}  // namespace
