#include <filesystem>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <glm/glm.hpp>

#include "Camera/AnimatorCullingByCamera.h"
#include "Camera/AnimatorCullingManager.h"
#include "Camera/CameraController.h"
#include "engine/core/GameObject.h"
#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/res/Resources.h"
#include "engine/ui/Animator.h"
#include "engine/world/Camera.h"
#include "engine/world/MeshBuilder.h"
#include "engine/world/MeshFilter.h"
#include "engine/world/MeshRenderer.h"
#include "engine/world/WorldRenderer.h"
#include "Data/ObjectPool.h"
#include "Levels/LevelMgr.h"
#include "ScratchFolder.h"

namespace {

// A headless screen for the lifetime of a benchmark.
class Screen {
public:
    Screen()
    {
        eng::PlatformOptions options;
        options.headless = true;
        options.width = 750;
        options.height = 1334;
        options.dataDir = bench::ScratchFolder("gecko-bench-camera");
        eng::Platform::Init(options);
        eng::Resources::SetRoot(std::filesystem::path(GECKO_BENCH_FIXTURES) / ".." / ".." / "assets");
        eng::World::Get().Reset();
        eng::Time::Reset();
        eng::Time::SetFixedStep(1.0 / 60.0);
        eng::Time::Advance(0.0);
    }
    ~Screen()
    {
        eng::World::Get().Reset();
        eng::Input::Reset();
        eng::Platform::Shutdown();
        eng::Time::SetFixedStep(std::nullopt);
    }
    Screen(const Screen&) = delete;
    Screen& operator=(const Screen&) = delete;
};

eng::Camera* TopDown(glm::vec2 at, float size)
{
    eng::GameObject* go = eng::GameObject::Create("Main Camera");
    go->transform().SetPosition({at.x, 40.0f, at.y});
    go->transform().SetEulerAngles({90.0f, 0.0f, 0.0f});
    auto* camera = go->AddComponent<eng::Camera>();
    camera->orthographicSize = size;
    return camera;
}

// 1,000 gecko heads on a 40 x 25 grid, the camera over part of them.
struct Heads {
    AnimatorCullingManager manager;
    std::vector<AnimatorCullingByCamera*> parts;

    Heads()
    {
        const std::shared_ptr<eng::Mesh> mesh = eng::MeshBuilder("head").AddEllipse(0.32f, 0.36f, 16).Build();
        for (int i = 0; i < 1000; ++i) {
            eng::GameObject* go = eng::GameObject::Create("GeckoHead1_top");
            go->transform().SetPosition({static_cast<float>(i % 40), 0.5f, static_cast<float>(i / 40)});
            go->AddComponent<eng::Animator>();
            go->AddComponent<eng::MeshFilter>()->SetSharedMesh(mesh);
            go->AddComponent<eng::MeshRenderer>();
            auto* culler = go->AddComponent<AnimatorCullingByCamera>();
            for (int e = 0; e < 2; ++e) {
                culler->eyeTransforms.emplace_back(eng::GameObject::Create("Eye", &go->transform()));
            }
            culler->Start();
            manager.RegisterAnimator(culler);
            parts.push_back(culler);
        }
    }
    // What a frame does for culling: every part judges its view, then the manager's pass.
    void Pass()
    {
        for (AnimatorCullingByCamera* part : parts) {
            part->LateUpdate();
        }
        manager.LateUpdate();
    }
};

// The camera holds still: the parts are tested, the choice of 15 is kept.
void BM_CullingPassSteady(benchmark::State& state)
{
    const Screen screen;
    TopDown({20.0f, 12.0f}, 10.0f);
    Heads heads;
    heads.Pass();
    for (auto _ : state) {
        heads.Pass();
    }
    state.counters["active"] = static_cast<double>(heads.manager.ActiveCount());
}
BENCHMARK(BM_CullingPassSteady);

// The camera pans a cell every frame: the set in view changes and fifteen are chosen again.
void BM_CullingPassPanning(benchmark::State& state)
{
    const Screen screen;
    eng::Camera* camera = TopDown({20.0f, 12.0f}, 10.0f);
    Heads heads;
    int step = 0;
    for (auto _ : state) {
        camera->transform().SetPosition({10.0f + static_cast<float>(step++ % 20), 40.0f, 12.0f});
        heads.Pass();
    }
}
BENCHMARK(BM_CullingPassPanning);

// One frame of the touch camera while a finger holds a pan: the ground under the finger, the bounds test and
// the easing; and the same frame with nothing pressed.
void BM_ControllerUpdate(benchmark::State& state)
{
    const Screen screen;
    const bool panning = state.range(0) != 0;
    if (LevelMgr::Instance().CurrentLevel() < 10) {
        LevelMgr::Instance().SetCurrentLevel(10);
    }
    eng::Prefab::Instantiate("Prefabs/Scene/MainCamera");
    eng::Camera* camera = eng::Camera::main();
    auto* controller = camera->gameObject().GetComponent<Quorzy::QZCamera::CameraController>();
    controller->AreaMaxSize->SetRange({20.0f, 20.0f}, 20.0f, 30.0f);
    controller->AreaMinSize->SetRange({20.0f, 20.0f}, 20.0f, 30.0f);
    camera->transform().SetPosition({20.0f, 40.0f, 20.0f});
    controller->targetPos = camera->transform().position();
    if (panning) {
        eng::Input::SimulateMouseMove({375.0f, 667.0f});
        eng::Input::SimulateMouseButton({375.0f, 667.0f}, true);
        eng::FrameEvents events;
        eng::Platform::PumpEvents(events);
        controller->Update();
        eng::Input::BeginFrame();  // the press edge is over; the button stays held
        controller->DragPos += glm::vec3(3.0f, 0.0f, 2.0f);
    }
    for (auto _ : state) {
        camera->transform().SetPosition({20.0f, 40.0f, 20.0f});
        controller->Update();
        controller->LateUpdate();
        benchmark::DoNotOptimize(camera->transform().position());
    }
    state.counters["inDrag"] = controller->inDrag ? 1.0 : 0.0;
}
BENCHMARK(BM_ControllerUpdate)->Arg(0)->Arg(1)->ArgName("panning");

// Drawing the board's backdrop in the software renderer at 750 x 1334, at the playing zoom of small boards and at
// the zoom that shows the largest shipped board whole. layers: 0 the camera's clear alone, 1 the ground's
// patches, 2 the ground with its pebbles, leaves and moss.
void BM_DrawBackdrop(benchmark::State& state)
{
    const Screen screen;
    ObjectPool::Instance().Clear();
    ObjectPool::Instance().Init();
    eng::GameObject* scene = ObjectPool::Instance().Get("Scene", "GameScenes");
    const auto layers = state.range(1);
    scene->SetActive(layers > 0);
    scene->transform().Find("Decor")->gameObject().SetActive(layers > 1);
    TopDown({29.5f, 31.0f}, static_cast<float>(state.range(0)));
    for (auto _ : state) {
        eng::WorldRenderer::Render();
    }
    state.counters["triangles"] = static_cast<double>(eng::WorldRenderer::lastStats().triangles);
    ObjectPool::Instance().Clear();
}
BENCHMARK(BM_DrawBackdrop)
    ->ArgsProduct({{10, 57}, {0, 1, 2}})
    ->ArgNames({"size", "layers"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
