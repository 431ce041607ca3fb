#pragma once

// Connects the state switch and the board to the windows.
struct ScreenChoice {
    bool showcase = false;  // the main state opens the interface showcase
    bool board = false;     // a level goes straight onto the board, so the main state shows nothing of its own
};

void InstallScreenHooks(const ScreenChoice& choice);
