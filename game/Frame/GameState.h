/*
 * Top-level game states, with GAME_STATE_COUNT one above the highest value.
 */
#pragma once

#include <string_view>

enum class GameState { None = 0, Loading = 1, Main = 2, Battle = 3, GameOver = 4 };

constexpr int GAME_STATE_COUNT = 5;

std::string_view ToString(GameState state);
