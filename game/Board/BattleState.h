#pragma once

// Where the battle stands; nothing on the board depends on it.
enum class BattleState { Wait = 0, Game = 1, Pause = 2, WaitRevive = 3, GameOver = 4 };
