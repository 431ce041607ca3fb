/*
 * Provides the layer canvases that windows are parented to, along with the set-up they need.
 * Ensure finds the root or makes it from its template, Awake installs the UI renderer and runs
 * InitCanvas, and SortWindow moves a window under the canvas that LayerCanvas picks. Update only
 * forwards the back key to WindowMgr.
 */
#include "UI/Framework/UIRootTwoD.h"

#include <algorithm>

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include "engine/core/Prefab.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/ui/UIJson.h"
#include "engine/ui/UIRenderer.h"
#include "UI/Framework/WindowMgr.h"

ENG_REGISTER_COMPONENT(UIRootTwoD)

namespace {

// The refresh rate of the display the game shows on; 60 when it cannot be had (headless, dummy video).
int ScreenRefreshRate()
{
    // The display queries below need SDL's video subsystem running.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return 60;
    }
    SDL_Window* window = eng::Platform::Window();
    // SDL reports failure as a negative index; the first display is used then, as it is without a
    // window.
    const int display = window ? std::max(0, SDL_GetWindowDisplayIndex(window)) : 0;
    SDL_DisplayMode mode{};
    if (SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) {
        return 60;
    }
    return mode.refresh_rate;
}

eng::GameObject* UIRootTwoDChild(eng::GameObject& root, const char* name)
{
    eng::Transform* t = root.transform().Find(name);
    return t ? &t->gameObject() : nullptr;
}

}  // namespace

UIRootTwoD& UIRootTwoD::Ensure()
{
    // A root already in the scene counts even when no instance is registered, so the template does
    // not add a second one.
    if (!HasInstance() && !eng::World::Get().FindObjectOfType<UIRootTwoD>(true)) {
        if (!eng::Prefab::Instantiate(ROOT_TEMPLATE)) {
            spdlog::error("The UI root template {} is missing; windows stay at the scene root", ROOT_TEMPLATE);
        }
    }
    return Instance();
}

void UIRootTwoD::Load(const nlohmann::json& settings) { MaxRate = eng::UIJson::Int(settings, "MaxRate", MaxRate); }

void UIRootTwoD::Awake()
{
    // The base class must run first, as it settles whether this is a duplicate; a duplicate stops
    // before touching the renderer or the frame rate.
    SingletonMonoBehavior::Awake();
    if (IsDuplicate()) {
        return;
    }
    // Windows are drawn by the UI pass; installing it twice is harmless.
    eng::UIRenderer::Install();
    InitCanvas();
}

void UIRootTwoD::Update()
{
    if (eng::Input::GetKeyDown(SDLK_ESCAPE) || eng::Input::GetKeyDown(SDLK_AC_BACK)) {
        WindowMgr::Instance().Back();
    }
}

void UIRootTwoD::InitCanvas()
{
    // The lower rate wins: with MaxRate at 60, a 144 Hz display gets 60 and a 50 Hz display gets
    // 50.
    eng::Time::SetTargetFrameRate(std::min(MaxRate, ScreenRefreshRate()));
    if (!gameObject().transform().parent()) {
        eng::World::Get().DontDestroyOnLoad(&gameObject());
    }
    // InitCanvas runs again for each sorted window, so the lookup is skipped once done. The normal
    // canvas stands for all four: while it is empty, all are searched for again.
    if (!normalCanvas) {
        normalCanvas = UIRootTwoDChild(gameObject(), NORMAL_PANEL);
        modalCanvas = UIRootTwoDChild(gameObject(), MODAL_PANEL);
        tipCanvas = UIRootTwoDChild(gameObject(), TIPS_PANEL);
        systemCanvas = UIRootTwoDChild(gameObject(), SYSTEM_PANEL);
    }
}

eng::GameObject* UIRootTwoD::LayerCanvas(WindowType winType) const
{
    switch (winType) {
    case WindowType::Normal: return normalCanvas.Get();
    case WindowType::Modal: return modalCanvas.Get();
    case WindowType::Tips: return tipCanvas.Get();
    case WindowType::System: return systemCanvas.Get();
    }
    // Reached by a layer number that WindowInfo::Load took over without matching one of the four.
    return nullptr;
}

void UIRootTwoD::SortWindow(eng::Transform& winTransform, WindowType winType)
{
    InitCanvas();
    if (eng::GameObject* canvas = LayerCanvas(winType)) {
        winTransform.SetParent(&canvas->transform(), false);
    }
}
