#include "Board/BattleMgr.h"

void BattleMgr::StartBattle()
{
    // The player's own battle start has nothing to do yet.
    state = BattleState::Game;
}
