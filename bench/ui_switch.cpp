// Switching the interface language with 40 localised labels on screen: relabelling through LangChange,
// and the first frame drawn afterwards (layout and rasterising of the new texts).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Data/LocalSave.h"
#include "Data/RefDataMgr.h"
#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIRenderer.h"
#include "Meta/LanguageMgr.h"
#include "WindowBench.h"

namespace {

// Also the item count in the relabel benchmark, so its items per second stay a rate per label when
// this changes.
constexpr int LABELS = 40;
const char* const KEYS[] = {"Play", "Continue", "Level", "Normal", "Hard", "Nightmare"};

// Builds the screen when constructed and empties the whole world when destroyed, so each run of a
// benchmark function starts with its own labels and leaves none to the next.
struct Screen {
    Screen()
    {
        RefDataMgr::Instance().InitBasic();
        eng::GameObject* root = eng::GameObject::Create("Canvas");
        root->AddComponent<eng::RectTransform>();
        auto* scaler = root->AddComponent<eng::CanvasScaler>();
        scaler->uiScaleMode = eng::CanvasScaler::ScaleMode::ScaleWithScreenSize;
        scaler->referenceResolution = {750, 1334};
        root->AddComponent<eng::Canvas>();
        for (int i = 0; i < LABELS; ++i) {
            eng::GameObject* go = eng::GameObject::Create("Label" + std::to_string(i), &root->transform());
            auto* rt = go->AddComponent<eng::RectTransform>();
            rt->SetSizeDelta({300, 40});
            // Two columns 320 apart, filled row by row going down in steps of 60: label 0 is at
            // (-160, 600), label 39 at (160, -540).
            rt->SetAnchoredPosition({static_cast<float>(i % 2) * 320 - 160, 600 - static_cast<float>(i / 2) * 60});
            auto* label = go->AddComponent<eng::Label>();
            label->SetFontSize(26);
            // Ten of the 40 labels take the formatted path, with a number put into the text; label
            // 4 gets 5 as its argument.
            if (i % 4 == 0) {
                Util::SetTextFormat(label, "Level {0}", {std::to_string(i + 1)});
            } else {
                // The 6 must match the number of entries in KEYS.
                Util::SetText(label, KEYS[i % 6]);
            }
        }
    }
    ~Screen() { eng::World::Get().Reset(); }
};

// Neighbouring entries differ, and so do the last and the first, so from the second switch on each
// call changes to another language.
const SystemLanguage CYCLE[] = {SystemLanguage::Japanese, SystemLanguage::Russian, SystemLanguage::Thai,
                                SystemLanguage::Korean, SystemLanguage::English};

void BM_SwitchLanguageRelabel(benchmark::State& state)
{
    const Screen screen;
    std::size_t n = 0;
    for (auto _ : state) {
        LanguageMgr::Instance().SwitchLanguage(CYCLE[n++ % std::size(CYCLE)]);
    }
    state.SetItemsProcessed(state.iterations() * LABELS);
}
BENCHMARK(BM_SwitchLanguageRelabel)->Unit(benchmark::kMicrosecond);

void BM_SwitchLanguageAndDraw(benchmark::State& state)
{
    const Screen screen;
    std::size_t n = 0;
    for (auto _ : state) {
        LanguageMgr::Instance().SwitchLanguage(CYCLE[n++ % std::size(CYCLE)]);
        // Timed together with the switch; BM_SwitchLanguageRelabel gives the share of the switch
        // alone.
        eng::UIRenderer::Render();
    }
}
BENCHMARK(BM_SwitchLanguageAndDraw)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunHeadless(argc, argv, "gecko-bench-ui-switch"); }
