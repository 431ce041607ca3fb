#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <glm/vec2.hpp>

#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "ScratchFolder.h"

namespace {

using eng::Renderer;

constexpr int TRIANGLES = 10000;
// About the size of a gecko's body segment on a full board.
constexpr float TRIANGLE_SIZE = 24.0f;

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
    std::mt19937 rng(7);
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
    const std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormat(0, 32, 32, 32, SDL_PIXELFORMAT_RGBA32), &SDL_FreeSurface);
    SDL_FillRect(surface.get(), nullptr, SDL_MapRGBA(surface->format, 255, 255, 255, 200));
    const auto texture = eng::Texture::FromSurface(surface.get(), "bench");
    Draw(state, texture.get());
}
BENCHMARK(BM_DrawGeometryTextured)->Unit(benchmark::kMillisecond);

void BM_DrawLines(benchmark::State& state)
{
    if (!StartHeadless()) {
        state.SkipWithError("headless platform did not start");
        return;
    }
    // A gecko-length polyline, drawn 500 times: 10,000 segments (20,000 triangles).
    std::vector<glm::vec2> points;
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
    state.SetItemsProcessed(state.iterations() * 500 * 20);
}
BENCHMARK(BM_DrawLines)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    eng::Platform::Shutdown();
    benchmark::Shutdown();
    return 0;
}
