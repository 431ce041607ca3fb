/*
 * Switches between top-level states by recording the new and previous state, closing the window
 * groups through one callback and then opening the new state's screen through another. Either
 * callback may be unset and is then skipped.
 */
#include "Frame/GameStateMgr.h"

#include <spdlog/spdlog.h>

std::string_view ToString(GameState state)
{
    switch (state) {
    case GameState::None: return "None";
    case GameState::Loading: return "Loading";
    case GameState::Main: return "Main";
    case GameState::Battle: return "Battle";
    case GameState::GameOver: return "GameOver";
    }
    return "Unknown";
}

void GameStateMgr::SwitchState(GameState state)
{
    // A repeated state is only logged: the switch still runs and leaves preState equal to
    // curState.
    if (state == curState) {
        spdlog::error("The Same State, Please Check Code");
    }
    // Both fields are set before the callbacks run, so a callback that asks CurState already gets
    // the new state.
    preState = curState;
    curState = state;
    for (int group = 0; group < GAME_STATE_COUNT; ++group) {
        if (m_screens.closeGroup) {
            m_screens.closeGroup(group);
        }
    }
    switch (state) {
    case GameState::None:
        break;
    case GameState::Loading:
    case GameState::Main:
    case GameState::Battle:
    case GameState::GameOver:
        if (m_screens.open) {
            m_screens.open(state);
        }
        break;
    default:
        spdlog::error("Undefined:{}", static_cast<int>(state));
        break;
    }
}
