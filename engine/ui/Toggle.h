#pragma once

#include <string>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Button.h"

namespace eng {

// A button that flips isOn when tapped; its graphic (a check mark) is shown while on.
// Prefab settings: isOn, graphic (child path), plus the Button ones.
class Toggle : public Button {
    ENG_COMPONENT("Toggle")

public:
    void Load(const nlohmann::json& settings) override;
    void Awake() override;

    UIEvent<bool> onValueChanged;

    bool isOn() const { return m_isOn; }
    // Tells the listeners when the value changes.
    void SetIsOn(bool on);
    // The same without telling anyone.
    void SetIsOnWithoutNotify(bool on);
    Graphic* graphic();
    void SetGraphic(Graphic* graphic);

protected:
    void OnClicked() override;

private:
    void ShowGraphic();

    bool m_isOn = false;
    std::string m_graphicPath;
    Ref<Component> m_graphic;
    bool m_graphicResolved = false;
};

}  // namespace eng
