/*
 * Drives the settings window. InitCtrl finds the controls and paints them, InitMsg attaches the
 * listeners and ClearMsg detaches them. A click on a switch flips the value in SettingsMgr and
 * repaints from there, so the window keeps no copy of the settings. The language label follows the
 * LangChange message, while a click on the language row only opens LanguageWindow.
 */
#include "UI/Screens/SettingWindow.h"

#include <spdlog/spdlog.h>

#include "Data/Util.h"
#include "engine/core/GameObject.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "Frame/Send.h"
#include "Meta/SettingsMgr.h"
#include "Meta/SoundMgr.h"
#include "UI/Framework/LangProxy.h"
#include "UI/Screens/LanguageWindow.h"

ENG_REGISTER_COMPONENT(SettingWindow)

namespace {

// Gives null when the path is not found. InitCtrl relies on that to report missing markers and to
// skip an absent transfer row.
eng::GameObject* SettingWindowChild(eng::GameObject& parent, const char* path)
{
    eng::Transform* t = parent.transform().Find(path);
    return t ? &t->gameObject() : nullptr;
}

}  // namespace

void SettingWindow::InitCtrl()
{
    eng::GameObject* self = &gameObject();
    btnVibrate = Util::GetChildControl<eng::Button>(self, "Root/btnVibrate");
    btnSound = Util::GetChildControl<eng::Button>(self, "Root/btnSound");
    btnLanguage = Util::GetChildControl<eng::Button>(self, "Root/Language/Button");
    btnLanguage2 = Util::GetChildControl<eng::Button>(self, "Root/Language");
    btnClose = Util::GetChildControl<eng::Button>(self, "Root/ImgBg/Btn_close");
    imgVibrate = Util::GetChildControl<eng::Image>(self, "Root/btnVibrate/Image");
    imgSound = Util::GetChildControl<eng::Image>(self, "Root/btnSound/Image");
    txtLanguage = Util::GetChildControl<eng::Label>(self, "Root/Language/Button/Text");
    vibrateNotGo = SettingWindowChild(*self, "Root/btnVibrate/Not");
    soundNotGo = SettingWindowChild(*self, "Root/btnSound/Not");
    // Missing controls are logged and setup goes on; Listen and the refresh methods test the
    // buttons, the markers and the label before using them.
    if (!btnVibrate || !btnSound || !btnLanguage || !btnLanguage2 || !btnClose || !imgVibrate || !imgSound ||
        !txtLanguage || !vibrateNotGo || !soundNotGo) {
        spdlog::error("SettingWindow: a control is missing");
    }
    // The transfer row is optional: it is not part of the check above, and without it m_transfer
    // stays null.
    if (eng::GameObject* transfer = SettingWindowChild(*self, "Root/Transfer")) {
        if (eng::Platform::IsMobile()) {
            // Phones keep their saved game with the store; the panel closes up over the row.
            transfer->SetActive(false);
            auto* panel = Util::GetChildControl<eng::RectTransform>(self, "Root/ImgBg");
            const auto* row = transfer->GetComponent<eng::RectTransform>();
            if (panel && row) {
                // A row 80 high gives room = 100: the panel gets 100 shorter and its position
                // moves up by 50. With a centred pivot and y pointing up, the top edge stays where
                // it was and the bottom edge rises by 100.
                const float room = row->size().y + 20.0f;
                panel->SetSizeDelta(panel->sizeDelta() - glm::vec2(0.0f, room));
                panel->SetAnchoredPosition(panel->anchoredPosition() + glm::vec2(0.0f, room / 2.0f));
            }
        } else {
            m_transfer = std::make_unique<SaveTransferPanel>(*transfer);
        }
    }
    RefreshLanguage();
    RefreshVibrate();
    RefreshSound();
}

void SettingWindow::OnOpen()
{
    // Null on mobile and when the window has no transfer row.
    if (m_transfer) {
        m_transfer->ClearMessage();
    }
    // The switches may have changed elsewhere (the battle screen has its own).
    RefreshVibrate();
    RefreshSound();
}

// Attaches a member function to a button's click and records the button together with the listener
// id, which ClearMsg needs for the removal. A button that was not found adds no entry.
void SettingWindow::Listen(const eng::Ref<eng::Button>& button, void (SettingWindow::*action)())
{
    if (eng::Button* b = button.Get()) {
        m_listeners.push_back({button, b->onClick.AddListener([this, action] { (this->*action)(); })});
    }
}

void SettingWindow::InitMsg()
{
    Listen(btnVibrate, &SettingWindow::OnVibrateClick);
    Listen(btnSound, &SettingWindow::OnSoundClick);
    Listen(btnLanguage, &SettingWindow::OnLanguageClick);
    Listen(btnLanguage2, &SettingWindow::OnLanguageClick);
    Listen(btnClose, &SettingWindow::OnCloseClick);
    Send::RegisterMsg(SendType::LangChange, BroadcastCallBack(this, &SettingWindow::LangChange));
}

void SettingWindow::ClearMsg()
{
    // Each button is looked up again because it may be gone by now. Clearing the list afterwards
    // keeps a later ClearMsg from removing the same ids twice.
    for (const Listener& listener : m_listeners) {
        if (eng::Button* b = listener.button.Get()) {
            b->onClick.RemoveListener(listener.id);
        }
    }
    m_listeners.clear();
    // The callback is built anew here, so it has to name the same object and method as the one
    // registered in InitMsg.
    Send::UnregisterMsg(SendType::LangChange, BroadcastCallBack(this, &SettingWindow::LangChange));
}

void SettingWindow::LangChange(const SendArgs& /*objs*/) { RefreshLanguage(); }

void SettingWindow::RefreshLanguage()
{
    if (eng::Label* label = txtLanguage.Get()) {
        // Read once, so that the font and the name set below belong to the same language.
        const SystemLanguage lang = SettingsMgr::CurLang();
        // Each name is written in its own script.
        label->SetLanguage(LangProxy::FontLanguageOf(lang));
        label->SetText(SettingsMgr::Instance().GetLanguageDesc(lang));
    }
}

void SettingWindow::RefreshVibrate()
{
    const bool on = SettingsMgr::Instance().OpenVibrate();
    if (eng::GameObject* g = vibrateNotGo.Get()) {
        // The marker is the inverse of the switch: vibration on hides it, vibration off shows it.
        g->SetActive(!on);
    }
    // The sprite names are lookup keys, so they must match the names in the UI atlas letter for
    // letter.
    Util::SetSprite(imgVibrate.Get(), on ? "virateOn" : "virateOff", "UI");
}

void SettingWindow::RefreshSound()
{
    const bool on = SettingsMgr::Instance().OpenSound();
    if (eng::GameObject* g = soundNotGo.Get()) {
        g->SetActive(!on);
    }
    Util::SetSprite(imgSound.Get(), on ? "sound03" : "sound03_off", "UI");
}

void SettingWindow::OnVibrateClick()
{
    SettingsMgr& settings = SettingsMgr::Instance();
    // Flips the stored value and not what the icon shows, so a change made elsewhere is taken into
    // account.
    settings.SetOpenVibrate(!settings.OpenVibrate());
    RefreshVibrate();
    SoundMgr::Instance().PlaySound("Tap");
}

void SettingWindow::OnSoundClick()
{
    SettingsMgr& settings = SettingsMgr::Instance();
    settings.SetOpenSound(!settings.OpenSound());
    // After the switch, so the press sound follows the new setting.
    SoundMgr::Instance().PlaySound("Tap");
    RefreshSound();
}

void SettingWindow::OnLanguageClick()
{
    WindowMgr::Instance().OpenWindow<LanguageWindow>();
    SoundMgr::Instance().PlaySound("Tap");
}

void SettingWindow::OnCloseClick()
{
    CloseWindow();
    SoundMgr::Instance().PlaySound("Tap");
}
