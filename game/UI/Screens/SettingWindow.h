/*
 * Declares the settings window: references to its controls, the click listeners to undo later, and
 * an optional row for the saved game. The overridden hooks fill the references and connect or
 * disconnect the listeners, while the Refresh methods copy the current settings onto the controls.
 */
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "Frame/BroadcastCallBack.h"
#include "UI/Framework/BaseWindowWrapper.h"
#include "UI/Screens/SaveTransferPanel.h"

namespace eng {
class Button;
class GameObject;
class Image;
class Label;
}  // namespace eng

// Sound and vibration switches and the language row.
class SettingWindow : public BaseWindowWrapper<SettingWindow> {
    ENG_COMPONENT("SettingWindow")

public:
    void RefreshLanguage();
    void RefreshSound();
    void RefreshVibrate();

    void OnVibrateClick();
    void OnSoundClick();
    void OnLanguageClick();
    void OnCloseClick();
    void LangChange(const SendArgs& objs);

protected:
    void InitCtrl() override;
    void OnOpen() override;
    void InitMsg() override;
    void ClearMsg() override;

private:
    // One click registration: the button it was made on and the id that removes it.
    struct Listener {
        eng::Ref<eng::Button> button;
        int id = 0;
    };
    void Listen(const eng::Ref<eng::Button>& button, void (SettingWindow::*action)());

    eng::Ref<eng::Button> btnVibrate;
    eng::Ref<eng::Button> btnSound;
    eng::Ref<eng::Button> btnLanguage;
    // The whole Root/Language row; btnLanguage is the button inside it, and both run
    // OnLanguageClick.
    eng::Ref<eng::Button> btnLanguage2;
    eng::Ref<eng::Button> btnClose;
    eng::Ref<eng::Image> imgVibrate;
    eng::Ref<eng::Image> imgSound;
    eng::Ref<eng::Label> txtLanguage;
    // The two Not markers are active while their switch is off.
    eng::Ref<eng::GameObject> vibrateNotGo;
    eng::Ref<eng::GameObject> soundNotGo;
    std::vector<Listener> m_listeners;
    // The saved game out to a file and back in: desktop only.
    std::unique_ptr<SaveTransferPanel> m_transfer;
};
