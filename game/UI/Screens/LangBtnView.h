#pragma once

#include "engine/core/Ref.h"
#include "Meta/SystemLanguage.h"

namespace eng {
class Button;
class GameObject;
class Label;
}  // namespace eng

// One row of the language window: the language's own name; a tap makes it the interface language.
class LangBtnView {
public:
    LangBtnView(eng::GameObject& go, SystemLanguage lang);

    void OnClick();

    SystemLanguage lang() const { return m_lang; }
    eng::GameObject* go() const { return m_go.Get(); }
    eng::Label* txtDesc() const { return m_txtDesc.Get(); }

private:
    eng::Ref<eng::GameObject> m_go;
    SystemLanguage m_lang;
    eng::Ref<eng::Button> button;
    eng::Ref<eng::Label> m_txtDesc;
};
