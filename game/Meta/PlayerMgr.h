#pragma once

#include "Frame/Singleton.h"

// A hook for player-wide work when a battle starts; nothing needs it yet.
class PlayerMgr : public Singleton<PlayerMgr> {
public:
    void Init() {}
    void InitMsg() {}
    void Clear() {}
    void ClearMsg() {}
    // Called by the battle manager as a battle starts, before it switches its own state.
    void StartBattle() {}
    void OnUpdate() {}

private:
    friend class Singleton<PlayerMgr>;
    PlayerMgr() = default;
};
