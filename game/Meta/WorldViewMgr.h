/*
 * Holds the two scene references and flips their active state through Show, which the message
 * handlers call with true for the board and false for the home screen.
 */
#pragma once

#include "engine/core/Ref.h"
#include "Frame/BroadcastCallBack.h"
#include "Frame/Singleton.h"
#include "Meta/WorldView.h"

namespace eng {
class GameObject;
}

// Shows the board's scene while a level is played and the home screen's scene otherwise.
class WorldViewMgr : public Singleton<WorldViewMgr> {
public:
    static constexpr const char* SCENE_PATH = "Scene";

    // Loads the views, then registers for messages. Clear undoes only the registration and keeps
    // both references.
    void Init();
    void Clear() { ClearMsg(); }
    void InitView();
    void InitMsg();
    void ClearMsg();

    void OnGameStart(const SendArgs& _objs);
    void OnShowMainUIScene(const SendArgs& _objs);

    const WorldView& GetWorldView() const { return worldView; }
    eng::GameObject* MainUiGo() const { return mainUiGo.Get(); }

private:
    friend class Singleton<WorldViewMgr>;
    WorldViewMgr() = default;

    void Show(bool board);

    WorldView worldView;
    eng::Ref<eng::GameObject> mainUiGo;
};
