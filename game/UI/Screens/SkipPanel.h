#pragma once

#include "engine/core/Ref.h"
#include "UI/Screens/ButtonListeners.h"

namespace eng {
class Button;
class GameObject;
class Label;
}  // namespace eng

class GameOverWindow;

// The game-over window's second page, from the second loss of a level on: skip it after an advert, or go
// on with what the player chose (a restart, or the home screen).
class SkipPanel {
public:
    SkipPanel(eng::GameObject* go, GameOverWindow& window);

    void OnPreOpen() {}
    void InitMsg();
    void ClearMsg();
    void SetActive(bool active);
    bool IsShown() const;
    // The back button restarts the level when set and goes home when clear.
    void SetRestart(bool isRestart);
    bool IsRestart() const { return isRestart; }

    void OnBtnSkipClick();
    void OnBtnBackClick();

private:
    eng::Ref<eng::GameObject> go;
    eng::Ref<eng::Button> btnBack;
    eng::Ref<eng::Button> btnSkip;
    // The back button's caption says where it leads.
    eng::Ref<eng::Label> txtBack;
    bool isRestart = false;
    GameOverWindow& m_window;
    ButtonListeners m_listeners;
};
