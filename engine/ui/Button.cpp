/*
 * Turns pointer events into a normal, pressed or disabled look and into clicks. The pointer
 * handlers record whether the pointer is down and inside; RefreshLook combines these flags with
 * the interactable state, and ApplyLook writes the result to the target graphic and the element's
 * scale. LateUpdate repeats the refresh, so a change in an alpha group above shows without any
 * notification.
 */
#include "engine/ui/Button.h"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/ui/AlphaGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/UIJson.h"

namespace eng {

ENG_REGISTER_COMPONENT(Button)

void Button::Load(const nlohmann::json& s)
{
    m_interactable = UIJson::Bool(s, "interactable", m_interactable);
    transition = UIJson::Enum(s, "transition",
                              {{"None", Transition::None},
                               {"ColorTint", Transition::ColorTint},
                               {"SpriteSwap", Transition::SpriteSwap}},
                              transition);
    normalColor = UIJson::Colour(s, "normalColor", normalColor);
    pressedColor = UIJson::Colour(s, "pressedColor", pressedColor);
    disabledColor = UIJson::Colour(s, "disabledColor", disabledColor);
    pressedSprite = UIJson::String(s, "pressedSprite", pressedSprite);
    disabledSprite = UIJson::String(s, "disabledSprite", disabledSprite);
    pressedScale = UIJson::Float(s, "pressedScale", pressedScale);
    m_targetPath = UIJson::String(s, "targetGraphic", m_targetPath);
}

void Button::Awake() { RefreshLook(); }

void Button::OnDisable()
{
    // Both flags are dropped, so a button disabled in the middle of a press does not come back
    // looking pressed.
    m_down = false;
    m_inside = false;
    RefreshLook();
}

void Button::LateUpdate() { RefreshLook(); }

void Button::SetInteractable(bool value)
{
    m_interactable = value;
    RefreshLook();
}

bool Button::IsInteractable() const { return m_interactable && AlphaGroup::IsInteractable(gameObject()); }

Graphic* Button::targetGraphic()
{
    // Looked up until found: the graphic may be added after the button.
    if (!m_target && !m_targetResolved) {
        GameObject* holder = &gameObject();
        if (!m_targetPath.empty()) {
            Transform* t = transform().Find(m_targetPath);
            if (!t) {
                spdlog::error("Button {}: target graphic {} not found", name(), m_targetPath);
                // Ends the search for good, so a wrong path is logged once and not on every
                // refresh. A child that exists but has no graphic yet is still retried.
                m_targetResolved = true;
            }
            holder = t ? &t->gameObject() : nullptr;
        }
        m_target = holder ? holder->GetComponent<Graphic>() : nullptr;
    }
    return dynamic_cast<Graphic*>(m_target.Get());
}

void Button::SetTargetGraphic(Graphic* graphic)
{
    // The old target gets its normal look back before it is let go. The remembered sprite belongs
    // to that old image, so it is cleared, and clearing m_lookApplied makes RefreshLook write to
    // the new target even when the state has not changed.
    ApplyLook(State::Normal);
    m_target = graphic;
    // Set for a null graphic too: null then means no target, and the path is not searched again.
    m_targetResolved = true;
    m_normalSprite.reset();
    m_lookApplied = false;
    RefreshLook();
}

void Button::Press()
{
    if (IsInteractable() && isActiveAndEnabled()) {
        OnClicked();
    }
}

void Button::OnPointerDown(PointerEventData& /*data*/)
{
    m_down = true;
    // A press counts as inside by itself, so the pressed look does not depend on an enter event
    // having come first.
    m_inside = true;
    RefreshLook();
}

void Button::OnPointerUp(PointerEventData& /*data*/)
{
    m_down = false;
    RefreshLook();
}

void Button::OnPointerClick(PointerEventData& /*data*/) { Press(); }

void Button::OnPointerEnter(PointerEventData& /*data*/)
{
    m_inside = true;
    RefreshLook();
}

void Button::OnPointerExit(PointerEventData& /*data*/)
{
    m_inside = false;
    RefreshLook();
}

void Button::RefreshLook()
{
    if (!m_target && !m_targetResolved && targetGraphic()) {
        // A graphic that turns up late has not received the current look yet, so it is applied
        // again even if the state is the same.
        m_lookApplied = false;
    }
    State s = State::Normal;
    if (!IsInteractable()) {
        // Disabled wins over pressed, but m_down is left as it is: a button made interactable
        // again while still held shows as pressed.
        s = State::Disabled;
    } else if (m_down && m_inside && isActiveAndEnabled()) {
        s = State::Pressed;
    }
    if (s != m_state || !m_lookApplied) {
        ApplyLook(s);
    }
}

void Button::ApplyLook(State s)
{
    m_state = s;
    m_lookApplied = true;
    Graphic* g = targetGraphic();
    if (g && transition == Transition::ColorTint) {
        g->SetTint(s == State::Pressed ? pressedColor : s == State::Disabled ? disabledColor : normalColor);
    }
    if (auto* image = dynamic_cast<Image*>(g); image && transition == Transition::SpriteSwap) {
        if (!m_normalSprite) {
            m_normalSprite = image->sprite();
        }
        // The last choice is a temporary, so the whole conditional yields a temporary string,
        // which the const reference keeps alive to the end of the block.
        const std::string& swap = s == State::Pressed ? pressedSprite : s == State::Disabled ? disabledSprite : std::string();
        image->SetSprite(swap.empty() ? m_normalSprite : Sprite::Load(swap));
    }
    if (pressedScale != 1.0f) {
        Transform& t = transform();
        // m_scaled lets the base scale be taken once per press, not from an already shrunk
        // element. A scale of 2 with pressedScale 0.9 goes to 1.8 and back to 2.
        if (s == State::Pressed && !m_scaled) {
            m_baseScale = t.localScale();
            t.SetLocalScale(m_baseScale * pressedScale);
            m_scaled = true;
        } else if (s != State::Pressed && m_scaled) {
            // Only undone if nothing else has set the scale meanwhile.
            if (t.localScale() == m_baseScale * pressedScale) {
                t.SetLocalScale(m_baseScale);
            }
            m_scaled = false;
        }
    }
}

}  // namespace eng
