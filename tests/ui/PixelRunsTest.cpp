/*
 * Checks the answers PixelRuns gives about a region of a picture: whether it has one colour and
 * whether it is fully opaque. A small picture with known blocks is drawn in two pixel formats and
 * asked the same questions, with regions that stop at or step just over an edge. A second picture
 * is too varied to be worth recording and must be refused.
 */
#include <memory>
#include <optional>
#include <vector>

#include <SDL2/SDL_surface.h>
#include <gtest/gtest.h>

#include "engine/render/PixelRuns.h"

namespace {

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// 32 x 6: a cream block (2..5, 1..3) on opaque blue, a transparent column at x = 31, one odd pixel at (0, 5).
SurfacePtr Picture(Uint32 format)
{
    SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, 32, 6, 32, format));
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 32; ++x) {
            // The exceptions to this blue are chosen to be easy to miss: the column at 31 differs
            // in alpha alone, and the odd pixel by a single step of red.
            SDL_Color c{20, 40, 200, 255};
            if (x >= 2 && x <= 5 && y >= 1 && y <= 3) {
                c = SDL_Color{240, 220, 180, 255};
            } else if (x == 31) {
                c = SDL_Color{20, 40, 200, 0};
            } else if (x == 0 && y == 5) {
                c = SDL_Color{21, 40, 200, 255};
            }
            // The pitch counts bytes, so the row offset is added to a byte pointer before the
            // cast; x then steps in whole pixels.
            auto* p = reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch) + x;
            *p = SDL_MapRGBA(s->format, c.r, c.g, c.b, c.a);
        }
    }
    return s;
}

TEST(PixelRunsTest, RegionsAreOneColourOrOpaqueOnlyWhenEveryPixelIs)
{
    struct Case {
        const char* name;
        SDL_Rect region;
        std::optional<SDL_Color> colour;
        bool opaque;
    };
    const SDL_Color cream{240, 220, 180, 255};
    const SDL_Color blue{20, 40, 200, 255};
    // The transparent column shows that the answers are independent: it has one colour but is not
    // opaque, while the regions just past the block are opaque without having one colour. Regions
    // that are empty or reach outside the picture get no colour and count as not opaque.
    const Case cases[] = {
        {"the block", {2, 1, 4, 3}, cream, true},
        {"one pixel of it", {5, 3, 1, 1}, cream, true},
        {"one past its right edge", {2, 1, 5, 3}, std::nullopt, true},
        {"one past its bottom edge", {2, 1, 4, 4}, std::nullopt, true},
        {"the blue above it", {0, 0, 31, 1}, blue, true},
        {"blue up to the odd pixel", {0, 4, 31, 1}, blue, true},
        {"blue with the odd pixel", {0, 4, 2, 2}, std::nullopt, true},
        {"the transparent column", {31, 0, 1, 6}, SDL_Color{20, 40, 200, 0}, false},
        {"reaching into the column", {30, 0, 2, 2}, std::nullopt, false},
        {"the whole picture", {0, 0, 32, 6}, std::nullopt, false},
        {"outside the picture", {30, 0, 3, 1}, std::nullopt, false},
        {"empty", {2, 1, 0, 3}, std::nullopt, false},
        {"negative corner", {-1, 0, 2, 1}, std::nullopt, false},
    };
    // The packed pixel values differ between the formats, yet the colours reported must be the
    // same.
    for (const Uint32 format : {SDL_PIXELFORMAT_RGBA32, SDL_PIXELFORMAT_ARGB8888}) {
        const SurfacePtr picture = Picture(format);
        const eng::PixelRuns runs(picture.get());
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (format == SDL_PIXELFORMAT_RGBA32 ? " (RGBA)" : " (ARGB)"));
            const std::optional<SDL_Color> colour = runs.UniformColour(c.region);
            // A mismatch ends the test here, so the comparisons below run only when both sides
            // hold a colour.
            ASSERT_EQ(colour.has_value(), c.colour.has_value());
            if (colour) {
                EXPECT_EQ(colour->r, c.colour->r);
                EXPECT_EQ(colour->g, c.colour->g);
                EXPECT_EQ(colour->b, c.colour->b);
                EXPECT_EQ(colour->a, c.colour->a);
            }
            EXPECT_EQ(runs.IsOpaque(c.region), c.opaque);
        }
    }
}

TEST(PixelRunsTest, APictureOfTooManyRunsAnswersNo)
{
    // Every pixel differs from its neighbours and alpha alternates: keeping the runs would cost more than the
    // pixels, so neither question is answered, not even for one pixel.
    const SurfacePtr noisy(SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_RGBA32));
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            auto* p = static_cast<Uint8*>(noisy->pixels) + y * noisy->pitch + x * 4;
            // x * 16 + y runs from 0 to 255 without repeats, so no two of the 256 pixels share a
            // red value.
            p[0] = static_cast<Uint8>(x * 16 + y);
            p[1] = p[2] = 0;
            p[3] = (x + y) % 2 == 0 ? 255 : 128;
        }
    }
    const eng::PixelRuns runs(noisy.get());
    EXPECT_FALSE(runs.UniformColour({0, 0, 1, 1}).has_value());
    // The pixel at (0, 0) has alpha 255, so false here means not known rather than not opaque.
    // Callers may rely on a true answer but must not conclude transparency from a false one.
    EXPECT_FALSE(runs.IsOpaque({0, 0, 1, 1}));
    // No runs are kept once the picture has been given up on.
    EXPECT_EQ(runs.runCount(), 0u);
}

}  // namespace
