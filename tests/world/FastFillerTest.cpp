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

// How shapes lie: scattered triangles, discs drawn as fans from one corner, slivers (long and a pixel or less
// wide, so gradients are steep across them and spans a pixel or two long), or triangles reaching far off the
// buffer (values far from a span's start, large coordinates).
enum class Form { Scattered, Fans, Slivers, Far };

struct Case {
    const char* name;
    Tone tone;
    Form form;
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
        const bool fans = c.form == Form::Fans;
        const int corners = fans ? 3 + shape % 14 : 3;
        const SDL_FPoint along{offset(random), offset(random)};
        std::uniform_real_distribution<float> thin(0.05f, 1.0f);
        const float width = thin(random);
        for (int k = 0; k < corners; ++k) {
            SDL_FPoint p{centre.x + offset(random), centre.y + offset(random)};
            if (c.form == Form::Slivers) {
                // Two corners at the ends of a long line, the third off its middle by a fraction of a pixel.
                const float length = std::max(std::hypot(along.x, along.y), 1e-3f);
                const SDL_FPoint normal{-along.y / length, along.x / length};
                const SDL_FPoint ends[] = {centre, {centre.x + along.x, centre.y + along.y},
                                           {centre.x + 0.5f * along.x + width * normal.x,
                                            centre.y + 0.5f * along.y + width * normal.y}};
                p = ends[k];
            } else if (c.form == Form::Far && k == 0) {
                p = {centre.x + offset(random) * 4000.0f, centre.y + offset(random) * 4000.0f};
            }
            if (fans) {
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
        {"flat opaque", Tone::FlatOpaque, Form::Scattered, 30.0f, {0, 0, WIDTH, HEIGHT}},
        {"flat opaque, tiny", Tone::FlatOpaque, Form::Scattered, 1.5f, {0, 0, WIDTH, HEIGHT}},
        {"flat translucent", Tone::FlatClear, Form::Scattered, 30.0f, {7, 5, 101, 93}},
        {"tiny translucent", Tone::FlatClear, Form::Scattered, 1.5f, {0, 0, WIDTH, HEIGHT}},
        {"gradients", Tone::Gradient, Form::Scattered, 40.0f, {0, 0, WIDTH, HEIGHT}},
        {"gradients clipped", Tone::Gradient, Form::Scattered, 40.0f, {33, 17, 61, 70}},
        {"opaque gradients", Tone::OpaqueRamp, Form::Scattered, 60.0f, {0, 0, WIDTH, HEIGHT}},
        {"opaque gradients clipped", Tone::OpaqueRamp, Form::Scattered, 60.0f, {3, 40, 150, 9}},
        {"fading alpha", Tone::AlphaRamp, Form::Scattered, 40.0f, {0, 0, WIDTH, HEIGHT}},
        {"fading alpha clipped", Tone::AlphaRamp, Form::Scattered, 40.0f, {21, 0, 77, 120}},
        {"textured", Tone::Textured, Form::Scattered, 40.0f, {0, 0, WIDTH, HEIGHT}},
        {"textured clipped", Tone::Textured, Form::Scattered, 40.0f, {50, 50, 13, 41}},
        {"opaque discs", Tone::FlatOpaque, Form::Fans, 25.0f, {0, 0, WIDTH, HEIGHT}},
        {"opaque discs clipped", Tone::FlatOpaque, Form::Fans, 25.0f, {11, 29, 97, 54}},
        {"translucent discs", Tone::FlatClear, Form::Fans, 25.0f, {0, 0, WIDTH, HEIGHT}},
        {"small discs", Tone::FlatClear, Form::Fans, 3.0f, {0, 0, WIDTH, HEIGHT}},
        {"gradient slivers", Tone::Gradient, Form::Slivers, 50.0f, {0, 0, WIDTH, HEIGHT}},
        {"opaque slivers clipped", Tone::OpaqueRamp, Form::Slivers, 50.0f, {13, 8, 71, 97}},
        {"fading slivers clipped", Tone::AlphaRamp, Form::Slivers, 50.0f, {40, 21, 37, 80}},
        {"far opaque gradients", Tone::OpaqueRamp, Form::Far, 30.0f, {0, 0, WIDTH, HEIGHT}},
        {"far gradients clipped", Tone::Gradient, Form::Far, 30.0f, {29, 3, 88, 101}},
        {"far textured", Tone::Textured, Form::Far, 30.0f, {0, 0, WIDTH, HEIGHT}},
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
