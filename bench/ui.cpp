// The UI on a phone-sized headless screen: a screen of 40 labels and 30 images laid out and drawn (its
// first frame, with text to rasterise, and a steady frame), and switching the language of 40 labels.
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/render/Renderer.h"
#include "engine/res/Resources.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/FontLibrary.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/UIRenderer.h"
#include "ScratchFolder.h"

// Every allocation is counted, so a frame can show that it makes none. (g++ takes the replaced operators
// for a mismatch with free; they are not.)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
std::atomic<std::size_t> g_allocations{0};
}  // namespace

void* operator new(std::size_t size)
{
    ++g_allocations;
    if (void* p = std::malloc(size ? size : 1)) {
        return p;
    }
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int LABELS = 40;
constexpr int IMAGES = 30;
const char* const LANGUAGES[] = {"Key", "JA", "TH", "KO", "RU", "ZH_TW"};

bool StartHeadless()
{
    if (eng::Platform::IsInitialised()) {
        return true;
    }
    eng::PlatformOptions options;
    options.headless = true;
    options.dataDir = bench::ScratchFolder("gecko-bench-ui");
    return eng::Platform::Init(options) && eng::FontLibrary::Ready();
}

// Forty texts of the language table in each of the languages above.
const std::map<std::string, std::vector<std::string>>& Texts()
{
    static std::map<std::string, std::vector<std::string>> texts;
    if (!texts.empty()) {
        return texts;
    }
    std::ifstream in(eng::Resources::Root() / "refdata" / "language.txt");
    std::string line;
    std::getline(in, line);  // the note
    std::getline(in, line);
    std::vector<std::string> columns;
    std::stringstream header(line);
    for (std::string c; std::getline(header, c, '\t');) {
        columns.push_back(c);
    }
    while (std::getline(in, line) && texts["Key"].size() < LABELS) {
        std::vector<std::string> cells;
        std::stringstream row(line);
        for (std::string c; std::getline(row, c, '\t');) {
            cells.push_back(c);
        }
        if (cells.size() != columns.size()) {
            continue;
        }
        for (std::size_t i = 0; i < columns.size(); ++i) {
            std::string text = cells[i];
            for (std::size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at)) {
                text.replace(at, 2, "\n");
            }
            texts[columns[i]].push_back(text);
        }
    }
    return texts;
}

struct Screen {
    std::vector<eng::Label*> labels;
};

// Rows of an icon, a caption on a sliced button and a second line of text, the way menus look.
Screen BuildScreen(const char* language)
{
    eng::World::Get().Reset();
    eng::FontLibrary::SetLanguage(language);
    eng::GameObject* root = eng::GameObject::Create("Canvas");
    root->AddComponent<eng::RectTransform>();
    auto* scaler = root->AddComponent<eng::CanvasScaler>();
    scaler->uiScaleMode = eng::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    scaler->referenceResolution = {750, 1334};
    scaler->matchWidthOrHeight = 0.5f;
    root->AddComponent<eng::Canvas>();
    const std::vector<std::string>& texts = Texts().at(language);
    Screen screen;
    auto element = [](eng::Transform& parent, glm::vec2 size, glm::vec2 at) {
        eng::GameObject* go = eng::GameObject::Create("Element", &parent);
        auto* rt = go->AddComponent<eng::RectTransform>();
        rt->SetSizeDelta(size);
        rt->SetAnchoredPosition(at);
        return go;
    };
    for (int i = 0; i < IMAGES; ++i) {
        const float y = 620.0f - static_cast<float>(i / 2) * 82.0f;
        const float x = i % 2 == 0 ? -180.0f : 180.0f;
        eng::GameObject* button = element(root->transform(), {340, 76}, {x, y});
        auto* image = button->AddComponent<eng::Image>();
        image->SetSprite(i % 3 == 0 ? "UI/btn_primary" : i % 3 == 1 ? "UI/btn_secondary" : "UI/btn_blue");
        image->SetType(eng::Image::Type::Sliced);
    }
    for (int i = 0; i < LABELS; ++i) {
        const float y = 620.0f - static_cast<float>(i / 2) * 62.0f;
        const float x = i % 2 == 0 ? -180.0f : 180.0f;
        eng::GameObject* go = element(root->transform(), {320, 60}, {x, y});
        auto* label = go->AddComponent<eng::Label>();
        label->SetText(texts[static_cast<std::size_t>(i) % texts.size()]);
        label->SetFontSize(22);
        label->SetAlignment(eng::TextAnchor::MiddleCenter);
        screen.labels.push_back(label);
    }
    return screen;
}

void DrawFrame()
{
    eng::Renderer::Clear({24, 38, 30, 255});
    eng::UIRenderer::Render();
    // The software renderer rasterises when its queue is flushed.
    SDL_RenderFlush(eng::Renderer::Handle());
}

void Report(benchmark::State& state)
{
    const eng::UIRenderer::Stats& stats = eng::UIRenderer::LastFrame();
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["graphics"] = stats.graphics;
    state.counters["triangles"] = stats.triangles;
}

void BM_ScreenFirstFrame(benchmark::State& state)
{
    if (!StartHeadless()) {
        state.SkipWithError("headless platform or fonts missing");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        eng::TextAtlas::Reset();
        BuildScreen("Key");
        state.ResumeTiming();
        DrawFrame();
    }
    Report(state);
}
BENCHMARK(BM_ScreenFirstFrame)->Unit(benchmark::kMillisecond);

// The same first frame without the software rasteriser: layout, shaping, text rasters and batches.
void BM_ScreenFirstPrepare(benchmark::State& state)
{
    if (!StartHeadless()) {
        state.SkipWithError("headless platform or fonts missing");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        eng::TextAtlas::Reset();
        BuildScreen("Key");
        state.ResumeTiming();
        eng::UIRenderer::Prepare();
    }
    Report(state);
}
BENCHMARK(BM_ScreenFirstPrepare)->Unit(benchmark::kMillisecond);

void BM_ScreenSteadyFrame(benchmark::State& state)
{
    if (!StartHeadless()) {
        state.SkipWithError("headless platform or fonts missing");
        return;
    }
    BuildScreen("Key");
    DrawFrame();
    DrawFrame();
    std::size_t allocations = 0;
    for (auto _ : state) {
        const std::size_t before = g_allocations.load();
        DrawFrame();
        allocations += g_allocations.load() - before;
    }
    Report(state);
    state.counters["allocsPerFrame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ScreenSteadyFrame)->Unit(benchmark::kMillisecond);

// The UI's own work of a steady frame: layout, geometry and batches, without the software rasteriser.
void BM_ScreenSteadyPrepare(benchmark::State& state)
{
    if (!StartHeadless()) {
        state.SkipWithError("headless platform or fonts missing");
        return;
    }
    BuildScreen("Key");
    DrawFrame();
    for (auto _ : state) {
        eng::UIRenderer::Prepare();
    }
    Report(state);
}
BENCHMARK(BM_ScreenSteadyPrepare)->Unit(benchmark::kMicrosecond);

// New texts and a new face for all 40 labels, then the frame that shows them. Cold: none of the texts
// has been rasterised before; warm: the languages have been shown before and their runs are in the atlas.
void SwitchLanguage(benchmark::State& state, bool cold)
{
    if (!StartHeadless()) {
        state.SkipWithError("headless platform or fonts missing");
        return;
    }
    Screen screen = BuildScreen("Key");
    DrawFrame();
    std::size_t next = 1;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            eng::TextAtlas::Reset();
            state.ResumeTiming();
        }
        const char* language = LANGUAGES[next++ % std::size(LANGUAGES)];
        eng::FontLibrary::SetLanguage(language);
        const std::vector<std::string>& texts = Texts().at(language);
        for (std::size_t i = 0; i < screen.labels.size(); ++i) {
            screen.labels[i]->SetText(texts[i % texts.size()]);
        }
        DrawFrame();
    }
    Report(state);
}

void BM_SwitchLanguageCold(benchmark::State& state) { SwitchLanguage(state, true); }
BENCHMARK(BM_SwitchLanguageCold)->Unit(benchmark::kMillisecond);

void BM_SwitchLanguageWarm(benchmark::State& state) { SwitchLanguage(state, false); }
BENCHMARK(BM_SwitchLanguageWarm)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
