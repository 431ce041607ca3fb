/*
 * Times drawing through the software renderer, and two ways of laying a tinted, partly clear
 * picture over a whole screen. The geometry and line cases share one headless platform, started by
 * whichever of them runs first and shut down in main; the vignette cases work on plain pixel
 * buffers and do not start it. A drawing case clears, queues its geometry and flushes in each
 * iteration, so the rasterising falls inside the measured time. Triangles, points and pictures are
 * built before the timing loop.
 */
#include <algorithm>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <glm/vec2.hpp>

#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpanPicture.h"
#include "engine/render/Texture.h"
#include "engine/render/TintBlend.h"
#include "ScratchFolder.h"

namespace {

using eng::Renderer;

// Triangles in one frame, and the factor that turns iterations into items per second.
constexpr int TRIANGLES = 10000;
// About the size of a gecko's body segment on a full board.
constexpr float TRIANGLE_SIZE = 24.0f;

// Can be called at the top of any benchmark, also when the library runs the same function again to
// settle its iteration count: a platform that is already up is kept. False means the caller has to
// skip.
bool StartHeadless()
{
    if (eng::Platform::IsInitialised()) {
        return true;
    }
    eng::PlatformOptions options;
    options.headless = true;
    options.dataDir = bench::ScratchFolder("gecko-bench-render");
    return eng::Platform::Init(options);
}

// Triangles scattered over the whole 750x1334 screen, each with its own colour.
std::vector<SDL_Vertex> ScatteredTriangles(int count)
{
    // The fixed seed gives the coloured and the textured case the same triangles, and the same
    // ones again on the next run.
    std::mt19937 rng(7);
    // The range stops one triangle short of the edge: a corner at 726 at most plus 24 gives 750,
    // so nothing is clipped away.
    std::uniform_real_distribution<float> x(0.0f, 750.0f - TRIANGLE_SIZE);
    std::uniform_real_distribution<float> y(0.0f, 1334.0f - TRIANGLE_SIZE);
    std::uniform_int_distribution<int> channel(0, 255);
    std::vector<SDL_Vertex> verts;
    verts.reserve(static_cast<std::size_t>(count) * 3);
    for (int i = 0; i < count; ++i) {
        const float px = x(rng);
        const float py = y(rng);
        const SDL_Color c{static_cast<Uint8>(channel(rng)), static_cast<Uint8>(channel(rng)),
                          static_cast<Uint8>(channel(rng)), 255};
        verts.push_back({{px, py}, c, {0.0f, 0.0f}});
        verts.push_back({{px + TRIANGLE_SIZE, py}, c, {1.0f, 0.0f}});
        verts.push_back({{px, py + TRIANGLE_SIZE}, c, {0.0f, 1.0f}});
    }
    return verts;
}

// A null texture draws the plain vertex colours.
void Draw(benchmark::State& state, const eng::Texture* texture)
{
    const std::vector<SDL_Vertex> verts = ScatteredTriangles(TRIANGLES);
    for (auto _ : state) {
        Renderer::Clear({24, 38, 30, 255});
        Renderer::DrawGeometry(texture, verts);
        // The software renderer rasterises when the queue is flushed.
        SDL_RenderFlush(Renderer::Handle());
    }
    state.SetItemsProcessed(state.iterations() * TRIANGLES);
}

void BM_DrawGeometryColoured(benchmark::State& state)
{
    if (!StartHeadless()) {
        state.SkipWithError("headless platform did not start");
        return;
    }
    Draw(state, nullptr);
}
BENCHMARK(BM_DrawGeometryColoured)->Unit(benchmark::kMillisecond);

void BM_DrawGeometryTextured(benchmark::State& state)
{
    if (!StartHeadless()) {
        state.SkipWithError("headless platform did not start");
        return;
    }
    // The surface is freed on return, after the texture, which is declared later and so destroyed
    // first.
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32), &SDL_FreeSurface);
    // White leaves the vertex colours unchanged when they are multiplied in; alpha 200 makes the
    // texels translucent.
    SDL_FillRect(surface.get(), nullptr, SDL_MapRGBA(surface->format, 255, 255, 255, 200));
    const auto texture = eng::Texture::FromSurface(surface.get(), "bench");
    Draw(state, texture.get());
}
BENCHMARK(BM_DrawGeometryTextured)->Unit(benchmark::kMillisecond);

// A pulsing vignette over a whole screen (arguments: its size): clear in the middle, darkening to the edges, its
// alpha changing every frame. Blended by us from the runs that are not clear, against SDL's blitter over every pixel.
std::vector<Uint32> Vignette(int w, int h)
{
    std::vector<Uint32> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Both offsets run from -1 at the left or top edge to almost 1 at the other, with 0 in
            // the middle.
            const float dx = (2.0f * static_cast<float>(x) - static_cast<float>(w)) / static_cast<float>(w);
            const float dy = (2.0f * static_cast<float>(y) - static_cast<float>(h)) / static_cast<float>(h);
            // On a 750x1334 screen the pixel at (0, 667) has dx -1 and dy 0, so edge is 0.55 and
            // alpha about 220. The corner (0, 0) gives 1.55, or 620 before the cap at 255.
            // Wherever the squares add up to 0.45 or less, alpha is 0.
            const float edge = std::max(0.0f, dx * dx + dy * dy - 0.45f);
            const Uint32 alpha = static_cast<Uint32>(std::min(255.0f, edge * 400.0f));
            pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(x)] =
                alpha << 24 | 0x00301010u;
        }
    }
    return pixels;
}

void BM_VignetteRuns(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    std::vector<Uint32> picture = Vignette(w, h);
    // The runs are found once, outside the timing; the frames only blend them. The last argument
    // is the row length in bytes, four to a pixel.
    const eng::SpanPicture runs(picture.data(), w, h, w * 4);
    std::vector<Uint32> screen(picture.size(), 0xff405060u);
    SDL_PixelFormat* format = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
    Uint8 alpha = 0;
    for (auto _ : state) {
        eng::TintBlend blend;
        // The tint's alpha differs between frames, so the blend is set up anew in each and its
        // cost is counted. The low bit is forced on, giving 1, 3, 3, 5, 5 and so on; when the byte
        // wraps from 255 to 0 the result is 1, so the alpha is never zero.
        eng::TintBlend::For(*format, SDL_Color{255, 42, 42, static_cast<Uint8>(++alpha | 1)}, blend);
        runs.Blend(blend, screen.data(), w * 4, SDL_Point{0, 0}, SDL_Rect{0, 0, w, h});
        benchmark::DoNotOptimize(screen.data());
    }
    SDL_FreeFormat(format);
    // The part of the picture's pixels that the runs hold, to read the time against.
    state.counters["shown_share"] = static_cast<double>(runs.pixelCount()) / static_cast<double>(picture.size());
}
BENCHMARK(BM_VignetteRuns)->Args({750, 1334})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

void BM_VignetteSdlBlit(benchmark::State& state)
{
    const int w = static_cast<int>(state.range(0));
    const int h = static_cast<int>(state.range(1));
    std::vector<Uint32> picture = Vignette(w, h);
    std::vector<Uint32> screen(picture.size(), 0xff405060u);
    // Both surfaces use the vectors' memory without copying it, so the vectors must outlive them
    // and keep their size.
    SDL_Surface* from = SDL_CreateRGBSurfaceWithFormatFrom(picture.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_Surface* to = SDL_CreateRGBSurfaceWithFormatFrom(screen.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_ARGB8888);
    SDL_SetSurfaceBlendMode(from, SDL_BLENDMODE_BLEND);
    // The same tint and alpha sequence as in the runs case, so the two times compare like with
    // like.
    SDL_SetSurfaceColorMod(from, 255, 42, 42);
    Uint8 alpha = 0;
    for (auto _ : state) {
        SDL_SetSurfaceAlphaMod(from, static_cast<Uint8>(++alpha | 1));
        SDL_BlitSurface(from, nullptr, to, nullptr);
        benchmark::DoNotOptimize(screen.data());
    }
    SDL_FreeSurface(from);
    SDL_FreeSurface(to);
}
BENCHMARK(BM_VignetteSdlBlit)->Args({750, 1334})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

void BM_DrawLines(benchmark::State& state)
{
    if (!StartHeadless()) {
        state.SkipWithError("headless platform did not start");
        return;
    }
    // A gecko-length polyline, drawn 500 times: 10,000 segments (20,000 triangles).
    std::vector<glm::vec2> points;
    // 21 points make 20 segments, zigzagging from (100, 580) over (125, 620) to (600, 580).
    for (int i = 0; i <= 20; ++i) {
        points.emplace_back(100.0f + 25.0f * i, 600.0f + (i % 2 ? 20.0f : -20.0f));
    }
    for (auto _ : state) {
        Renderer::Clear({24, 38, 30, 255});
        for (int i = 0; i < 500; ++i) {
            Renderer::DrawLines(points, 6.0f, {200, 220, 90, 255});
        }
        SDL_RenderFlush(Renderer::Handle());
    }
    // Items here are segments, not triangles.
    state.SetItemsProcessed(state.iterations() * 500 * 20);
}
BENCHMARK(BM_DrawLines)->Unit(benchmark::kMillisecond);

}  // namespace

// Written out in place of BENCHMARK_MAIN so that the platform is shut down once, after the last
// benchmark.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    eng::Platform::Shutdown();
    benchmark::Shutdown();
    return 0;
}
