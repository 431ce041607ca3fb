#pragma once

#include "engine/core/Ref.h"
#include "Frame/SingletonMonoBehavior.h"
#include "UI/Framework/WindowType.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

// The scene's UI root: its four children are the layer canvases windows are placed in.
// Prefab settings: MaxRate (frame-rate cap, default 60).
class UIRootTwoD : public SingletonMonoBehavior<UIRootTwoD> {
    ENG_COMPONENT("UIRootTwoD")

public:
    static constexpr const char* NORMAL_PANEL = "NormalPanel";
    static constexpr const char* MODAL_PANEL = "ModalPanel";
    static constexpr const char* TIPS_PANEL = "TipsPanel";
    static constexpr const char* SYSTEM_PANEL = "SystemPanel";

    // The template of the UI root with its four layer canvases.
    static constexpr const char* ROOT_TEMPLATE = "ui/UIRootTwoD";

    // The UI root of the scene, made from its template when the scene has none.
    static UIRootTwoD& Ensure();

    void Load(const nlohmann::json& settings) override;
    void Awake() override;
    // Esc (the back key on a phone) goes to the window manager's back handling.
    void Update() override;

    // Caps the frame rate, keeps the root across scene loads and finds the four layer canvases.
    void InitCanvas();
    // Makes the window a child of its layer's canvas; a layer outside the four leaves it where it is.
    void SortWindow(eng::Transform& winTransform, WindowType winType);

    // The canvas object of a layer, or nullptr.
    eng::GameObject* LayerCanvas(WindowType winType) const;

    int MaxRate = 60;

private:
    eng::Ref<eng::GameObject> normalCanvas;
    eng::Ref<eng::GameObject> modalCanvas;
    eng::Ref<eng::GameObject> tipCanvas;
    eng::Ref<eng::GameObject> systemCanvas;
};
