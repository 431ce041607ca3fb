/*
 * Compares the tinted pixel blender with slower or independent ways of getting the same picture,
 * and demands equal bits rather than close ones. SDL's blitter is the reference for whole rows;
 * spans of a constant pixel check fills, and one-pixel spans check pictures stored as runs. In
 * each test a blend is first set up for a pixel format and tint with TintBlend::For, and only then
 * used. Pixels come from seeded generators, so a failure repeats.
 */
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include <SDL2/SDL_surface.h>
#include <gtest/gtest.h>

#include "../support/SdlSurface.h"
#include "engine/render/SpanPicture.h"
#include "engine/render/TintBlend.h"

namespace {

// Covers the ends of the alpha range (0, 1 and 255) as well as values between, with white and
// black as the extremes of the colour multiplier.
const SDL_Color BLEND_TINTS[] = {
    {255, 255, 255, 128}, {255, 42, 42, 1}, {255, 42, 42, 140}, {42, 10, 10, 140}, {0, 0, 0, 255},
    {255, 255, 255, 0},   {17, 200, 99, 255}, {128, 64, 250, 77},
};

std::string TintName(SDL_Color c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "," + std::to_string(c.a);
}

// Random pixels, with the extremes of alpha (none, full) common, as pictures and screens hold them.
std::vector<std::uint32_t> RandomPixels(std::size_t n, unsigned seed)
{
    std::mt19937 random(seed);
    std::vector<std::uint32_t> out(n);
    for (std::uint32_t& p : out) {
        p = static_cast<std::uint32_t>(random());
        // A second draw picks the kind of alpha: about a quarter of the pixels become clear, a
        // quarter opaque, and the rest keep a random value. Alpha is the top byte in both channel
        // orders used here, so the same masks serve both. Clear pixels keep their colour bits.
        switch (random() % 4) {
        case 0: p &= 0x00ffffffu; break;
        case 1: p |= 0xff000000u; break;
        default: break;
        }
    }
    return out;
}

// The surface uses the vector's memory without copying it, so a blit writes straight into the
// vector. The vector must outlive the surface and must not be resized meanwhile. Height follows
// from the size: 2257 pixels at width 61 give 37 rows.
SurfacePtr WrapPixels(std::vector<std::uint32_t>& pixels, int width, Uint32 format)
{
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, static_cast<int>(pixels.size()) / width, 32,
                                                         width * 4, format));
}

TEST(TintBlendTest, BlendsAsSdlBlitsATintedCopyInBothChannelOrders)
{
    // SDL's own blitter is the reference: the same source tinted and blended over the same screen pixels.
    constexpr int W = 61, H = 37;  // odd widths: the last pixels of a row go the short way
    for (const Uint32 format : {SDL_PIXELFORMAT_ARGB8888, SDL_PIXELFORMAT_ABGR8888}) {
        for (const SDL_Color tint : BLEND_TINTS) {
            SCOPED_TRACE(std::string(SDL_GetPixelFormatName(format)) + " tint " + TintName(tint));
            std::vector<std::uint32_t> src = RandomPixels(W * H, 7);
            std::vector<std::uint32_t> expected = RandomPixels(W * H, 11);
            // Copied before the blit, which overwrites expected; both blenders need the same
            // starting screen.
            std::vector<std::uint32_t> drawn = expected;
            const SurfacePtr from = WrapPixels(src, W, format);
            const SurfacePtr to = WrapPixels(expected, W, format);
            SDL_SetSurfaceBlendMode(from.get(), SDL_BLENDMODE_BLEND);
            SDL_SetSurfaceColorMod(from.get(), tint.r, tint.g, tint.b);
            SDL_SetSurfaceAlphaMod(from.get(), tint.a);
            ASSERT_EQ(SDL_BlitSurface(from.get(), nullptr, to.get(), nullptr), 0);

            eng::TintBlend blend;
            ASSERT_TRUE(eng::TintBlend::For(*from->format, tint, blend));
            // Going row by row makes each row end in a short remainder: 61 pixels are seven steps
            // of eight and five over.
            for (int y = 0; y < H; ++y) {
                blend.Span(drawn.data() + y * W, src.data() + y * W, W);
            }
            // Counting gives one number on failure instead of a dump of two whole pictures.
            int differing = 0;
            for (std::size_t i = 0; i < drawn.size(); ++i) {
                differing += drawn[i] != expected[i] ? 1 : 0;
            }
            EXPECT_EQ(differing, 0);
        }
    }
}

TEST(TintBlendTest, FillsAndShortSpansTouchExactlyTheirPixels)
{
    // Every length round the eight-pixel step, from every start: a fill is a span of one pixel, and the pixels past
    // either end stay as they were.
    eng::TintBlend blend;
    // Exists only to supply the pixel format that For needs.
    const SurfacePtr probe(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
    ASSERT_TRUE(eng::TintBlend::For(*probe->format, SDL_Color{200, 90, 30, 170}, blend));
    const std::vector<std::uint32_t> under = RandomPixels(40, 3);
    for (int start = 0; start < 4; ++start) {
        // Lengths run from nothing through one and two full steps to a remainder of three. The
        // furthest pixel written is index 3 + 19 - 1 = 21 of 40, so there are always untouched
        // pixels after the span to check.
        for (int count = 0; count <= 19; ++count) {
            SCOPED_TRACE("start " + std::to_string(start) + " count " + std::to_string(count));
            const std::vector<std::uint32_t> one(static_cast<std::size_t>(count), 0x80c04020u);
            std::vector<std::uint32_t> filled = under;
            std::vector<std::uint32_t> spanned = under;
            blend.Fill(filled.data() + start, 0x80c04020u, count);
            blend.Span(spanned.data() + start, one.data(), count);
            EXPECT_EQ(filled, spanned);
            // Checking the filled copy is enough for both, since the two were just found equal.
            for (int i = 0; i < static_cast<int>(under.size()); ++i) {
                if (i < start || i >= start + count) {
                    EXPECT_EQ(filled[static_cast<std::size_t>(i)], under[static_cast<std::size_t>(i)]) << "pixel " << i;
                }
            }
        }
    }
}

TEST(TintBlendTest, APictureKeptAsRunsBlendsAsTheWholePictureWithinItsBounds)
{
    // A ring (clear middle and corners, odd runs) placed partly off a screen and cut by bounds: the runs give what
    // blending every pixel of the picture gives inside the bounds, and nothing outside them.
    constexpr int PW = 45, PH = 30, SW = 64, SH = 48;
    std::vector<std::uint32_t> picture = RandomPixels(PW * PH, 5);
    int clear = 0;
    for (int y = 0; y < PH; ++y) {
        for (int x = 0; x < PW; ++x) {
            // Offsets from the centre are doubled to stay whole numbers, so the limits apply to
            // four times the squared distance. Corner (0, 0) gives 45² + 30² = 2925, above 2400,
            // and is cleared; (22, 15) gives 1 and falls in the clear middle. The remainder test
            // punches a hole at every thirteenth pixel of a row, which breaks up the runs.
            const int dx = 2 * x - PW, dy = 2 * y - PH;
            if (dx * dx + dy * dy < 500 || dx * dx + dy * dy > 2400 || (x * 7 + y) % 13 == 0) {
                picture[static_cast<std::size_t>(y * PW + x)] &= 0x00ffffffu;
            }
            // Counted after the clearing, so pixels that were already clear in the random data are
            // included.
            clear += (picture[static_cast<std::size_t>(y * PW + x)] >> 24) == 0 ? 1 : 0;
        }
    }
    const eng::SpanPicture runs(picture.data(), PW, PH, PW * 4);
    EXPECT_EQ(runs.pixelCount(), static_cast<std::size_t>(PW * PH - clear));
    eng::TintBlend blend;
    const SurfacePtr probe(SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888));
    ASSERT_TRUE(eng::TintBlend::For(*probe->format, SDL_Color{255, 42, 42, 99}, blend));
    struct Case {
        SDL_Point at;
        SDL_Rect bounds;
    };
    // In order: wholly on the screen, over the top left, over the bottom right, cut by smaller
    // bounds, empty bounds, and wholly off the left side (-60 + 45 is still below 0). The bounds
    // never reach past the screen, which keeps the indexing below in range.
    const Case cases[] = {
        {{10, 9}, {0, 0, SW, SH}},   {{-20, -7}, {0, 0, SW, SH}}, {{30, 25}, {0, 0, SW, SH}},
        {{5, 5}, {12, 8, 17, 21}},   {{5, 5}, {0, 0, 0, 0}},      {{-60, 0}, {0, 0, SW, SH}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.at.x) + "," + std::to_string(c.at.y));
        const std::vector<std::uint32_t> screen = RandomPixels(SW * SH, 9);
        std::vector<std::uint32_t> expected = screen;
        for (int y = 0; y < PH; ++y) {
            for (int x = 0; x < PW; ++x) {
                const int sx = c.at.x + x, sy = c.at.y + y;
                if (sx >= c.bounds.x && sx < c.bounds.x + c.bounds.w && sy >= c.bounds.y && sy < c.bounds.y + c.bounds.h) {
                    // The reference also blends the clear pixels that the runs leave out, so the
                    // two match only if a clear source pixel leaves the screen unchanged.
                    blend.Span(&expected[static_cast<std::size_t>(sy * SW + sx)], &picture[static_cast<std::size_t>(y * PW + x)], 1);
                }
            }
        }
        std::vector<std::uint32_t> drawn = screen;
        runs.Blend(blend, drawn.data(), SW * 4, c.at, c.bounds);
        EXPECT_EQ(drawn, expected);
    }
}

}  // namespace
