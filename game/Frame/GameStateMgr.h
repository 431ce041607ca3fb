#pragma once

#include <functional>

#include "Frame/GameState.h"
#include "Frame/Singleton.h"

// The top-level state: entering one closes every window group and opens that state's screen.
class GameStateMgr : public Singleton<GameStateMgr> {
public:
    void Init() {}
    void Clear() {}

    void SwitchState(GameState state);
    GameState CurState() const { return curState; }
    GameState PreState() const { return preState; }

    // Where the screens of a state are opened; the window layer installs these.
    struct Screens {
        std::function<void(int group)> closeGroup;
        std::function<void(GameState state)> open;
    };
    void SetScreens(Screens screens) { m_screens = std::move(screens); }

private:
    friend class Singleton<GameStateMgr>;
    GameStateMgr() = default;

    GameState curState = GameState::None;
    GameState preState = GameState::None;
    Screens m_screens;
};
