#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/world/SoftwareRaster.h"
#include "world/ReferenceRaster.h"

namespace {

using eng::SoftwareRaster;
using reference::ReferenceRaster;

constexpr int WIDTH = 160;
constexpr int HEIGHT = 120;

// What a scene's shapes vary in: each case forces one kind of span, so a fault shows under its own name.
enum class Tone {
    FlatOpaque,    // one colour, alpha 255
    FlatClear,     // one colour, any alpha
    Gradient,      // corners of any colour and alpha
    OpaqueRamp,    // corners of any colour, alpha 255 (including values past the ends of a span)
    AlphaRamp,     // one colour, corners of any alpha (a soft edge)
    Textured,      // sampled and tinted
};

struct Case {
    const char* name;
    Tone tone;
    bool fans;          // flat discs drawn as fans from one corner
    float size;         // largest extent of a shape in pixels
    SDL_Rect clip;
};

struct Scene {
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;
};

Scene MakeScene(const Case& c, std::mt19937& random)
{
    std::uniform_real_distribution<float> along(-20.0f, static_cast<float>(WIDTH) + 20.0f);
    std::uniform_real_distribution<float> down(-20.0f, static_cast<float>(HEIGHT) + 20.0f);
    std::uniform_real_distribution<float> offset(-c.size, c.size);
    std::uniform_real_distribution<float> unit(-0.2f, 1.2f);
    std::uniform_int_distribution<int> channel(0, 255);
    auto colour = [&](bool opaque) {
        return SDL_Color{static_cast<Uint8>(channel(random)), static_cast<Uint8>(channel(random)),
                         static_cast<Uint8>(channel(random)), static_cast<Uint8>(opaque ? 255 : channel(random))};
    };
    Scene scene;
    for (int shape = 0; shape < 120; ++shape) {
        const SDL_FPoint centre{along(random), down(random)};
        const SDL_Color base = colour(c.tone == Tone::FlatOpaque || c.tone == Tone::OpaqueRamp);
        const int first = static_cast<int>(scene.v.size());
        const int corners = c.fans ? 3 + shape % 14 : 3;
        for (int k = 0; k < corners; ++k) {
            SDL_FPoint p{centre.x + offset(random), centre.y + offset(random)};
            if (c.fans) {
                // Round a centre, so most fans are convex (and some, jittered, are not).
                const float angle = 6.2831853f * static_cast<float>(k) / static_cast<float>(corners);
                p = {centre.x + c.size * std::cos(angle) + offset(random) * 0.05f,
                     centre.y + c.size * std::sin(angle) + offset(random) * 0.05f};
            }
            SDL_Color tint = base;
            if (c.tone == Tone::Gradient) {
                tint = colour(false);
            } else if (c.tone == Tone::OpaqueRamp) {
                tint = colour(true);
            } else if (c.tone == Tone::AlphaRamp) {
                tint.a = static_cast<Uint8>(channel(random));
            }
            scene.v.push_back(SDL_Vertex{p, tint, {unit(random), unit(random)}});
        }
        for (int k = 1; k + 1 < corners; ++k) {
            scene.idx.insert(scene.idx.end(), {first, first + k, first + k + 1});
        }
    }
    return scene;
}

SoftwareRaster::Image MakeTexture()
{
    SoftwareRaster::Image image;
    image.width = 9;
    image.height = 7;
    for (int i = 0; i < image.width * image.height; ++i) {
        const auto k = static_cast<std::uint32_t>(i * 53 + 17);
        image.pixels.push_back(((k * 11) & 255) << 24 | (k & 255) << 16 | ((k * 3) & 255) << 8 | ((k * 7) & 255));
    }
    return image;
}

TEST(FastFillerTest, PaintsWhatThePlainFillerDoes)
{
    // Random shapes of every kind, over a background of every shade and through clips that cut spans anywhere:
    // the fast spans must come out pixel for pixel as the plain ones.
    const Case cases[] = {
        {"flat opaque", Tone::FlatOpaque, false, 30.0f, {0, 0, WIDTH, HEIGHT}},
        {"flat opaque, tiny", Tone::FlatOpaque, false, 1.5f, {0, 0, WIDTH, HEIGHT}},
        {"flat translucent", Tone::FlatClear, false, 30.0f, {7, 5, 101, 93}},
        {"tiny translucent", Tone::FlatClear, false, 1.5f, {0, 0, WIDTH, HEIGHT}},
        {"gradients", Tone::Gradient, false, 40.0f, {0, 0, WIDTH, HEIGHT}},
        {"gradients clipped", Tone::Gradient, false, 40.0f, {33, 17, 61, 70}},
        {"opaque gradients", Tone::OpaqueRamp, false, 60.0f, {0, 0, WIDTH, HEIGHT}},
        {"opaque gradients clipped", Tone::OpaqueRamp, false, 60.0f, {3, 40, 150, 9}},
        {"fading alpha", Tone::AlphaRamp, false, 40.0f, {0, 0, WIDTH, HEIGHT}},
        {"fading alpha clipped", Tone::AlphaRamp, false, 40.0f, {21, 0, 77, 120}},
        {"textured", Tone::Textured, false, 40.0f, {0, 0, WIDTH, HEIGHT}},
        {"textured clipped", Tone::Textured, false, 40.0f, {50, 50, 13, 41}},
        {"opaque discs", Tone::FlatOpaque, true, 25.0f, {0, 0, WIDTH, HEIGHT}},
        {"opaque discs clipped", Tone::FlatOpaque, true, 25.0f, {11, 29, 97, 54}},
        {"translucent discs", Tone::FlatClear, true, 25.0f, {0, 0, WIDTH, HEIGHT}},
        {"small discs", Tone::FlatClear, true, 3.0f, {0, 0, WIDTH, HEIGHT}},
    };
    const SoftwareRaster::Image texture = MakeTexture();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::mt19937 random(static_cast<std::uint32_t>(std::hash<std::string>{}(c.name)));
        const Scene scene = MakeScene(c, random);
        const SoftwareRaster::Image* image = c.tone == Tone::Textured ? &texture : nullptr;
        for (const bool wide : {true, false}) {
            SoftwareRaster::SetWideBlending(wide);
            ReferenceRaster::SetWideBlending(wide);
            SoftwareRaster fast;
            ReferenceRaster plain;
            fast.SetThreads(1);
            fast.Resize({WIDTH, HEIGHT});
            plain.Resize({WIDTH, HEIGHT});
            for (int y = 0; y < HEIGHT; ++y) {
                const SDL_Rect row{0, y, WIDTH, 1};
                const SDL_Color shade{static_cast<Uint8>(y * 2), static_cast<Uint8>(255 - y), static_cast<Uint8>(y * 5),
                                      static_cast<Uint8>(y * 3)};
                fast.Clear(row, shade);
                plain.Clear(row, shade);
            }
            fast.SetClip(c.clip);
            plain.SetClip(c.clip);
            fast.DrawTriangles(image, scene.v, scene.idx);
            plain.DrawTriangles(image, scene.v, scene.idx);
            int differing = 0;
            int firstX = -1;
            int firstY = -1;
            for (int y = 0; y < HEIGHT; ++y) {
                for (int x = 0; x < WIDTH; ++x) {
                    if (fast.PixelAt(x, y) != plain.PixelAt(x, y)) {
                        if (differing++ == 0) {
                            firstX = x;
                            firstY = y;
                        }
                    }
                }
            }
            EXPECT_EQ(differing, 0) << (wide ? "wide" : "pixel by pixel") << ", first at " << firstX << "," << firstY;
        }
    }
    SoftwareRaster::SetWideBlending(true);
    ReferenceRaster::SetWideBlending(true);
}

}  // namespace
