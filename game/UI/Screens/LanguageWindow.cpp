/*
 * Builds the language list and handles closing the window. InitCtrl uses the row found in the
 * layout as a template and makes one copy per entry of the settings manager's language dictionary,
 * each wrapped in a LangBtnView that the window owns. InitMsg and ClearMsg attach and detach the
 * close listener.
 */
#include "UI/Screens/LanguageWindow.h"

#include <spdlog/spdlog.h>

#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "Meta/LanguageMgr.h"
#include "Meta/SettingsMgr.h"
#include "UI/Screens/LangBtnView.h"

ENG_REGISTER_COMPONENT(LanguageWindow)

LanguageWindow::LanguageWindow() = default;
// Defaulted here rather than in the header because destroying the list of unique_ptr needs the
// full LangBtnView type.
LanguageWindow::~LanguageWindow() = default;

void LanguageWindow::InitCtrl()
{
    btnClose = Util::GetChildControl<eng::Button>(&gameObject(), "Root/BG/btnClose");
    eng::Transform* row = transform().Find("Root/BG/Bg/Layout/Button");
    if (!btnClose || !row) {
        spdlog::error("LanguageWindow: the close button or the row template is missing");
    }
    if (!row) {
        return;
    }
    // The template stays under the parent as a hidden child and never stands for a language
    // itself.
    row->gameObject().SetActive(false);
    eng::Transform* parent = row->parent();
    for (const auto& [lang, name] : SettingsMgr::Instance().GetLanguageDic()) {
        eng::GameObject* go = eng::GameObject::Instantiate(row->gameObject(), parent);
        go->SetName("Button_" + LanguageMgr::EngineName(lang));
        m_btnViewList.push_back(std::make_unique<LangBtnView>(*go, lang));
    }
}

void LanguageWindow::InitMsg()
{
    if (eng::Button* b = btnClose.Get()) {
        m_closeListener = b->onClick.AddListener([this] { OnCloseClick(); });
    }
}

void LanguageWindow::ClearMsg()
{
    // Needs the id that InitMsg stored, so it has to run after InitMsg.
    if (eng::Button* b = btnClose.Get()) {
        b->onClick.RemoveListener(m_closeListener);
    }
}

void LanguageWindow::OnCloseClick() { CloseWindow(); }
