#pragma once

#include "engine/core/Ref.h"
#include "UI/Screens/ButtonListeners.h"

namespace eng {
class Button;
class GameObject;
class Label;
}  // namespace eng

class GameOverWindow;

// The first page of the game-over window: refill the hearts and go on (free below level 16, after an
// advert from 16), start the level again, or give up.
class ContinuePanel {
public:
    static constexpr const char* FREE_TEXT = "Refill your lives for free and keep playing!";
    static constexpr const char* AD_TEXT = "Watch an ad to refill your lives and keep playing!";

    ContinuePanel(eng::GameObject* go, GameOverWindow& window);

    void OnPreOpen();
    void InitMsg();
    void ClearMsg();
    void SetActive(bool active);

    void OnBtnContinueClick();
    void OnBtnFreeContinueClick();
    void OnBtnRestartClick();
    void OnBtnCloseClick();

private:
    void Revive();

    eng::Ref<eng::GameObject> go;
    eng::Ref<eng::Button> btnContinue;
    eng::Ref<eng::Button> btnFreeContinue;
    eng::Ref<eng::Button> btnRestart;
    eng::Ref<eng::Button> btnClose;
    eng::Ref<eng::Label> txtAdDesc;
    GameOverWindow& m_window;
    ButtonListeners m_listeners;
};
