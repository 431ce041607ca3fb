#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <SDL2/SDL_surface.h>

#include "UIFixture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/AlphaGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectMask.h"

namespace uitest {
namespace {

using eng::Image;
using eng::RectTransform;

// A 200 x 200 screen at one pixel per unit: canvas (x, y) is pixel (100 + x, 100 - y).
class UIRenderTest : public UITest {
protected:
    void SetUp() override
    {
        UITest::SetUp();
        StartRenderer(200, 200);
        m_canvas = &MakeCanvas();
    }

    static Image& Box(eng::Transform& parent, const std::string& name, glm::vec2 size, glm::vec2 at, glm::vec4 colour)
    {
        RectTransform& rt = MakeElement(parent, name, size, at);
        auto* image = rt.gameObject().AddComponent<Image>();
        image->SetColor(colour);
        return *image;
    }

    // A plain white texture, so images can share one; with borders, a nine-slice one.
    static std::shared_ptr<eng::Sprite> WhiteSprite(int size = 8, eng::SpriteBorder border = {})
    {
        struct Deleter {
            void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
        };
        const std::unique_ptr<SDL_Surface, Deleter> pixels(
            SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGBA32));
        SDL_FillRect(pixels.get(), nullptr, SDL_MapRGBA(pixels->format, 255, 255, 255, 255));
        return eng::Sprite::Create(eng::Texture::FromSurface(pixels.get(), "white"), SDL_Rect{}, border, "white");
    }

    // The whole frame as drawn, one RGBA word per pixel.
    static std::vector<Uint32> FramePixels()
    {
        const glm::ivec2 size = eng::Renderer::OutputSize();
        std::vector<Uint32> pixels(static_cast<std::size_t>(size.x * size.y));
        SDL_RenderReadPixels(eng::Renderer::Handle(), nullptr, SDL_PIXELFORMAT_ABGR8888, pixels.data(), size.x * 4);
        return pixels;
    }

    eng::Canvas* m_canvas = nullptr;
};

TEST_F(UIRenderTest, AlphaMultipliesDownTheTree)
{
    struct Case {
        const char* name;
        float outer, inner, image;
        bool innerIgnoresParents;
        int grey;  // white over black
    };
    const std::vector<Case> cases = {
        {"no groups", 1.0f, 1.0f, 1.0f, false, 255},
        {"one half group", 0.5f, 1.0f, 1.0f, false, 128},
        {"two half groups", 0.5f, 0.5f, 1.0f, false, 64},
        {"groups and the image's own alpha", 0.5f, 0.5f, 0.5f, false, 32},
        {"inner group ignores the outer", 0.25f, 0.5f, 1.0f, true, 128},
        {"outer group fully transparent", 0.0f, 1.0f, 1.0f, false, 0},
    };
    RectTransform& outer = MakeElement(m_canvas->transform(), "Outer", {100, 100});
    auto* outerGroup = outer.gameObject().AddComponent<eng::AlphaGroup>();
    RectTransform& inner = MakeElement(outer.transform(), "Inner", {100, 100});
    auto* innerGroup = inner.gameObject().AddComponent<eng::AlphaGroup>();
    Image& image = Box(inner.transform(), "Image", {40, 40}, {0, 0}, glm::vec4(1.0f));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outerGroup->alpha = c.outer;
        innerGroup->alpha = c.inner;
        innerGroup->ignoreParentGroups = c.innerIgnoresParents;
        image.SetAlpha(c.image);
        Frame();
        EXPECT_TRUE(Near(ReadPixel(100, 100).r, c.grey, 2)) << int(ReadPixel(100, 100).r);
    }
}

TEST_F(UIRenderTest, RectMaskClipsWhatLiesOutsideIt)
{
    RectTransform& mask = MakeElement(m_canvas->transform(), "Mask", {40, 100}, {-30, 0});
    mask.gameObject().AddComponent<eng::RectMask>();
    Box(mask.transform(), "Wide", {160, 20}, {30, 0}, {1, 1, 1, 1});
    // Nested masks intersect.
    RectTransform& inner = MakeElement(mask.transform(), "Inner", {100, 100}, {20, 0});
    inner.gameObject().AddComponent<eng::RectMask>();
    Box(inner.transform(), "Tall", {20, 160}, {-20, 0}, {1, 0, 0, 1});
    Frame();
    // The mask spans x -50 .. -10: pixels 50 .. 90.
    EXPECT_EQ(ReadPixel(55, 100).g, 255);   // white bar, inside
    EXPECT_EQ(ReadPixel(120, 100).g, 0);    // white bar, outside
    EXPECT_EQ(ReadPixel(70, 60).r, 255);    // red bar, inside both masks
    EXPECT_EQ(ReadPixel(70, 45).r, 0);      // red bar above the outer mask (it ends at pixel 50)
    EXPECT_EQ(eng::Renderer::ClipDepth(), 0);
}

TEST_F(UIRenderTest, BatchesDrawInHierarchyOrderInFewCalls)
{
    const std::shared_ptr<eng::Sprite> white = WhiteSprite();
    // A (sprite), B (plain colour) over it, C (sprite) over B, D (sprite) apart from the others.
    Box(m_canvas->transform(), "A", {60, 60}, {0, 0}, {1, 0, 0, 1}).SetSprite(white);
    Box(m_canvas->transform(), "B", {60, 60}, {10, 10}, {0, 1, 0, 1});
    Box(m_canvas->transform(), "C", {60, 60}, {20, 20}, {0, 0, 1, 1}).SetSprite(white);
    Box(m_canvas->transform(), "D", {20, 20}, {-80, -80}, {1, 1, 0, 1}).SetSprite(white);
    Frame();
    const SDL_Color top = ReadPixel(125, 75);  // canvas (25, 25): inside A, B and C
    EXPECT_EQ(top.b, 255);
    EXPECT_EQ(top.g, 0);
    EXPECT_EQ(ReadPixel(85, 115).g, 255);  // canvas (-15, -15): A and B only
    EXPECT_EQ(ReadPixel(20, 180).r, 255);  // D
    // A and D share a call; B and C must each come after what lies under them.
    EXPECT_EQ(eng::UIRenderer::LastFrame().graphics, 4);
    EXPECT_EQ(eng::UIRenderer::LastFrame().drawCalls, 3);
}

TEST_F(UIRenderTest, SlicedAndTiledImagesCoverTheirRectangleWithoutSeamsAtAnyScale)
{
    // Opaque white pieces over black: a seam between two of them shows as a black line. The picture must be
    // exactly that of one plain rectangle in the same place.
    const std::shared_ptr<eng::Sprite> sliced = WhiteSprite(24, {8, 8, 8, 8});
    const std::shared_ptr<eng::Sprite> tiled = WhiteSprite(16, {3, 3, 3, 3});
    const std::shared_ptr<eng::Sprite> plain = WhiteSprite();
    auto* scaler = m_canvas->gameObject().AddComponent<eng::CanvasScaler>();
    Image& image = Box(m_canvas->transform(), "Panel", {81.3f, 43.7f}, {1.37f, -2.21f}, glm::vec4(1.0f));
    struct Case {
        const char* name;
        Image::Type type;
        const std::shared_ptr<eng::Sprite>* sprite;
    };
    const Case cases[] = {{"nine-slice", Image::Type::Sliced, &sliced}, {"tiled", Image::Type::Tiled, &tiled}};
    for (const float scale : {0.85f, 1.44f, 2.0f}) {
        scaler->scaleFactor = scale;
        image.SetType(Image::Type::Simple);
        image.SetSprite(plain);
        Frame();
        const std::vector<Uint32> expected = FramePixels();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            image.SetType(c.type);
            image.SetSprite(*c.sprite);
            Frame();
            EXPECT_GT(eng::UIRenderer::LastFrame().triangles, 2 * 9 - 1) << "drawn in pieces";
            const std::vector<Uint32> drawn = FramePixels();
            int differing = 0;
            for (std::size_t i = 0; i < drawn.size(); ++i) {
                differing += drawn[i] != expected[i] ? 1 : 0;
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

// A picture painted pixel by pixel, whose pixels never change (so drawing may rely on what it holds).
std::shared_ptr<eng::Sprite> PaintedSprite(int w, int h, SDL_Color (*paint)(int x, int y), eng::SpriteBorder border = {})
{
    struct Deleter {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    const std::unique_ptr<SDL_Surface, Deleter> pixels(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const SDL_Color c = paint(x, y);
            auto* p = static_cast<Uint8*>(pixels->pixels) + y * pixels->pitch + x * 4;
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    }
    return eng::Sprite::Create(eng::Texture::FromSurface(pixels.get(), "painted", true), SDL_Rect{}, border, "painted");
}

TEST_F(UIRenderTest, SoftwareShortcutsDrawThePixelsBlendingWould)
{
    // Over a busy background, so any difference in blending shows: each case drawn the general way and with the
    // shortcuts (one-colour regions as fills or tinted blends, opaque ones as plain copies, stretches kept from the
    // frame before) must give the same frame, at several scales, partly off screen and inside a mask, thrice over
    // (the third frame blends the kept stretch), then at each alpha of a pulse over the stretch kept.
    auto* scaler = m_canvas->gameObject().AddComponent<eng::CanvasScaler>();
    Image& background = Box(m_canvas->transform(), "Background", {400, 400}, {0, 0}, glm::vec4(1.0f));
    background.SetSprite(WhiteSprite());
    background.SetColor({0.9f, 0.6f, 0.3f, 0.8f});
    Box(m_canvas->transform(), "Stripe", {30, 400}, {-20, 0}, {0.1f, 0.7f, 0.9f, 1.0f}).SetSprite(WhiteSprite());
    RectTransform& mask = MakeElement(m_canvas->transform(), "Mask", {150, 120}, {10, 5});
    mask.gameObject().AddComponent<eng::RectMask>();
    Image& inside = Box(mask.transform(), "Inside", {81.3f, 43.7f}, {1.37f, -2.21f}, glm::vec4(1.0f));
    Image& across = Box(m_canvas->transform(), "Across", {81.3f, 43.7f}, {-95.0f, 70.0f}, glm::vec4(1.0f));
    Image& loose = Box(m_canvas->transform(), "Loose", {80.0f, 60.0f}, {10.0f, -30.0f}, glm::vec4(1.0f));
    auto faded = [](int x, int y) {
        return SDL_Color{static_cast<Uint8>(x * 9), 200, static_cast<Uint8>(y * 13), static_cast<Uint8>(x * 10 + y)};
    };
    auto gradient = [](int x, int y) {
        return SDL_Color{static_cast<Uint8>(x * 9), static_cast<Uint8>(y * 13), static_cast<Uint8>(x * y), 255};
    };
    // Borders shaded row by row round a one-colour middle, so a stretch that reads past the middle would show.
    auto framed = [](int x, int y) {
        const bool middle = x >= 6 && x < 18 && y >= 6 && y < 18;
        return middle ? SDL_Color{240, 220, 180, 255} : SDL_Color{static_cast<Uint8>(y * 10), 90, 200, 255};
    };
    // A vignette: clear in the middle, darkening to the edges.
    auto ringed = [](int x, int y) {
        const int dx = 2 * x - 31, dy = 2 * y - 23;
        const int far = std::max(0, dx * dx + dy * dy - 260);
        return SDL_Color{static_cast<Uint8>(x * 8), 30, static_cast<Uint8>(y * 10), static_cast<Uint8>(std::min(255, far / 3))};
    };
    struct Case {
        const char* name;
        std::shared_ptr<eng::Sprite> sprite;
        Image::Type type;
        glm::vec4 colour;
        bool shortcut;  // whether a shortcut applies
        std::vector<float> pulse = {};  // alphas drawn next, one frame each
    };
    const Case cases[] = {
        {"one colour", PaintedSprite(8, 8, [](int, int) { return SDL_Color{200, 120, 40, 255}; }), Image::Type::Simple,
         glm::vec4(1.0f), true},
        {"one colour tinted", PaintedSprite(8, 8, [](int, int) { return SDL_Color{200, 120, 40, 255}; }), Image::Type::Simple,
         {0.5f, 0.8f, 0.3f, 1.0f}, true},
        {"one colour half transparent", PaintedSprite(8, 8, [](int, int) { return SDL_Color{200, 120, 40, 255}; }),
         Image::Type::Simple, {1.0f, 1.0f, 1.0f, 0.5f}, true, {0.02f, 0.3f, 0.97f}},
        {"one translucent colour tinted", PaintedSprite(8, 8, [](int, int) { return SDL_Color{200, 120, 40, 160}; }),
         Image::Type::Simple, {0.16f, 0.04f, 0.04f, 0.55f}, true, {0.01f, 0.8f, 1.0f}},
        {"one translucent colour untinted", PaintedSprite(8, 8, [](int, int) { return SDL_Color{200, 120, 40, 160}; }),
         Image::Type::Simple, glm::vec4(1.0f), false},
        {"one colour invisible", PaintedSprite(8, 8, [](int, int) { return SDL_Color{10, 20, 30, 0}; }), Image::Type::Simple,
         glm::vec4(1.0f), true},
        {"opaque picture", PaintedSprite(24, 20, gradient), Image::Type::Simple, glm::vec4(1.0f), true},
        {"opaque picture tinted", PaintedSprite(24, 20, gradient), Image::Type::Simple, {0.7f, 1.0f, 1.0f, 1.0f}, false},
        {"nine-slice round one colour", PaintedSprite(24, 24, framed, {6, 6, 6, 6}), Image::Type::Sliced, glm::vec4(1.0f), true},
        {"translucent picture", PaintedSprite(24, 20, faded), Image::Type::Simple, {1.0f, 1.0f, 1.0f, 1.0f}, false},
        {"translucent picture tinted", PaintedSprite(24, 20, faded), Image::Type::Simple, {0.6f, 0.9f, 1.0f, 0.4f}, false},
        {"vignette pulsing", PaintedSprite(32, 24, ringed), Image::Type::Simple, {1.0f, 0.16f, 0.16f, 0.5f}, false,
         {0.004f, 0.25f, 0.75f, 1.0f}},
    };
    for (const float scale : {0.85f, 1.0f, 1.44f, 2.0f}) {
        scaler->scaleFactor = scale;
        // Tinted, the unclipped images are large enough for their stretches to be kept but at the smallest scale.
        const bool keptStretches = scale > 0.9f;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            for (Image* image : {&inside, &across, &loose}) {
                image->SetSprite(c.sprite);
                image->SetType(c.type);
                image->SetColor(c.colour);
            }
            eng::Renderer::SetSoftwareShortcuts(false);
            Frame();
            const std::vector<Uint32> expected = FramePixels();
            eng::Renderer::SetSoftwareShortcuts(true);
            const long before = eng::Renderer::SoftwareShortcutsTaken();
            Frame(3);
            EXPECT_EQ(eng::Renderer::SoftwareShortcutsTaken() > before,
                      c.shortcut || (keptStretches && c.colour != glm::vec4(1.0f)));
            const std::vector<Uint32> drawn = FramePixels();
            int differing = 0;
            for (std::size_t i = 0; i < drawn.size(); ++i) {
                differing += drawn[i] != expected[i] ? 1 : 0;
            }
            EXPECT_EQ(differing, 0);
            for (const float alpha : c.pulse) {
                SCOPED_TRACE("alpha " + std::to_string(alpha));
                for (Image* image : {&inside, &across, &loose}) {
                    image->SetColor({c.colour.x, c.colour.y, c.colour.z, alpha});
                }
                eng::Renderer::SetSoftwareShortcuts(false);
                Frame();
                const std::vector<Uint32> general = FramePixels();
                eng::Renderer::SetSoftwareShortcuts(true);
                Frame();
                EXPECT_EQ(FramePixels(), general);
            }
        }
    }
}

// Long thin spokes round the centre to past the rectangle's corners, their tips opaque, clear or half
// transparent in turn: the shapes of a transition cover.
class SpokeFan : public eng::Graphic {
protected:
    void PopulateMesh(eng::UIMesh& mesh, const eng::UIRect& rect, float /*canvasScale*/) override
    {
        mesh.Clear();
        mesh.UseTexture(nullptr);
        const glm::vec2 c = rect.center();
        constexpr int SPOKES = 24;
        const float reach = glm::length(rect.size());
        for (int i = 0; i < SPOKES; ++i) {
            const float a0 = 6.2831853f * static_cast<float>(i) / SPOKES;
            const float a1 = 6.2831853f * static_cast<float>(i + 1) / SPOKES;
            const float alpha = i % 3 == 0 ? 1.0f : i % 3 == 1 ? 0.0f : 0.5f;
            const glm::vec4 tip(0.2f, 0.9f, 0.4f, alpha);
            const glm::vec4 hub(0.9f, 0.2f, 0.4f, i % 3 == 2 ? 0.25f : alpha);
            const int h = mesh.AddVertex({c + 5.0f * glm::vec2(std::cos(a0), std::sin(a0)), {}, hub, 1.0f});
            const int p = mesh.AddVertex({c + reach * glm::vec2(std::cos(a0), std::sin(a0)), {}, tip, 1.0f});
            const int q = mesh.AddVertex({c + reach * glm::vec2(std::cos(a1), std::sin(a1)), {}, tip, 1.0f});
            mesh.AddTriangle(h, p, q);
        }
    }
};

TEST_F(UIRenderTest, PlainColouredShapesDrawThePixelsBlendingWould)
{
    // Untextured shapes over a busy background of part-transparent pixels, drawn the general way and with the
    // shortcuts (opaque triangles unblended, clear ones left out, translucent rectangles blended here), at
    // several scales: the frames must match.
    auto* scaler = m_canvas->gameObject().AddComponent<eng::CanvasScaler>();
    auto gradient = [](int x, int y) {
        return SDL_Color{static_cast<Uint8>(x * 9), static_cast<Uint8>(y * 13), static_cast<Uint8>(x * y), 255};
    };
    Image& background = Box(m_canvas->transform(), "Background", {400, 400}, {0, 0}, {1.0f, 1.0f, 1.0f, 0.7f});
    background.SetSprite(PaintedSprite(24, 20, gradient));
    RectTransform& fan = MakeElement(m_canvas->transform(), "Fan", {150, 110}, {7.3f, -4.1f});
    fan.gameObject().AddComponent<SpokeFan>();
    Image& dim = Box(m_canvas->transform(), "Dim", {500, 500}, {0.3f, 0.6f}, {0.0f, 0.05f, 0.1f, 0.55f});
    RectTransform& mask = MakeElement(m_canvas->transform(), "Mask", {90, 70}, {-20, 10});
    mask.gameObject().AddComponent<eng::RectMask>();
    Image& whole = Box(mask.transform(), "Whole", {60, 60}, {-30, 20}, {0.9f, 0.8f, 0.1f, 0.3f});
    Image& loose = Box(m_canvas->transform(), "Loose", {50, 40}, {60, 60}, {0.9f, 0.3f, 0.6f, 0.45f});
    Image& fraction = Box(m_canvas->transform(), "Fraction", {33.3f, 21.7f}, {40.2f, -60.9f}, {0.3f, 0.8f, 1.0f, 0.6f});
    for (const float scale : {0.85f, 1.0f, 1.44f, 2.0f}) {
        SCOPED_TRACE("at " + std::to_string(scale));
        scaler->scaleFactor = scale;
        for (Image* image : {&dim, &whole, &loose, &fraction}) {
            image->SetVerticesDirty();
        }
        eng::Renderer::SetSoftwareShortcuts(false);
        Frame(1, {10, 20, 30, 90});
        const std::vector<Uint32> expected = FramePixels();
        eng::Renderer::SetSoftwareShortcuts(true);
        Frame(1, {10, 20, 30, 90});
        const std::vector<Uint32> drawn = FramePixels();
        int differing = 0;
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            differing += drawn[i] != expected[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(UIRenderTest, CanvasesUnderAFullScreenCoverAreNotBuiltAndTheRestDrawInOrder)
{
    // The fixture's canvas at the bottom holds a red box; a canvas above it, a full-screen picture; a third on top,
    // a small blue box.
    Box(m_canvas->transform(), "Under", {60, 60}, {0, 0}, {1, 0, 0, 1}).SetSprite(WhiteSprite());
    eng::Canvas& cover = MakeCanvas("Cover", {}, 5);
    Image& picture = Box(cover.transform(), "Picture", {200, 200}, {0, 0}, glm::vec4(1.0f));
    picture.SetSprite(PaintedSprite(8, 8, [](int, int) { return SDL_Color{0, 200, 0, 255}; }));
    eng::Canvas& top = MakeCanvas("Top", {}, 9);
    Box(top.transform(), "Over", {20, 20}, {-60, 60}, {0, 0, 1, 1}).SetSprite(WhiteSprite());

    struct Case {
        const char* name;
        float coverAlpha;
        int canvasesBuilt;
        SDL_Color centre;  // where the red box lies under the cover
    };
    const Case cases[] = {
        {"opaque cover", 1.0f, 2, {0, 200, 0, 255}},
        {"translucent cover", 0.5f, 3, {128, 100, 0, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        picture.SetAlpha(c.coverAlpha);
        Frame();
        EXPECT_EQ(eng::UIRenderer::LastFrame().canvases, c.canvasesBuilt);
        const SDL_Color centre = ReadPixel(100, 100);
        EXPECT_TRUE(Near(centre.r, c.centre.r) && Near(centre.g, c.centre.g) && Near(centre.b, c.centre.b))
            << int(centre.r) << " " << int(centre.g) << " " << int(centre.b);
        const SDL_Color over = ReadPixel(40, 40);
        EXPECT_TRUE(over.r == 0 && over.g == 0 && over.b == 255) << "the top canvas draws last";
    }
}

TEST_F(UIRenderTest, AnOutlinedLabelDrawsAsItsCopiesWithinARoundingStep)
{
    // A label with an outline and a shadow is drawn from one picture composited once; drawn as its copies it must
    // look the same over a busy background. Not to the bit: each copy's blend rounds on its own, and a picture
    // blended once rounds once, so soft edges (most where several copies' edges overlap) come out up to five steps
    // apart; hardly any pixel more than two, and at least two in five exact. At scales where the outline's distance
    // is no whole number of pixels, a copy drawn on its own could land a pixel either way (by where the label sat on
    // the screen); in the picture it lies at the rounded distance, so only whole-pixel scales are compared.
    auto* scaler = m_canvas->gameObject().AddComponent<eng::CanvasScaler>();
    auto gradient = [](int x, int y) {
        return SDL_Color{static_cast<Uint8>(x * 9), static_cast<Uint8>(y * 13), static_cast<Uint8>(x * y), 255};
    };
    Image& background = Box(m_canvas->transform(), "Background", {400, 400}, {0, 0}, glm::vec4(1.0f));
    background.SetSprite(PaintedSprite(24, 20, gradient));
    RectTransform& rt = MakeElement(m_canvas->transform(), "Praise", {190, 80}, {3.3f, 10.6f});
    auto* label = rt.gameObject().AddComponent<eng::Label>();
    label->SetAlignment(eng::TextAnchor::MiddleCenter);
    label->SetBold(true);
    label->SetWrap(false);
    struct Case {
        const char* name;
        float size;
        const char* text;
        std::optional<eng::Label::Effect> outline;
        std::optional<eng::Label::Effect> shadow;
        glm::vec4 colour;
    };
    const eng::Label::Effect thick{{0.48f, 0.23f, 0.04f, 1.0f}, {4, 4}};
    const eng::Label::Effect faint{{0.05f, 0.14f, 0.09f, 0.6f}, {2, 1}};
    const eng::Label::Effect dropped{{0.0f, 0.0f, 0.0f, 0.4f}, {0, -6}};
    const Case cases[] = {
        {"thick outline and shadow", 56, "Great!", thick, dropped, {1.0f, 0.89f, 0.42f, 1.0f}},
        {"translucent outline", 40, "Level 12", faint, std::nullopt, glm::vec4(1.0f)},
        {"shadow alone", 30, "Well Done!", std::nullopt, dropped, {0.2f, 0.9f, 0.5f, 1.0f}},
        {"two lines, a coloured span", 24, "Hard\n<color=#FF6A5A>Boss</color> level", thick, std::nullopt,
         glm::vec4(1.0f)},
    };
    for (const float scale : {1.0f, 2.0f}) {
        scaler->scaleFactor = scale;
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            label->SetFontSize(c.size);
            label->SetText(c.text);
            label->SetOutline(c.outline);
            label->SetShadow(c.shadow);
            label->SetColor(c.colour);
            label->gameObject().SetActive(false);
            Frame();
            const std::vector<Uint32> under = FramePixels();
            label->gameObject().SetActive(true);
            eng::Label::SetCompositedEffects(false);
            Frame();
            EXPECT_FALSE(label->composited());
            const std::vector<Uint32> copies = FramePixels();
            eng::Label::SetCompositedEffects(true);
            Frame();
            EXPECT_TRUE(label->composited());
            const std::vector<Uint32> drawn = FramePixels();
            // Over the pixels the label reaches: how far off each one is, in steps of the channel furthest off.
            int touched = 0;
            int exact = 0;
            int overTwo = 0;
            int worst = 0;
            for (std::size_t i = 0; i < drawn.size(); ++i) {
                if (copies[i] == under[i] && drawn[i] == under[i]) {
                    continue;
                }
                int most = 0;
                for (int shift = 0; shift < 24; shift += 8) {
                    most = std::max(most, std::abs(static_cast<int>((drawn[i] >> shift) & 255) -
                                                   static_cast<int>((copies[i] >> shift) & 255)));
                }
                ++touched;
                exact += most == 0 ? 1 : 0;
                overTwo += most > 2 ? 1 : 0;
                worst = std::max(worst, most);
            }
            EXPECT_GT(touched, 500);
            EXPECT_LE(worst, 5);
            EXPECT_LT(overTwo * 50, touched);
            EXPECT_GT(exact * 5, touched * 2);
        }
    }
}

TEST_F(UIRenderTest, AnOpaqueScreenAtRestIsKeptAndWhatItHidesIsNotDrawn)
{
    // Under an opaque picture over the whole screen, a box that would show if it were drawn; over it, a box whose
    // colour changes and a label whose text does. Their pictures never change.
    const std::shared_ptr<eng::Sprite> white = PaintedSprite(8, 8, [](int, int) { return SDL_Color{255, 255, 255, 255}; });
    Image& under = Box(m_canvas->transform(), "Under", {200, 200}, {0, 0}, {1, 0, 0, 1});
    under.SetSprite(white);
    auto gradient = [](int x, int y) {
        return SDL_Color{static_cast<Uint8>(x * 20), static_cast<Uint8>(y * 20), 90, 255};
    };
    Box(m_canvas->transform(), "Cover", {210, 210}, {0, 0}, glm::vec4(1.0f)).SetSprite(PaintedSprite(12, 12, gradient));
    Image& over = Box(m_canvas->transform(), "Over", {40, 40}, {-50, 50}, {0, 0, 1, 1});
    over.SetSprite(white);
    RectTransform& text = MakeElement(m_canvas->transform(), "Text", {160, 40}, {0, -50});
    auto* label = text.gameObject().AddComponent<eng::Label>();
    label->SetFontSize(24);
    label->SetText("Rest");

    auto drawn = [] {
        Frame();
        return FramePixels();
    };
    const std::vector<Uint32> first = drawn();
    EXPECT_FALSE(eng::UIRenderer::LastFrame().keptPicture);
    EXPECT_GT(eng::UIRenderer::LastFrame().coveredCalls, 0);
    EXPECT_EQ(drawn(), first);
    EXPECT_FALSE(eng::UIRenderer::LastFrame().keptPicture) << "the second frame alike is the one kept";
    // From the third frame alike on, the kept picture goes back, whatever was drawn under it.
    Frame(1, {0, 255, 0, 255});
    EXPECT_TRUE(eng::UIRenderer::LastFrame().keptPicture);
    EXPECT_EQ(FramePixels(), first);
    // A picture that may change without telling is never kept.
    over.SetSprite(WhiteSprite());
    Frame(3);
    EXPECT_FALSE(eng::UIRenderer::LastFrame().keptPicture);
    over.SetSprite(white);

    struct Change {
        const char* name;
        void (*apply)(Image& over, eng::Label& label, Image& under);
        bool shows;
    };
    const Change changes[] = {
        {"a colour over the cover", [](Image& o, eng::Label&, Image&) { o.SetColor({1, 1, 0, 1}); }, true},
        {"a text over the cover", [](Image&, eng::Label& l, Image&) { l.SetText("Moved"); }, true},
        {"an element moved over the cover",
         [](Image& o, eng::Label&, Image&) { o.rectTransform()->SetAnchoredPosition({-40, 40}); }, true},
        {"a colour under the cover", [](Image&, eng::Label&, Image& u) { u.SetColor({0, 1, 1, 1}); }, false},
    };
    std::vector<Uint32> before = first;
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        Frame(2);
        c.apply(over, *label, under);
        const std::vector<Uint32> after = drawn();
        EXPECT_EQ(eng::UIRenderer::LastFrame().keptPicture, !c.shows);
        EXPECT_EQ(after != before, c.shows);
        // The picture is what drawing everything gives.
        eng::Renderer::SetSoftwareShortcuts(false);
        under.SetVerticesDirty();
        EXPECT_EQ(drawn(), after);
        eng::Renderer::SetSoftwareShortcuts(true);
        before = after;
    }
}

TEST_F(UIRenderTest, CanvasesDrawBySortingOrder)
{
    eng::Canvas& top = MakeCanvas("Top", std::nullopt, 10);
    eng::Canvas& bottom = MakeCanvas("Bottom", std::nullopt, -1);
    Box(top.transform(), "Red", {50, 50}, {0, 0}, {1, 0, 0, 1});
    Box(m_canvas->transform(), "Green", {50, 50}, {0, 0}, {0, 1, 0, 1});
    Box(bottom.transform(), "Blue", {50, 50}, {0, 0}, {0, 0, 1, 1});
    Frame();
    EXPECT_EQ(ReadPixel(100, 100).r, 255);
    top.SetSortingOrder(-5);
    Frame();
    EXPECT_EQ(ReadPixel(100, 100).g, 255);
    // A canvas nested in the bottom one draws with its parent, unless it sorts itself.
    RectTransform& nestedRect = MakeElement(bottom.transform(), "Nested", {0, 0}, {0, 0}, {0, 0}, {1, 1});
    auto* nested = nestedRect.gameObject().AddComponent<eng::Canvas>();
    nested->SetSortingOrder(20);
    Box(nestedRect.transform(), "Yellow", {20, 20}, {0, 0}, {1, 1, 0, 1});
    Frame();
    EXPECT_EQ(ReadPixel(100, 100).g, 255);
    EXPECT_EQ(ReadPixel(100, 100).r, 0);
    nested->SetOverrideSorting(true);
    Frame();
    EXPECT_EQ(ReadPixel(100, 100).r, 255);
    EXPECT_EQ(ReadPixel(100, 100).g, 255);
}

// What a pass under the interface draws each frame: a box straight into the screen's pixels, reported with the
// tiles it left and reached, as the world layer reports its patches.
struct MovingWorld {
    int x = 20;
    int step = 0;      // pixels moved per frame
    bool fresh = false;  // reported as all new this frame

    void Draw(int lastX) const
    {
        SDL_Surface* screen = eng::Renderer::DirectSurface();
        const SDL_Rect box{x, 90, 30, 30};
        SDL_FillRect(screen, &box, SDL_MapRGBA(screen->format, 40, 200, 90, 255));
        const glm::ivec2 tiles = eng::Renderer::ScreenTiles();
        std::vector<std::uint8_t> changed(static_cast<std::size_t>(tiles.x * tiles.y), 0);
        constexpr int T = eng::Renderer::SCREEN_TILE;
        for (const int left : {lastX, x}) {
            if (left == x && lastX == x) {
                continue;
            }
            for (int ty = 90 / T; ty <= (90 + 29) / T; ++ty) {
                for (int tx = left / T; tx <= std::min(left + 29, 199) / T; ++tx) {
                    changed[static_cast<std::size_t>(ty * tiles.x + tx)] = 1;
                }
            }
        }
        static const char source = 0;
        eng::Renderer::ReportScreen(&source, !fresh, changed);
    }
};

TEST_F(UIRenderTest, AKeptInterfaceDrawsWhatDrawingFromNothingWould)
{
    // Every frame is drawn with the kept picture, then again from nothing over the same screen: the two must
    // match, over a plain background, an opaque picture at the bottom and a moving world under the interface,
    // through windows opening, animating, at rest, text changing and a button pressed.
    const std::shared_ptr<eng::Sprite> gradient = PaintedSprite(24, 20, [](int x, int y) {
        return SDL_Color{static_cast<Uint8>(x * 9), static_cast<Uint8>(y * 13), 120, static_cast<Uint8>(60 + x * 8)};
    });
    const std::shared_ptr<eng::Sprite> opaque = PaintedSprite(12, 12, [](int x, int y) {
        return SDL_Color{static_cast<Uint8>(x * 20), static_cast<Uint8>(y * 20), 90, 255};
    });
    Image& backdrop = Box(m_canvas->transform(), "Backdrop", {210, 210}, {0, 0}, glm::vec4(1.0f));
    backdrop.SetSprite(opaque);
    Box(m_canvas->transform(), "Bar", {180, 30}, {0, 80}, glm::vec4(1.0f)).SetSprite(gradient);
    RectTransform& window = MakeElement(m_canvas->transform(), "Window", {150, 110}, {0, -20});
    auto* fade = window.gameObject().AddComponent<eng::AlphaGroup>();
    Box(window.transform(), "Panel", {150, 110}, {0, 0}, {1.0f, 1.0f, 1.0f, 0.9f}).SetSprite(gradient);
    Image& button = Box(window.transform(), "Button", {60, 24}, {0, -30}, glm::vec4(1.0f));
    button.SetSprite(opaque);
    RectTransform& text = MakeElement(window.transform(), "Text", {140, 30}, {0, 20});
    auto* label = text.gameObject().AddComponent<eng::Label>();
    label->SetFontSize(20);
    label->SetText("Rest");
    // On top, a spinner of a picture of its own that passes under an icon and its caption.
    Image& spinner = Box(m_canvas->transform(), "Spinner", {24, 24}, {70, -80}, {1.0f, 0.9f, 0.2f, 0.8f});
    spinner.SetSprite(PaintedSprite(6, 6, [](int x, int y) {
        return SDL_Color{90, static_cast<Uint8>(x * 40), static_cast<Uint8>(y * 40), static_cast<Uint8>(100 + x * 20)};
    }));
    Image& icon = Box(m_canvas->transform(), "Icon", {30, 30}, {-60, -75}, glm::vec4(1.0f));
    icon.SetSprite(PaintedSprite(10, 10, [](int x, int y) {
        return SDL_Color{static_cast<Uint8>(250 - x * 20), 60, static_cast<Uint8>(y * 25), static_cast<Uint8>(x == 0 ? 0 : 255)};
    }));
    RectTransform& caption = MakeElement(m_canvas->transform(), "Caption", {120, 24}, {-40, -75});
    auto* captionLabel = caption.gameObject().AddComponent<eng::Label>();
    captionLabel->SetFontSize(18);
    captionLabel->SetText("Hearts");

    struct Scene {
        RectTransform& window;
        eng::AlphaGroup& fade;
        Image& button;
        eng::Label& label;
        Image& icon;
        Image& spinner;
    };
    Scene scene{window, *fade, button, *label, icon, spinner};
    struct Step {
        const char* name;
        int frames;
        bool resting;
        void (*apply)(Scene& scene, int frame);
    };
    const Step steps[] = {
        {"resting", 4, true, [](Scene&, int) {}},
        {"a window opening", 6, false,
         [](Scene& sc, int frame) {
             sc.fade.alpha = 0.2f + 0.15f * static_cast<float>(frame);
             sc.window.transform().SetLocalScale(glm::vec3(0.7f + 0.05f * static_cast<float>(frame)));
         }},
        {"resting after opening", 4, true, [](Scene&, int) {}},
        {"an element animating across the others", 8, false,
         [](Scene& sc, int frame) {
             sc.spinner.rectTransform()->SetAnchoredPosition(
                 {70.0f - 16.0f * static_cast<float>(frame), -80.0f + 2.0f * static_cast<float>(frame)});
         }},
        {"an icon pulsing over the spinner turning", 5, false,
         [](Scene& sc, int frame) {
             sc.icon.SetTint(glm::vec4(1.0f, 0.6f + 0.1f * static_cast<float>(frame), 1.0f, 1.0f));
             sc.spinner.transform().SetLocalEulerAngles({0.0f, 0.0f, 20.0f * static_cast<float>(frame)});
         }},
        {"the spinner turning alone", 4, false,
         [](Scene& sc, int frame) { sc.spinner.transform().SetLocalEulerAngles({0.0f, 0.0f, 15.0f * static_cast<float>(frame)}); }},
        {"resting after pulsing", 4, true, [](Scene&, int) {}},
        {"text changing", 4, false, [](Scene& sc, int frame) { sc.label.SetText(frame % 2 == 0 ? "Moved" : "Rest"); }},
        {"a button pressed", 4, false,
         [](Scene& sc, int frame) { sc.button.SetTint(frame < 2 ? glm::vec4(0.7f, 0.7f, 0.7f, 1.0f) : glm::vec4(1.0f)); }},
        {"a window closing", 5, false,
         [](Scene& sc, int frame) {
             sc.fade.alpha = 1.0f - 0.25f * static_cast<float>(frame);
             sc.window.gameObject().SetActive(frame < 4);
         }},
    };
    struct Base {
        const char* name;
        bool cover;   // the opaque backdrop at the bottom
        bool world;   // a moving box drawn and reported under the interface
    };
    for (const Base base : {Base{"over a plain background", false, false}, Base{"over an opaque picture", true, false},
                            Base{"over a moving world", false, true}}) {
        SCOPED_TRACE(base.name);
        backdrop.gameObject().SetActive(base.cover);
        window.gameObject().SetActive(true);
        fade->alpha = 1.0f;
        MovingWorld world;
        int frameNumber = 0;
        int patched = 0;
        for (const Step& step : steps) {
            for (int frame = 0; frame < step.frames; ++frame, ++frameNumber) {
                SCOPED_TRACE(std::string(step.name) + " frame " + std::to_string(frame));
                step.apply(scene, frame);
                const int lastX = world.x;
                world.step = frameNumber % 5 == 4 ? 0 : 6;  // now and then the world stands still
                world.fresh = frameNumber == 9;             // and once it is all new
                world.x = 20 + (world.x - 20 + world.step) % 140;
                eng::Time::Advance(0.0);
                eng::App::Simulate();
                auto draw = [&](bool keep, int from) {
                    eng::UIRenderer::SetKeptPictures(keep);
                    eng::Renderer::Clear({10, 20, 30, 255});
                    if (base.world) {
                        world.Draw(from);
                    }
                    eng::UIRenderer::Render();
                    return FramePixels();
                };
                const std::vector<Uint32> drawn = draw(true, lastX);
                patched += eng::UIRenderer::LastFrame().patched ? 1 : 0;
                if (step.resting && frame >= 2) {
                    EXPECT_TRUE(eng::UIRenderer::LastFrame().keptPicture) << "a third frame alike comes back whole";
                }
                const std::vector<Uint32> expected = draw(false, world.x);
                int differing = 0;
                for (std::size_t i = 0; i < drawn.size(); ++i) {
                    differing += drawn[i] != expected[i] ? 1 : 0;
                }
                ASSERT_EQ(differing, 0);
                eng::World::Get().FlushDestroyed();
            }
        }
        eng::UIRenderer::SetKeptPictures(true);
        EXPECT_GT(patched, 0) << "frames where little changed are patched";
    }
}

TEST_F(UIRenderTest, KeptPicturesAndStretchesGiveTheirMemoryBackOnceTheWindowCloses)
{
    RectTransform& window = MakeElement(m_canvas->transform(), "Window", {150, 110}, {0, 0});
    Box(window.transform(), "Panel", {150, 110}, {0, 0}, {1.0f, 1.0f, 1.0f, 0.9f})
        .SetSprite(PaintedSprite(8, 8, [](int x, int y) { return SDL_Color{static_cast<Uint8>(x * 30), 90, static_cast<Uint8>(y * 30), 200}; }));
    Frame(3);
    EXPECT_TRUE(eng::UIRenderer::LastFrame().keptPicture);
    EXPECT_GT(eng::UIRenderer::KeptBytes(), 0u);
    EXPECT_GT(eng::Renderer::KeptStretchBytes(), 0u) << "the panel's tinted stretch";
    window.gameObject().SetActive(false);
    Frame(30);
    EXPECT_GT(eng::UIRenderer::KeptBytes(), 0u) << "a window closed for a moment may come back at once";
    EXPECT_GT(eng::Renderer::KeptStretchBytes(), 0u);
    Frame(200);
    EXPECT_EQ(eng::UIRenderer::KeptBytes(), 0u);
    EXPECT_EQ(eng::Renderer::KeptStretchBytes(), 0u);
    window.gameObject().SetActive(true);
    Frame(3);
    EXPECT_TRUE(eng::UIRenderer::LastFrame().keptPicture);
}

}  // namespace
}  // namespace uitest
