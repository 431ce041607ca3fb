/*
 * Loads a scene between two state switches: Loading first, then the requested state once the scene
 * is in, either within one call or through a coroutine spread over frames.
 */
#include "Frame/LoadSceneMgr.h"

#include "engine/core/World.h"
#include "Frame/CoDelegator.h"
#include "Frame/GameStateMgr.h"
#include "Frame/Send.h"

void LoadSceneMgr::LoadScene(const std::string& sceneName, GameState nextState, bool syn)
{
    GameStateMgr::Instance().SwitchState(GameState::Loading);
    if (syn) {
        LoadSceneSyn(sceneName, nextState);
    } else {
        CoDelegator::StartCoroutine(LoadSceneAsyn(sceneName, nextState), "LoadSceneAsyn");
    }
}

void LoadSceneMgr::LoadSceneSyn(const std::string& sceneName, GameState nextState)
{
    eng::World::Get().LoadScene(sceneName);
    GameStateMgr::Instance().SwitchState(nextState);
}

// The name is taken by value because the coroutine can outlive the caller's string.
eng::Routine LoadSceneMgr::LoadSceneAsyn(std::string sceneName, GameState nextState)
{
    const auto op = eng::World::Get().LoadSceneAsync(sceneName);
    // Readings of 0.4, 0.8 and 1.0 send two messages: the final 1.0 ends the loop without being
    // sent.
    while (op->progress() < 1.0f) {
        Send::SendMsg(SendType::LoadingProgress, {op->progress()});
        co_await eng::NextFrame{};
    }
    GameStateMgr::Instance().SwitchState(nextState);
}
