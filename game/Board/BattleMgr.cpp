/*
 * Tells PlayerMgr first, and only then moves the state to Game.
 */
#include "Board/BattleMgr.h"

#include "Meta/PlayerMgr.h"

void BattleMgr::StartBattle()
{
    PlayerMgr::Instance().StartBattle();
    state = BattleState::Game;
}
