#pragma once

// The interface showcase (--showcase): the loading window fills its bar, the mask covers the screen and
// lifts on the showcase window, then a tip appears. Its buttons replay each piece.
class Showcase {
public:
    // Opens the showcase in place of the home screen.
    static void Show();
    // The loading window with its bar filling over a second and a half, then closed.
    static void PlayLoading();

    static constexpr float LOADING_TIME = 1.0f;
};
