#pragma once

#include <cstdint>

#include <SDL2/SDL_events.h>
#include <glm/vec2.hpp>

namespace eng {

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = -1;
    glm::vec2 position{0.0f};       // screen pixels, origin bottom-left, y up
    glm::vec2 deltaPosition{0.0f};  // since the previous frame
    TouchPhase phase = TouchPhase::Canceled;
};

// Pointer and touch state of the current frame, fed from SDL events by Platform::PumpEvents.
// Buttons: 0 left, 1 right, 2 middle, 3 and 4 the side buttons.
class Input {
public:
    static constexpr int MOUSE_BUTTONS = 5;
    static constexpr int MAX_TOUCHES = 10;

    static bool GetMouseButtonDown(int button);
    static bool GetMouseButton(int button);
    static bool GetMouseButtonUp(int button);
    static glm::vec2 MousePosition();
    static glm::vec2 MouseScrollDelta();

    static int TouchCount();
    // A default touch (fingerId -1) for an index out of range.
    static Touch GetTouch(int index);

    static bool IsMobilePlatform();

    // A key went down this frame (key repeats do not count).
    static bool GetKeyDown(SDL_Keycode key);

    // Clears this frame's edges; the frame loop calls it before Platform::PumpEvents.
    // A release that came in the same frame as its press is reported now, so every
    // press is seen for at least one frame.
    static void BeginFrame();
    static void HandleEvent(const SDL_Event& event);
    // Ends every live touch as cancelled (focus lost: the system keeps the lifts).
    static void CancelTouches();
    static void Reset();

    // Synthetic input goes through SDL's queue, the same path as real input.
    // Positions are screen pixels, origin bottom-left, y up.
    static void SimulateMouseButton(glm::vec2 screenPos, bool down, int button = 0);
    static void SimulateMouseMove(glm::vec2 screenPos);
    static void SimulateWheel(float dy);
    // A press and release of one key.
    static void SimulateKey(SDL_Keycode key);
    // Began presses a finger, Moved moves it, Ended or Canceled lifts it.
    static void SimulateTouch(std::int64_t finger, glm::vec2 screenPos, TouchPhase phase);
    static void SimulateFocus(bool focused);
    static void SimulateQuit();
};

}  // namespace eng
