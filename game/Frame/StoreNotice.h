#pragma once

#include <string_view>

// Tells the player, in their language, when the preferences store cannot be written: at start-up and after
// every win, so a run that will not be kept never looks as if it were.
class StoreNotice {
public:
    static constexpr std::string_view READ_ONLY_KEY = "Saved progress is shown, but new progress cannot be saved.";
    static constexpr std::string_view NOT_SAVED_KEY =
        "Saved progress cannot be opened, so this game will not be saved.";

    // The language key for the store as it is now; empty while it saves (or was never opened: tools, tests).
    static std::string_view Key();
    // Shows the notice now when there is one, and after every win from then on.
    static void Install();
    // The tip with the notice, when there is one.
    static void Show();
};
