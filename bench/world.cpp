/*
 * Times three costs of a 60 x 60 board: drawing it full of merged meshes, casting screen rays at
 * one box per cell, and filling triangles in the software rasteriser alone. The drawing and ray
 * benchmarks are thin wrappers that pass their settings to DrawBoard and CastRays. Both of these
 * empty the shared world, build their scene untimed, run the loop, then put the global settings
 * back and empty the world again, so the benchmarks can run in any order. Only the drawing ones
 * start the headless platform; the rasteriser benchmark works on its own buffer and needs no
 * world.
 */
#include <array>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/world/Camera.h"
#include "engine/world/Colors.h"
#include "engine/world/Material.h"
#include "engine/world/Mesh.h"
#include "engine/world/MeshBuilder.h"
#include "engine/world/MeshCombiner.h"
#include "engine/world/MeshFilter.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/SoftwareRaster.h"
#include "engine/world/WorldRenderer.h"
#include "ScratchFolder.h"

namespace {

using eng::GameObject;
using eng::WorldRenderer;

constexpr int BOARD = 60;
// BOARD has to stay a multiple of this: FillBoard puts 60 / 3 = 20 geckos in a row, and 1200 of
// them make exactly 60 rows.
constexpr int GECKO_CELLS = 3;
constexpr int GECKOS = BOARD * BOARD / GECKO_CELLS;  // 1200, the board full
// Zoomed out far enough to show all 60 columns on a portrait screen.
constexpr float WHOLE_BOARD_SIZE = BOARD * 0.5f * 1334.0f / 750.0f;

bool StartHeadless()
{
    // The benchmarks share one process and each function may be called several times, so the
    // platform is started once and then kept.
    if (eng::Platform::IsInitialised()) {
        return true;
    }
    eng::PlatformOptions options;
    options.headless = true;
    options.dataDir = bench::ScratchFolder("gecko-bench-world");
    return eng::Platform::Init(options);
}

// Looks straight down on the middle of the board. Cells are centred on whole numbers from 0 to 59,
// which puts the middle at 29.5.
eng::Camera* BoardCamera(float orthoSize)
{
    GameObject* go = GameObject::Create("Main Camera");
    go->transform().SetPosition({(BOARD - 1) * 0.5f, 30.0f, (BOARD - 1) * 0.5f});
    go->transform().SetEulerAngles({90.0f, 0.0f, 0.0f});
    auto* camera = go->AddComponent<eng::Camera>();
    camera->orthographicSize = orthoSize;
    return camera;
}

// A resting gecko of three cells along x, merged from rim, body and head parts: 100 triangles.
std::shared_ptr<eng::Mesh> GeckoMesh(bool withLod)
{
    // From the centre of the first cell to the centre of the last: 2 for three cells.
    const float length = static_cast<float>(GECKO_CELLS - 1);
    const auto rim = eng::MeshBuilder().SetColor({0.72f, 0.72f, 0.72f, 1}).AddCapsule(length, 0.38f, 0.3f, 10,
                                                                                       eng::Shade::Flat()).Build();
    const auto body = eng::MeshBuilder().AddCapsule(length, 0.32f, 0.24f, 8).Build();
    const auto head = eng::MeshBuilder().AddEllipse(0.34f, 0.4f, 8).Build();
    // The rotation applies first and turns the capsule onto the x axis; the shift then moves its
    // middle to x = 1. It runs from 0 to 2, so the mesh's origin is the centre of its first cell,
    // which FillBoard relies on when placing it.
    const glm::mat4 alongX = glm::rotate(glm::translate(glm::mat4(1.0f), {length * 0.5f, 0.5f, 0.0f}),
                                         glm::radians(-90.0f), {0, 1, 0});
    // Rim and body share one transform. The head stays over the first cell, 0.02 above the height
    // the other two are moved to.
    const std::array<eng::CombineInstance, 3> parts{eng::CombineInstance{rim, alongX}, eng::CombineInstance{body, alongX},
                                                    eng::CombineInstance{head, glm::translate(glm::mat4(1.0f),
                                                                                              {0, 0.52f, 0})}};
    auto mesh = eng::MeshCombiner::CombineMeshes(parts, "CombinedGeckoMesh");
    if (withLod) {
        // The coarse version has no head and uses 5 where the full one has 10 and 8. The matrix is
        // set in the builder, so the result already lies in the merged mesh's space. The colour
        // goes back to white before the second capsule, which would otherwise take the rim's grey.
        const auto coarse = eng::MeshBuilder()
                                .SetColor({0.72f, 0.72f, 0.72f, 1})
                                .SetMatrix(alongX)
                                .AddCapsule(length, 0.38f, 0.3f, 5, eng::Shade::Flat())
                                .SetColor(glm::vec4(1.0f))
                                .AddCapsule(length, 0.32f, 0.24f, 5, eng::Shade::Flat())
                                .Build();
        mesh->SetLod(coarse, 48.0f);
    }
    return mesh;
}

// 1200 geckos filling the board, in seven colours.
void FillBoard(bool withLod)
{
    // One mesh serves all the geckos, so a change to it shows on the whole board.
    const auto mesh = GeckoMesh(withLod);
    const std::array<glm::vec4, 7> colors{glm::vec4(0.36f, 0.74f, 0.36f, 1), glm::vec4(0.98f, 0.77f, 0.25f, 1),
                                          glm::vec4(0.92f, 0.38f, 0.4f, 1),  glm::vec4(0.33f, 0.55f, 0.92f, 1),
                                          glm::vec4(0.58f, 0.38f, 0.82f, 1), glm::vec4(0.95f, 0.55f, 0.25f, 1),
                                          glm::vec4(0.2f, 0.45f, 0.45f, 1)};
    // One material per colour, each shared by about 171 geckos.
    std::vector<std::shared_ptr<eng::Material>> materials;
    for (const glm::vec4& c : colors) {
        materials.push_back(std::make_shared<eng::Material>("body", c));
    }
    for (int i = 0; i < GECKOS; ++i) {
        // Gecko 25, for example, goes to row 1 and column 5 * 3 = 15. The colours repeat every 7
        // while a row holds 20, so geckos in the same column of neighbouring rows differ in
        // colour.
        const int row = i / (BOARD / GECKO_CELLS);
        const int column = i % (BOARD / GECKO_CELLS) * GECKO_CELLS;
        GameObject* go = GameObject::Create("CombinedGeckoMesh");
        go->transform().SetPosition({static_cast<float>(column), 0.0f, static_cast<float>(row)});
        go->AddComponent<eng::MeshFilter>()->SetSharedMesh(mesh);
        go->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(materials[static_cast<std::size_t>(i) % materials.size()]);
    }
}

// Draws the same still board again and again with the given rasteriser and zoom. The raster choice
// and the world layer are global settings, changed only after the platform has started, so the
// early return has nothing to put back.
void DrawBoard(benchmark::State& state, WorldRenderer::Raster raster, float orthoSize, bool withLod)
{
    if (!StartHeadless()) {
        state.SkipWithError("headless platform did not start");
        return;
    }
    eng::World::Get().Reset();
    BoardCamera(orthoSize);
    FillBoard(withLod);
    WorldRenderer::SetRaster(raster);
    // Every frame from nothing, as while the camera moves.
    WorldRenderer::SetWorldLayer(false);
    for (auto _ : state) {
        WorldRenderer::Render();
        // SDL queues its drawing; the flush is where it rasterises.
        SDL_RenderFlush(eng::Renderer::Handle());
    }
    // These are the last frame's figures; nothing moves during the loop, so one frame stands for
    // the rest.
    const auto& stats = WorldRenderer::lastStats();
    state.counters["drawn"] = stats.drawn;
    state.counters["triangles"] = stats.triangles;
    state.counters["calls"] = stats.drawCalls;
    // Back to the automatic choice and the layer switched on, for whatever runs next in this
    // process.
    WorldRenderer::SetRaster(WorldRenderer::Raster::Auto);
    WorldRenderer::SetWorldLayer(true);
    eng::World::Get().Reset();
}

// WHOLE_BOARD_SIZE comes to 53.36, half the picture's height in cells; at 750 to 1334 that makes
// the width 60.
void BM_DrawWholeBoard(benchmark::State& state) { DrawBoard(state, WorldRenderer::Raster::Software, WHOLE_BOARD_SIZE, false); }
BENCHMARK(BM_DrawWholeBoard)->Unit(benchmark::kMillisecond);

// Same view as BM_DrawWholeBoard, so the two times and triangle counters compare directly.
void BM_DrawWholeBoardWithLod(benchmark::State& state)
{
    DrawBoard(state, WorldRenderer::Raster::Software, WHOLE_BOARD_SIZE, true);
}
BENCHMARK(BM_DrawWholeBoardWithLod)->Unit(benchmark::kMillisecond);

// At size 10 the view is about 20 rows by 11 columns, so most of the board lies outside the
// picture.
void BM_DrawZoomedIn(benchmark::State& state) { DrawBoard(state, WorldRenderer::Raster::Software, 10.0f, false); }
BENCHMARK(BM_DrawZoomedIn)->Unit(benchmark::kMillisecond);

// The same frame through SDL's own software triangles, for comparison.
void BM_DrawWholeBoardSdlTriangles(benchmark::State& state)
{
    DrawBoard(state, WorldRenderer::Raster::Sdl, WHOLE_BOARD_SIZE, false);
}
BENCHMARK(BM_DrawWholeBoardSdlTriangles)->Unit(benchmark::kMillisecond)->Iterations(5);

constexpr int RAYS = 10000;

enum class Motion { Still, MovingBetweenCasts };

// Times RAYS casts per iteration. The rays are computed beforehand, so the loop holds only the
// casts and, if asked for, the moves between them.
void CastRays(benchmark::State& state, bool autoSync, Motion motion)
{
    eng::World::Get().Reset();
    for (int y = 0; y < BOARD; ++y) {
        for (int x = 0; x < BOARD; ++x) {
            GameObject* go = GameObject::Create("pr_dot");
            go->transform().SetPosition({static_cast<float>(x), 0.5f, static_cast<float>(y)});
            // Boxes of 0.9 leave gaps of 0.1 between cells, so a ray can miss even over the board.
            go->AddComponent<eng::BoxCollider>()->SetSize({0.9f, 0.2f, 0.9f});
        }
    }
    eng::Camera* camera = BoardCamera(WHOLE_BOARD_SIZE);
    // Fixes the picture size the rays are computed for; it has to match the ranges of sx and sy
    // below. The picture is taller than the board, so with the gaps somewhat under half of the
    // rays hit.
    camera->SetTargetSize(glm::ivec2(750, 1334));
    // It has no collider, so its moves change a transform but not the result of a cast.
    GameObject* crawler = GameObject::Create("crawling gecko");
    // A fixed seed, so the variants are timed on the same rays.
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> sx(0.0f, 750.0f);
    std::uniform_real_distribution<float> sy(0.0f, 1334.0f);
    std::vector<eng::Ray> rays;
    rays.reserve(RAYS);
    for (int i = 0; i < RAYS; ++i) {
        rays.push_back(camera->ScreenPointToRay({sx(rng), sy(rng)}));
    }
    eng::Physics::SetAutoSyncTransforms(autoSync);
    // Takes in the new boxes before timing starts. Without it the first cast would carry that
    // cost, and with automatic syncing off nothing here would ask for a sync.
    eng::Physics::SyncTransforms();
    int hits = 0;
    float step = 0.0f;
    for (auto _ : state) {
        for (const eng::Ray& ray : rays) {
            if (motion == Motion::MovingBetweenCasts) {
                step += 0.001f;
                crawler->transform().SetPosition({step, 0.5f, 0.0f});
            }
            hits += eng::Physics::Raycast(ray).has_value() ? 1 : 0;
        }
    }
    // Keeps the compiler from dropping the count of hits as unused.
    benchmark::DoNotOptimize(hits);
    // Inverting the rate gives the time per ray: 100 iterations in 2 seconds are 1,000,000 rays,
    // so 2 microseconds each.
    state.counters["per_ray"] = benchmark::Counter(static_cast<double>(state.iterations()) * RAYS,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    eng::Physics::SetAutoSyncTransforms(true);
    eng::World::Get().Reset();
}

// 10,000 taps' rays against the dots of a full 60 x 60 board.
void BM_Raycast10kOn3600Boxes(benchmark::State& state) { CastRays(state, true, Motion::Still); }
BENCHMARK(BM_Raycast10kOn3600Boxes)->Unit(benchmark::kMillisecond);

// The worst case of syncing on every query: something moves between every two casts.
void BM_Raycast10kOn3600BoxesWhileMoving(benchmark::State& state)
{
    CastRays(state, true, Motion::MovingBetweenCasts);
}
BENCHMARK(BM_Raycast10kOn3600BoxesWhileMoving)->Unit(benchmark::kMillisecond);

// The same moves as the benchmark above but with automatic syncing off; the one sync is made
// before the loop. The gap between the two is what syncing on each query costs.
void BM_Raycast10kOn3600BoxesSyncPerFrame(benchmark::State& state)
{
    CastRays(state, false, Motion::MovingBetweenCasts);
}
BENCHMARK(BM_Raycast10kOn3600BoxesSyncPerFrame)->Unit(benchmark::kMillisecond);

}  // namespace

// The rasteriser alone on the shapes a board is made of, by their size on screen, on one thread: a shaded disc (a
// gradient ring and centre), a soft shadow (a fading ring), the same shadow as one flat shape, and a flat disc.
enum class Shape { Shaded, SoftShadow, FlatShadow, Flat };

void BM_RasterShape(benchmark::State& state)
{
    // The first argument is the number of a Shape, so the order of that enum and the list 0 to 3
    // in the registration must agree; the second is the size in pixels.
    const auto shape = static_cast<Shape>(state.range(0));
    const auto pixels = static_cast<float>(state.range(1));
    eng::MeshBuilder builder;
    switch (shape) {
    case Shape::Shaded: builder.AddDisc(0.5f, 24); break;
    case Shape::SoftShadow: builder.AddSoftShadow(1.0f, 1.0f, 0.5f, 0.3f, {0.06f, 0.16f, 0.05f, 0.16f}, 4); break;
    case Shape::FlatShadow:
        builder.AddSoftShadow(1.0f, 1.0f, 0.5f, 0.3f, {0.06f, 0.16f, 0.05f, 0.16f}, 4, 1);
        break;
    case Shape::Flat: builder.AddDisc(0.5f, 24, eng::Shade::Flat()); break;
    }
    const auto mesh = builder.Build();
    // Overlapping copies half a size apart over the whole buffer, as a board's nodes lie.
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    constexpr int WIDTH = 750;
    constexpr int HEIGHT = 1334;
    const float step = pixels * 0.5f;
    int copies = 0;
    // A copy is placed only if its full size fits the buffer, and 4000 is the limit. At 60 pixels
    // 23 fit across and 43 down, 989 in all; at 8 and 20 pixels the limit comes first and the
    // copies fill only the upper rows.
    for (float y = pixels * 0.5f; y + pixels * 0.5f < HEIGHT && copies < 4000; y += step) {
        for (float x = pixels * 0.5f; x + pixels * 0.5f < WIDTH && copies < 4000; x += step) {
            // All copies share one vertex list, so each copy's indices are moved on by the number
            // of vertices already there.
            const int base = static_cast<int>(vertices.size());
            for (std::size_t i = 0; i < mesh->vertices().size(); ++i) {
                const glm::vec3& p = mesh->vertices()[i];
                const glm::vec4 c = mesh->colors().empty() ? glm::vec4(0.4f, 0.8f, 0.3f, 1.0f) : mesh->colors()[i];
                // The mesh lies flat in x and z, and one unit becomes the wanted size in pixels.
                // Screen y grows downwards, hence the minus for z.
                vertices.push_back(SDL_Vertex{{x + p.x * pixels, y - p.z * pixels}, eng::Colors::ToSDL(c), {0, 0}});
            }
            for (const int t : mesh->triangles()) {
                indices.push_back(base + t);
            }
            ++copies;
        }
    }
    eng::SoftwareRaster raster;
    raster.SetThreads(1);
    raster.Resize({WIDTH, HEIGHT});
    for (auto _ : state) {
        // Each iteration blends onto the same background instead of the last result. The clear is
        // timed too, so the time per shape includes a share of it, a larger one when there are few
        // copies.
        raster.Clear({0, 0, WIDTH, HEIGHT}, SDL_Color{30, 50, 30, 255});
        raster.DrawTriangles(nullptr, vertices, indices);
    }
    state.counters["shapes"] = copies;
    // The factor 1e-9 turns the inverted rate into nanoseconds: 4000 copies in 2 ms per iteration
    // give 500.
    state.counters["ns_per_shape"] = benchmark::Counter(static_cast<double>(copies) * 1e-9,
                                                        benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}
BENCHMARK(BM_RasterShape)
    ->ArgNames({"shape", "pixels"})
    ->ArgsProduct({{0, 1, 2, 3}, {8, 20, 60}})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
