#pragma once

#include <memory>
#include <string>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UIEvent.h"

namespace eng {

class Graphic;
class Sprite;

// A tappable element: onClick runs when a press is released over it without having become a drag.
// Looks by state (normal, pressed while the pointer is down and over it, disabled when it or an alpha
// group above it is not interactable): colour tints of the target graphic, or sprite swaps of the target
// image; optionally the element shrinks to pressedScale while pressed.
// Prefab settings: interactable, transition (None, ColorTint, SpriteSwap), normalColor, pressedColor,
// disabledColor, pressedSprite, disabledSprite ("pack/name"), pressedScale, targetGraphic (child path;
// empty: the graphic on this object).
class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler {
    ENG_COMPONENT("Button")

public:
    enum class Transition { None = 0, ColorTint = 1, SpriteSwap = 2 };
    enum class State { Normal, Pressed, Disabled };

    void Load(const nlohmann::json& settings) override;
    void Awake() override;
    void OnDisable() override;
    void LateUpdate() override;

    UIEvent<> onClick;

    bool interactable() const { return m_interactable; }
    void SetInteractable(bool value);
    // Its own flag and every alpha group above it.
    bool IsInteractable() const;
    State state() const { return m_state; }

    Transition transition = Transition::ColorTint;
    glm::vec4 normalColor{1.0f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::string pressedSprite;
    std::string disabledSprite;
    float pressedScale = 1.0f;

    Graphic* targetGraphic();
    void SetTargetGraphic(Graphic* graphic);

    // What a tap does, when the button is interactable.
    void Press();

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

protected:
    virtual void OnClicked() { onClick.Invoke(); }
    void RefreshLook();

private:
    void ApplyLook(State state);

    bool m_interactable = true;
    bool m_down = false;
    bool m_inside = false;
    State m_state = State::Normal;
    bool m_lookApplied = false;
    std::string m_targetPath;
    Ref<Component> m_target;
    bool m_targetResolved = false;
    std::shared_ptr<Sprite> m_normalSprite;
    bool m_scaled = false;
    glm::vec3 m_baseScale{1.0f};
};

}  // namespace eng
