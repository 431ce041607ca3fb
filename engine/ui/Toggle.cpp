/*
 * Keeps one on/off flag and mirrors it onto the enabled state of a Graphic. Load only reads the
 * settings; Awake then shows them, and later changes go through SetIsOnWithoutNotify, which stores
 * the flag and updates the graphic before SetIsOn tells the listeners. The graphic is found from
 * its child path on first use.
 */
#include "engine/ui/Toggle.h"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UIJson.h"

namespace eng {

ENG_REGISTER_COMPONENT(Toggle)

void Toggle::Load(const nlohmann::json& s)
{
    Button::Load(s);
    m_isOn = UIJson::Bool(s, "isOn", m_isOn);
    m_graphicPath = UIJson::String(s, "graphic", m_graphicPath);
}

void Toggle::Awake()
{
    Button::Awake();
    ShowGraphic();
}

Graphic* Toggle::graphic()
{
    if (!m_graphicResolved) {
        // Set before the search, so a missing path is logged once and not looked up again.
        m_graphicResolved = true;
        if (!m_graphicPath.empty()) {
            Transform* t = transform().Find(m_graphicPath);
            if (!t) {
                spdlog::error("Toggle {}: graphic {} not found", name(), m_graphicPath);
            }
            m_graphic = t ? t->gameObject().GetComponent<Graphic>() : nullptr;
        }
    }
    return dynamic_cast<Graphic*>(m_graphic.Get());
}

void Toggle::SetGraphic(Graphic* g)
{
    m_graphic = g;
    m_graphicResolved = true;
    ShowGraphic();
}

void Toggle::SetIsOn(bool on)
{
    if (on == m_isOn) {
        return;
    }
    SetIsOnWithoutNotify(on);
    onValueChanged.Invoke(on);
}

void Toggle::SetIsOnWithoutNotify(bool on)
{
    m_isOn = on;
    ShowGraphic();
}

void Toggle::OnClicked()
{
    SetIsOn(!m_isOn);
    Button::OnClicked();
}

void Toggle::ShowGraphic()
{
    if (Graphic* g = graphic()) {
        g->SetEnabled(m_isOn);
    }
}

}  // namespace eng
