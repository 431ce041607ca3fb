#pragma once

#include <string>

#include "engine/anim/Routine.h"
#include "Frame/GameState.h"
#include "Frame/Singleton.h"

class LoadSceneMgr : public Singleton<LoadSceneMgr> {
public:
    void Init() {}
    void Clear() {}

    // syn: load at once; otherwise over several frames, sending LoadingProgress each frame.
    void LoadScene(const std::string& sceneName, GameState nextState, bool syn);

private:
    friend class Singleton<LoadSceneMgr>;
    LoadSceneMgr() = default;

    void LoadSceneSyn(const std::string& sceneName, GameState nextState);
    eng::Routine LoadSceneAsyn(std::string sceneName, GameState nextState);
};
