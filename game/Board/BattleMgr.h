#pragma once

#include "Board/BattleState.h"
#include "Frame/Singleton.h"

// The battle's state, reached only through the Battle game state.
class BattleMgr : public Singleton<BattleMgr> {
public:
    void Init() {}
    void InitMsg() {}
    void Clear() {}
    void ClearMsg() {}

    void StartBattle();

    BattleState state = BattleState::Wait;

private:
    friend class Singleton<BattleMgr>;
    BattleMgr() = default;
};
