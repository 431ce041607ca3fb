#pragma once

#include <string>

// Plays main levels through the real screens and taps, as a player would: Play on the home screen, a
// solver's removal order on the board, the victory sequence, back home; one progress line per level.
// A lost level, or a screen that stays stuck for STUCK_SECONDS of game time, stops the run with an error.
class AutoPlay {
public:
    static constexpr double STUCK_SECONDS = 30.0;

    // The script verb autoplay-level, one level per line.
    static void Register();
    // The script that plays this many levels and quits.
    static std::string Script(int levels);
};
