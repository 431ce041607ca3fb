/*
 * Sets up one row of the language list, labelled with the description of its language, and on a
 * press makes that language current and closes the language window.
 */
#include "UI/Screens/LangBtnView.h"

#include <spdlog/spdlog.h>

#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "Meta/SettingsMgr.h"
#include "UI/Framework/LangProxy.h"
#include "UI/Framework/WindowMgr.h"
#include "UI/Screens/LanguageWindow.h"

LangBtnView::LangBtnView(eng::GameObject& go, SystemLanguage lang) : m_go(&go), m_lang(lang)
{
    button = go.GetComponent<eng::Button>();
    m_txtDesc = Util::GetChildControl<eng::Label>(&go, "Text");
    if (!button || !m_txtDesc) {
        spdlog::error("LangBtnView: the row needs a button and a Text label");
    }
    if (eng::Label* label = m_txtDesc.Get()) {
        // The font follows the row's own language, not the one in use.
        label->SetLanguage(LangProxy::FontLanguageOf(lang));
        label->SetText(SettingsMgr::Instance().GetLanguageDesc(lang));
    }
    go.SetActive(true);
    if (eng::Button* b = button.Get()) {
        // The listener captures this view, which must therefore live as long as the button can be
        // pressed.
        b->onClick.AddListener([this] { OnClick(); });
    }
}

void LangBtnView::OnClick()
{
    SettingsMgr::SetCurLang(m_lang);
    WindowMgr::Instance().CloseWindow<LanguageWindow>();
}
