#pragma once

// A small scene that shows the loop, the renderer, tweens and routines at work, until the real screens exist.
class TestScene {
public:
    static void Show();
};
