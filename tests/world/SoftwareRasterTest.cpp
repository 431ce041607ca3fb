#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/world/SoftwareRaster.h"

namespace {

using eng::SoftwareRaster;

constexpr std::uint32_t BACK = 0xFF000000u;

SDL_Vertex V(float x, float y, SDL_Color c) { return SDL_Vertex{{x, y}, c, {0.0f, 0.0f}}; }

TEST(SoftwareRasterTest, TranslucentTrianglesSharingEdgesCoverEveryPixelOnce)
{
    // A disc of 37 thin slices around an off-grid centre, half transparent: a pixel covered twice would come out
    // brighter, a pixel missed would stay black.
    SoftwareRaster raster;
    raster.Resize({200, 200});
    raster.Clear({0, 0, 200, 200}, SDL_Color{0, 0, 0, 255});
    const SDL_Color c{255, 255, 255, 128};
    std::vector<SDL_Vertex> v{V(100.3f, 99.7f, c)};
    std::vector<int> idx;
    const int slices = 37;
    for (int i = 0; i <= slices; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / slices;
        v.push_back(V(100.3f + 80.0f * std::cos(a), 99.7f + 80.0f * std::sin(a), c));
        if (i > 0) {
            idx.insert(idx.end(), {0, i, i + 1});
        }
    }
    raster.DrawTriangles(nullptr, v, idx);
    const std::uint32_t once = raster.PixelAt(100, 100);
    EXPECT_NE(once, BACK);
    int wrong = 0;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 200; ++x) {
            const float d = std::hypot(x + 0.5f - 100.3f, y + 0.5f - 99.7f);
            // Well inside the polygon every pixel is blended exactly once.
            if (d < 78.0f && raster.PixelAt(x, y) != once) {
                ++wrong;
            }
            if (d > 81.0f && raster.PixelAt(x, y) != BACK) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(SoftwareRasterTest, ColoursBlendAndInterpolateAsSdlDoes)
{
    SoftwareRaster raster;
    raster.Resize({100, 100});
    raster.Clear({0, 0, 100, 100}, SDL_Color{0, 0, 200, 255});
    // Left to right from red to green across a full-height quad; half transparent on top of blue.
    const SDL_Color red{255, 0, 0, 255};
    const SDL_Color green{0, 255, 0, 255};
    const std::vector<SDL_Vertex> quad{V(0, 0, red), V(100, 0, green), V(100, 50, green), V(0, 50, red)};
    raster.DrawTriangles(nullptr, quad, std::vector<int>{0, 1, 2, 0, 2, 3});
    const SDL_Color glass{255, 255, 255, 128};
    const std::vector<SDL_Vertex> pane{V(0, 50, glass), V(100, 50, glass), V(0, 100, glass)};
    raster.DrawTriangles(nullptr, pane, {});
    auto channel = [&](int x, int y, int shift) { return static_cast<int>((raster.PixelAt(x, y) >> shift) & 255); };
    EXPECT_NEAR(channel(0, 10, 16), 254, 2) << "red at the left";
    EXPECT_NEAR(channel(99, 10, 8), 254, 2) << "green at the right";
    EXPECT_NEAR(channel(50, 10, 16), 127, 2) << "half way";
    EXPECT_NEAR(channel(50, 10, 8), 127, 2);
    // White at alpha 128 over (0, 0, 200): each channel moves half way to 255.
    EXPECT_NEAR(channel(10, 60, 16), 128, 1);
    EXPECT_NEAR(channel(10, 60, 0), 228, 1);
}

TEST(SoftwareRasterTest, BrokenTrianglesAndClipsWriteNothingOutside)
{
    SoftwareRaster raster;
    raster.Resize({64, 64});
    raster.Clear({0, 0, 64, 64}, SDL_Color{0, 0, 0, 255});
    const SDL_Color w{255, 255, 255, 255};
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<SDL_Vertex> broken{V(nan, 0, w), V(10, 0, w), V(0, 10, w),     V(0, 0, w),  V(inf, 5, w),
                                         V(5, 20, w),  V(0, 0, w),  V(1e30f, 0, w),  V(0, 1e30f, w), V(3, 3, w),
                                         V(3, 3, w),   V(3, 3, w)};
    raster.DrawTriangles(nullptr, broken, {});
    raster.DrawTriangles(nullptr, broken, std::vector<int>{0, 1, 99, -1, 2, 3});  // indices out of range
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(raster.PixelAt(x, y), BACK) << x << "," << y;
        }
    }
    // A triangle far larger than the screen fills exactly the clip rectangle.
    raster.SetClip({8, 16, 20, 10});
    raster.DrawTriangles(nullptr, std::vector<SDL_Vertex>{V(-5000, -5000, w), V(9000, -5000, w), V(-5000, 9000, w)},
                         {});
    int lit = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool inside = x >= 8 && x < 28 && y >= 16 && y < 26;
            EXPECT_EQ(raster.PixelAt(x, y) != BACK, inside) << x << "," << y;
            lit += inside ? 1 : 0;
        }
    }
    EXPECT_EQ(lit, 200);
}

// A fan of triangles from corner 0 through the given points, in one colour unless told otherwise.
struct Fan {
    const char* name;
    std::vector<SDL_FPoint> points;
    SDL_Color color;
    bool mixed = false;  // one corner in another colour
};

std::vector<SDL_FPoint> RegularPolygon(float cx, float cy, float radius, int corners, float turn = 0.1f)
{
    std::vector<SDL_FPoint> points;
    for (int i = 0; i < corners; ++i) {
        const float a = turn + 6.2831853f * static_cast<float>(i) / static_cast<float>(corners);
        points.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return points;
}

TEST(SoftwareRasterTest, FlatFansFillExactlyWhatTheirTrianglesWould)
{
    // Drawn in one call a flat fan is filled as one polygon; one triangle per call it cannot be. The pictures must
    // match pixel for pixel, and shapes that are not convex polygons must fall back to their triangles.
    const SDL_Color opaque{200, 120, 40, 255};
    const SDL_Color translucent{40, 200, 120, 100};
    std::vector<Fan> fans{
        {"hexagon off the grid", RegularPolygon(31.37f, 29.81f, 13.3f, 6), opaque},
        {"24 corners", RegularPolygon(30.5f, 30.5f, 20.0f, 24), opaque},
        {"tiny hexagon", RegularPolygon(10.2f, 50.7f, 1.6f, 6), opaque},
        {"translucent 12 corners", RegularPolygon(33.1f, 28.4f, 17.0f, 12), translucent},
        {"past the clip edges", RegularPolygon(2.0f, 61.0f, 12.0f, 8), opaque},
        {"square on pixel edges", {{10, 10}, {30, 10}, {30, 30}, {10, 30}}, opaque},
        {"not convex", {{10, 10}, {50, 12}, {20, 20}, {48, 40}, {12, 44}}, translucent},
        {"wound twice", RegularPolygon(32.0f, 32.0f, 20.0f, 5, 0.3f), translucent},
        {"two colours", RegularPolygon(30.0f, 30.0f, 15.0f, 6), opaque, true},
    };
    // Every second corner of a pentagon in turn: a star going round twice.
    std::vector<SDL_FPoint>& star = fans[7].points;
    star = {star[0], star[2], star[4], star[1], star[3]};

    for (const Fan& fan : fans) {
        std::vector<SDL_Vertex> v;
        for (std::size_t i = 0; i < fan.points.size(); ++i) {
            const SDL_Color c = fan.mixed && i == 3 ? SDL_Color{255, 255, 255, 255} : fan.color;
            v.push_back(V(fan.points[i].x, fan.points[i].y, c));
        }
        std::vector<int> idx;
        for (int i = 1; i + 1 < static_cast<int>(v.size()); ++i) {
            idx.insert(idx.end(), {0, i, i + 1});
        }
        SoftwareRaster together;
        SoftwareRaster apart;
        for (SoftwareRaster* r : {&together, &apart}) {
            r->Resize({64, 64});
            r->Clear({0, 0, 64, 64}, SDL_Color{10, 10, 10, 255});
            r->SetClip({0, 4, 60, 56});
        }
        together.DrawTriangles(nullptr, v, idx);
        for (std::size_t i = 0; i < idx.size(); i += 3) {
            apart.DrawTriangles(nullptr, v, std::vector<int>{idx[i], idx[i + 1], idx[i + 2]});
        }
        int differing = 0;
        int lit = 0;
        for (int y = 0; y < 64; ++y) {
            for (int x = 0; x < 64; ++x) {
                differing += together.PixelAt(x, y) != apart.PixelAt(x, y) ? 1 : 0;
                lit += apart.PixelAt(x, y) != 0xFF0A0A0Au ? 1 : 0;
            }
        }
        EXPECT_EQ(differing, 0) << fan.name;
        EXPECT_GT(lit, 0) << fan.name;
    }
}

// Overlapping discs, translucent ones, shaded triangles and fading one-colour triangles (soft edges) in one
// batch: the order they cover each pixel in decides the picture.
struct MixedScene {
    std::vector<SDL_Vertex> v;
    std::vector<int> idx;

    MixedScene()
    {
        std::uint32_t seed = 12345;
        auto next = [&seed](float range) {
            seed = seed * 1664525u + 1013904223u;
            return range * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
        };
        for (int shape = 0; shape < 300; ++shape) {
            const int first = static_cast<int>(v.size());
            const auto shade = static_cast<Uint8>(next(255.0f));
            const SDL_Color c{shade, static_cast<Uint8>(255 - shade), 90, static_cast<Uint8>(shape % 3 ? 255 : 120)};
            if (shape % 5 == 0 || shape % 7 == 0) {
                // Shaded, or one colour fading out.
                const bool fade = shape % 7 == 0;
                v.push_back(V(next(200.0f), next(300.0f), c));
                v.push_back(V(next(200.0f), next(300.0f), fade ? SDL_Color{c.r, c.g, c.b, 0} : SDL_Color{255, 255, 255, 255}));
                v.push_back(V(next(200.0f), next(300.0f), fade ? SDL_Color{c.r, c.g, c.b, 90} : SDL_Color{0, 0, 0, 200}));
                idx.insert(idx.end(), {first, first + 1, first + 2});
                continue;
            }
            for (const SDL_FPoint& p : RegularPolygon(next(200.0f), next(300.0f), 2.0f + next(30.0f), 6 + shape % 7)) {
                v.push_back(V(p.x, p.y, c));
            }
            for (int i = first + 1; i + 1 < static_cast<int>(v.size()); ++i) {
                idx.insert(idx.end(), {first, i, i + 1});
            }
        }
    }
};

int DifferingPixels(const SoftwareRaster& a, const SoftwareRaster& b)
{
    int differing = 0;
    for (int y = 0; y < a.size().y; ++y) {
        for (int x = 0; x < a.size().x; ++x) {
            differing += a.PixelAt(x, y) != b.PixelAt(x, y) ? 1 : 0;
        }
    }
    return differing;
}

TEST(SoftwareRasterTest, TwoThreadsPaintWhatOneDoes)
{
    // The halves two threads fill must each keep the order.
    const MixedScene scene;
    SoftwareRaster one;
    SoftwareRaster two;
    one.SetThreads(1);
    two.SetThreads(2);
    for (SoftwareRaster* r : {&one, &two}) {
        r->Resize({200, 300});
        r->Clear({0, 0, 200, 300}, SDL_Color{10, 10, 10, 255});
        r->SetClip({3, 5, 190, 283});
        r->DrawTriangles(nullptr, scene.v, scene.idx);
    }
    EXPECT_EQ(DifferingPixels(one, two), 0);
}

TEST(SoftwareRasterTest, TilesDrawnOneByOnePaintWhatTheWholeDrawDoes)
{
    // A patched layer draws again only the tiles that changed: a gradient cut at a tile's left side must step
    // to the same values as the whole span does (a shade or a fade off by one level shows as a seam).
    const MixedScene scene;
    SoftwareRaster whole;
    SoftwareRaster tiled;
    for (SoftwareRaster* r : {&whole, &tiled}) {
        r->Resize({200, 300});
        r->Clear({0, 0, 200, 300}, SDL_Color{10, 10, 10, 255});
    }
    whole.DrawTriangles(nullptr, scene.v, scene.idx);
    for (int y = 0; y < 300; y += 32) {
        for (int x = 0; x < 200; x += 32) {
            tiled.SetClip({x, y, std::min(32, 200 - x), std::min(32, 300 - y)});
            tiled.DrawTriangles(nullptr, scene.v, scene.idx);
        }
    }
    EXPECT_EQ(DifferingPixels(whole, tiled), 0);
}

TEST(SoftwareRasterTest, WideBlendingPaintsWhatPixelByPixelDoes)
{
    // Over a background of every shade (so no two neighbours blend alike), with a textured quad of every alpha
    // on top: spans of every length, starting anywhere, through each kind of blend.
    const MixedScene scene;
    SoftwareRaster::Image texture;
    texture.width = 7;
    texture.height = 5;
    for (int i = 0; i < texture.width * texture.height; ++i) {
        const auto k = static_cast<std::uint32_t>(i * 37);
        texture.pixels.push_back(((k * 7) & 255) << 24 | (k & 255) << 16 | ((k * 3) & 255) << 8 | ((k * 5) & 255));
    }
    const SDL_Color tint{250, 200, 150, 230};
    const std::vector<SDL_Vertex> quad{SDL_Vertex{{20.3f, 40.1f}, tint, {0, 0}}, SDL_Vertex{{181.7f, 52.9f}, tint, {1, 0}},
                                       SDL_Vertex{{170.2f, 260.4f}, tint, {1, 1}},
                                       SDL_Vertex{{11.9f, 240.6f}, tint, {0, 1}}};
    const std::vector<int> quadIdx{0, 1, 2, 0, 2, 3};
    SoftwareRaster wide;
    SoftwareRaster plain;
    for (SoftwareRaster* r : {&wide, &plain}) {
        SoftwareRaster::SetWideBlending(r == &wide);
        r->Resize({200, 300});
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 200; ++x) {
                r->Clear({x, y, 1, 1}, SDL_Color{static_cast<Uint8>(x), static_cast<Uint8>(y), static_cast<Uint8>(x ^ y),
                                                 static_cast<Uint8>(x + y)});
            }
        }
        r->DrawTriangles(nullptr, scene.v, scene.idx);
        r->DrawTriangles(&texture, quad, quadIdx);
    }
    SoftwareRaster::SetWideBlending(true);
    EXPECT_EQ(DifferingPixels(wide, plain), 0);
}

TEST(SoftwareRasterTest, DrawingOverACopyLeavesTheKeptPictureAsItWas)
{
    // Into a buffer of its own when no screen surface can take the copy: drawn over, then kept unchanged for the
    // next frame.
    SoftwareRaster raster;
    raster.Resize({32, 32});
    const SDL_Color red{200, 0, 0, 255};
    raster.Clear({0, 0, 32, 32}, red);
    const std::uint32_t kept = raster.PixelAt(5, 5);
    ASSERT_TRUE(raster.DrawOverCopy(nullptr));
    raster.CopyRowsToCopy(0, 32);
    EXPECT_EQ(raster.PixelAt(20, 20), kept) << "the copy starts as the kept picture";
    const SDL_Color w{255, 255, 255, 128};
    raster.DrawTriangles(nullptr, std::vector<SDL_Vertex>{V(0, 0, w), V(64, 0, w), V(0, 64, w)}, {});
    EXPECT_NE(raster.PixelAt(5, 5), kept);
    EXPECT_TRUE(raster.Resize({32, 32}));
    EXPECT_EQ(raster.PixelAt(5, 5), kept) << "the kept picture holds no trace of what went over the copy";
}

}  // namespace
