#pragma once

#include "engine/core/Ref.h"
#include "Frame/BroadcastCallBack.h"

namespace eng {
class Button;
class GameObject;
class Label;
class Transform;
}  // namespace eng

// The home panel: the current level with its hard badge, Play or Continue, and the settings button.
// It follows the current level for the whole run, also while hidden.
class MainPanel {
public:
    explicit MainPanel(eng::GameObject& go);
    ~MainPanel();
    MainPanel(const MainPanel&) = delete;
    MainPanel& operator=(const MainPanel&) = delete;

    void SetOpen(bool open);
    void RefreshLevel();
    void RefreshDesc();
    // While the current level is 1 the home panel never stays on screen: level 1 starts at once.
    void CheckLevel();

    void OnPlayClick();
    void OnSettingClick();
    void OnLevelChange(const SendArgs& objs);

    eng::GameObject* go() const { return m_go.Get(); }

private:
    eng::Ref<eng::GameObject> m_go;
    eng::Ref<eng::Button> btnPlay;
    eng::Ref<eng::Button> btnSetting;
    eng::Ref<eng::Label> txtLevel;
    eng::Ref<eng::GameObject> hardGo;
    eng::Ref<eng::Label> txtPlayDesc;
};
