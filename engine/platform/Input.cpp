/*
 * Turns SDL events into a per-frame picture of mouse, wheel, keys and touches, kept in one static
 * InputState that the getters read. BeginFrame first clears the last frame's edges and settles
 * postponed releases, then HandleEvent applies the new events one by one. The Simulate methods do
 * not write that state: they queue SDL events, which take effect once they come back through
 * HandleEvent. Positions are held in screen pixels with y up, so SDL's y-down coordinates are
 * flipped on the way in and flipped back when simulated.
 */
#include "engine/platform/Input.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include <SDL2/SDL_keyboard.h>
#include <SDL2/SDL_timer.h>
#include <spdlog/spdlog.h>

#include "engine/platform/Platform.h"

namespace eng {

namespace {

// Touches we make up ourselves carry a device id no real screen uses.
constexpr SDL_TouchID SIMULATED_TOUCH_DEVICE = 0x6765636b6f;

// A slot stays in the array for the whole frame in which its touch ends, so the final phase can
// still be polled; the next BeginFrame drops it.
struct TouchSlot {
    SDL_FingerID sdlId = 0;
    int fingerId = 0;
    glm::vec2 position{0.0f};
    glm::vec2 framePosition{0.0f};  // where the frame began
    TouchPhase phase = TouchPhase::Began;
    // Set when the finger lifts in the very frame it began. The phase stays Began for that frame,
    // and BeginFrame then turns it into Ended or, with cancelPending, into Canceled.
    bool liftPending = false;
    bool cancelPending = false;
};

struct InputState {
    std::array<bool, Input::MOUSE_BUTTONS> held{};
    std::array<bool, Input::MOUSE_BUTTONS> down{};
    std::array<bool, Input::MOUSE_BUTTONS> up{};
    // Releases that arrived in the same frame as their press. held stays true until BeginFrame
    // turns them into an up edge.
    std::array<bool, Input::MOUSE_BUTTONS> upPending{};
    glm::vec2 mouse{0.0f};
    glm::vec2 wheel{0.0f};
    std::array<TouchSlot, Input::MAX_TOUCHES> touches{};
    int touchCount = 0;
    // Keys that went down this frame; a handful at most.
    std::vector<SDL_Keycode> keysDown;
};

// Built on first use and shared by everything here. It has no lock, so the getters and HandleEvent
// have to run on one thread.
InputState& SharedInput()
{
    static InputState state;
    return state;
}

// Ours count like the usual engines (0 left, 1 right, 2 middle); SDL counts 1 left, 2 middle, 3 right.
int FromSdlButton(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    case SDL_BUTTON_X1: return 3;
    case SDL_BUTTON_X2: return 4;
    default: return -1;
    }
}

// The map is indexed by our own number, so its order must mirror FromSdlButton. SDL counts buttons
// from 1, which leaves 0 free to mean no button.
Uint8 ToSdlButton(int button)
{
    static constexpr std::array<Uint8, Input::MOUSE_BUTTONS> MAP{SDL_BUTTON_LEFT, SDL_BUTTON_RIGHT, SDL_BUTTON_MIDDLE,
                                                                 SDL_BUTTON_X1, SDL_BUTTON_X2};
    return button >= 0 && button < Input::MOUSE_BUTTONS ? MAP[static_cast<std::size_t>(button)] : 0;
}

bool ValidButton(int button) { return button >= 0 && button < Input::MOUSE_BUTTONS; }

float ScreenHeight() { return static_cast<float>(Platform::ScreenSize().y); }

// Scales before flipping, because the screen height is in pixels and not in window units. On an
// 800 pixel high screen, a point 100 pixels below the top becomes y 700.
glm::vec2 WindowToScreen(int x, int y)
{
    const glm::vec2 px = Platform::WindowToPixels({static_cast<float>(x), static_cast<float>(y)});
    return {px.x, ScreenHeight() - px.y};
}

glm::ivec2 ScreenToWindow(glm::vec2 screenPos)
{
    const glm::vec2 win = Platform::PixelsToWindow({screenPos.x, ScreenHeight() - screenPos.y});
    return {static_cast<int>(std::lround(win.x)), static_cast<int>(std::lround(win.y))};
}

// Finger positions come normalised to the window.
glm::vec2 FingerToScreen(float nx, float ny)
{
    const glm::vec2 size(Platform::ScreenSize());
    return {nx * size.x, size.y - ny * size.y};
}

bool InputLive(const TouchSlot& t) { return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled; }

// A slot that has ended or waits for its lift no longer matches. A new press with the same SDL id
// therefore gets a slot of its own, and late motion cannot move a finished touch.
TouchSlot* FindLive(SDL_FingerID id)
{
    InputState& s = SharedInput();
    for (int i = 0; i < s.touchCount; ++i) {
        TouchSlot& t = s.touches[static_cast<std::size_t>(i)];
        if (t.sdlId == id && InputLive(t) && !t.liftPending) {
            return &t;
        }
    }
    return nullptr;
}

// Ids are small and reused: with 0 and 2 taken the next finger gets 1. Ended touches still in the
// array keep theirs, so two touches of one frame never share an id.
int LowestFreeFingerId()
{
    const InputState& s = SharedInput();
    for (int id = 0;; ++id) {
        bool taken = false;
        for (int i = 0; i < s.touchCount && !taken; ++i) {
            taken = s.touches[static_cast<std::size_t>(i)].fingerId == id;
        }
        if (!taken) {
            return id;
        }
    }
}

void Push(SDL_Event& e)
{
    e.common.timestamp = SDL_GetTicks();
    // Only a negative result is a failure, such as a full queue; 0 means an event filter swallowed
    // the event.
    if (SDL_PushEvent(&e) < 0) {
        spdlog::error("Simulated input dropped: {}", SDL_GetError());
    }
}

}  // namespace

bool Input::GetMouseButtonDown(int button) { return ValidButton(button) && SharedInput().down[static_cast<std::size_t>(button)]; }

bool Input::GetMouseButton(int button) { return ValidButton(button) && SharedInput().held[static_cast<std::size_t>(button)]; }

bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && SharedInput().up[static_cast<std::size_t>(button)]; }

glm::vec2 Input::MousePosition() { return SharedInput().mouse; }

glm::vec2 Input::MouseScrollDelta() { return SharedInput().wheel; }

int Input::TouchCount() { return SharedInput().touchCount; }

Touch Input::GetTouch(int index)
{
    const InputState& s = SharedInput();
    if (index < 0 || index >= s.touchCount) {
        return Touch{};
    }
    const TouchSlot& t = s.touches[static_cast<std::size_t>(index)];
    // The delta covers all motion since BeginFrame, however many events brought it.
    return Touch{t.fingerId, t.position, t.position - t.framePosition, t.phase};
}

bool Input::IsMobilePlatform() { return Platform::IsMobile(); }

bool Input::GetKeyDown(SDL_Keycode key)
{
    const auto& keys = SharedInput().keysDown;
    return std::find(keys.begin(), keys.end(), key) != keys.end();
}

void Input::BeginFrame()
{
    InputState& s = SharedInput();
    s.down.fill(false);
    s.up.fill(false);
    // Has to follow the fills above, or the up edge of a postponed release would be wiped before
    // anyone could read it.
    for (std::size_t b = 0; b < s.upPending.size(); ++b) {
        if (s.upPending[b]) {
            s.upPending[b] = false;
            s.up[b] = true;
            s.held[b] = false;
        }
    }
    s.wheel = glm::vec2(0.0f);
    s.keysDown.clear();

    // Compacts the array in place and keeps its order. kept never overtakes i, so no slot is
    // overwritten before it has been read.
    int kept = 0;
    for (int i = 0; i < s.touchCount; ++i) {
        TouchSlot t = s.touches[static_cast<std::size_t>(i)];
        if (!InputLive(t)) {
            continue;
        }
        if (t.liftPending) {
            t.phase = t.cancelPending ? TouchPhase::Canceled : TouchPhase::Ended;
            t.liftPending = false;
        } else {
            // Until a motion event says otherwise; HandleEvent moves only a Stationary touch on to
            // Moved.
            t.phase = TouchPhase::Stationary;
        }
        t.framePosition = t.position;
        s.touches[static_cast<std::size_t>(kept++)] = t;
    }
    s.touchCount = kept;
}

void Input::HandleEvent(const SDL_Event& e)
{
    InputState& s = SharedInput();
    switch (e.type) {
    case SDL_MOUSEBUTTONDOWN: {
        s.mouse = WindowToScreen(e.button.x, e.button.y);
        const int b = FromSdlButton(e.button.button);
        // A second press behind a release still waiting for its frame has no frame of its own.
        if (b < 0 || s.upPending[static_cast<std::size_t>(b)]) {
            break;
        }
        s.down[static_cast<std::size_t>(b)] = true;
        s.held[static_cast<std::size_t>(b)] = true;
        break;
    }
    case SDL_MOUSEBUTTONUP: {
        s.mouse = WindowToScreen(e.button.x, e.button.y);
        const int b = FromSdlButton(e.button.button);
        // A release without a press on record, for example one that follows a Reset, gives no up
        // edge.
        if (b < 0 || !s.held[static_cast<std::size_t>(b)]) {
            break;
        }
        // A down edge in this frame makes the release wait. Clearing held at once would report a
        // press whose button is not held.
        if (s.down[static_cast<std::size_t>(b)]) {
            s.upPending[static_cast<std::size_t>(b)] = true;
        } else {
            s.up[static_cast<std::size_t>(b)] = true;
            s.held[static_cast<std::size_t>(b)] = false;
        }
        break;
    }
    case SDL_KEYDOWN:
        if (!e.key.repeat) {
            s.keysDown.push_back(e.key.keysym.sym);
        }
        break;
    case SDL_MOUSEMOTION: s.mouse = WindowToScreen(e.motion.x, e.motion.y); break;
    case SDL_MOUSEWHEEL: {
        // The precise fields carry fractional scrolling; where one is zero, the whole steps are
        // used instead.
        glm::vec2 delta{e.wheel.preciseX != 0.0f ? e.wheel.preciseX : static_cast<float>(e.wheel.x),
                        e.wheel.preciseY != 0.0f ? e.wheel.preciseY : static_cast<float>(e.wheel.y)};
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
            delta = -delta;
        }
        s.wheel += delta;
        break;
    }
    case SDL_FINGERDOWN: {
        // Touches that ended this frame still fill their slots here. A finger dropped for lack of
        // room stays unknown: its later motion and lift find no slot and change nothing.
        if (FindLive(e.tfinger.fingerId) || s.touchCount >= MAX_TOUCHES) {
            break;
        }
        TouchSlot t;
        t.sdlId = e.tfinger.fingerId;
        t.fingerId = LowestFreeFingerId();
        t.position = FingerToScreen(e.tfinger.x, e.tfinger.y);
        t.framePosition = t.position;
        t.phase = TouchPhase::Began;
        s.touches[static_cast<std::size_t>(s.touchCount++)] = t;
        break;
    }
    case SDL_FINGERMOTION:
        if (TouchSlot* t = FindLive(e.tfinger.fingerId)) {
            t->position = FingerToScreen(e.tfinger.x, e.tfinger.y);
            // Began is kept through motion in the first frame, so the press is not hidden behind
            // Moved. The position follows all the same.
            if (t->phase == TouchPhase::Stationary) {
                t->phase = TouchPhase::Moved;
            }
        }
        break;
    case SDL_FINGERUP:
        if (TouchSlot* t = FindLive(e.tfinger.fingerId)) {
            t->position = FingerToScreen(e.tfinger.x, e.tfinger.y);
            if (t->phase == TouchPhase::Began) {
                t->liftPending = true;
            } else {
                t->phase = TouchPhase::Ended;
            }
        }
        break;
    default: break;
    }
}

void Input::CancelTouches()
{
    InputState& s = SharedInput();
    for (int i = 0; i < s.touchCount; ++i) {
        TouchSlot& t = s.touches[static_cast<std::size_t>(i)];
        if (!InputLive(t)) {
            continue;
        }
        // A touch that began this frame shows Began first and Canceled in the next. This also
        // overrides a real lift already waiting, which would have become Ended.
        if (t.phase == TouchPhase::Began) {
            t.liftPending = true;
            t.cancelPending = true;
        } else {
            t.phase = TouchPhase::Canceled;
        }
    }
}

// Held buttons and live touches vanish without an up edge or a final phase.
void Input::Reset() { SharedInput() = InputState{}; }

void Input::SimulateMouseButton(glm::vec2 screenPos, bool down, int button)
{
    if (!ValidButton(button)) {
        spdlog::error("Simulated mouse button {} does not exist", button);
        return;
    }
    const glm::ivec2 win = ScreenToWindow(screenPos);
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.windowID = Platform::WindowId();
    e.button.button = ToSdlButton(button);
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = win.x;
    e.button.y = win.y;
    Push(e);
}

void Input::SimulateMouseMove(glm::vec2 screenPos)
{
    const glm::ivec2 win = ScreenToWindow(screenPos);
    const glm::ivec2 from = ScreenToWindow(SharedInput().mouse);
    Uint32 buttons = 0;
    for (int b = 0; b < MOUSE_BUTTONS; ++b) {
        if (SharedInput().held[static_cast<std::size_t>(b)]) {
            // SDL_BUTTON(n) sets bit n - 1, so left and right held together (SDL's 1 and 3) give 1
            // + 4 = 5.
            buttons |= SDL_BUTTON(ToSdlButton(b));
        }
    }
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = Platform::WindowId();
    e.motion.state = buttons;
    e.motion.x = win.x;
    e.motion.y = win.y;
    e.motion.xrel = win.x - from.x;
    e.motion.yrel = win.y - from.y;
    Push(e);
}

void Input::SimulateWheel(float dy)
{
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.windowID = Platform::WindowId();
    // The whole-step field is rounded, but HandleEvent prefers preciseY: a dy of 0.25 arrives as
    // 0.25 although y is 0.
    e.wheel.y = static_cast<Sint32>(std::lround(dy));
    e.wheel.preciseY = dy;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    Push(e);
}

void Input::SimulateKey(SDL_Keycode key)
{
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = Platform::WindowId();
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    // SDL copies the event into its queue, so the same struct can be altered and pushed again as
    // the release.
    Push(e);
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    Push(e);
}

void Input::SimulateTouch(std::int64_t finger, glm::vec2 screenPos, TouchPhase phase)
{
    SDL_Event e{};
    switch (phase) {
    case TouchPhase::Began: e.type = SDL_FINGERDOWN; break;
    case TouchPhase::Moved: e.type = SDL_FINGERMOTION; break;
    case TouchPhase::Ended:
    // SDL's finger events used here know no cancel, so a Canceled touch comes back as a plain lift
    // and is reported as Ended.
    case TouchPhase::Canceled: e.type = SDL_FINGERUP; break;
    case TouchPhase::Stationary: return;
    }
    const glm::vec2 size(Platform::ScreenSize());
    if (size.x <= 0.0f || size.y <= 0.0f) {
        spdlog::error("Simulated touch before the screen exists");
        return;
    }
    e.tfinger.touchId = SIMULATED_TOUCH_DEVICE;
    e.tfinger.fingerId = finger;
    e.tfinger.x = screenPos.x / size.x;
    // Undoes FingerToScreen: on an 800 pixel high screen, y 200 is sent as 600 / 800 = 0.75 and
    // comes back as 800 - 600 = 200.
    e.tfinger.y = (size.y - screenPos.y) / size.y;
    e.tfinger.pressure = phase == TouchPhase::Ended || phase == TouchPhase::Canceled ? 0.0f : 1.0f;
    e.tfinger.windowID = Platform::WindowId();
    Push(e);
}

// Platform::PumpEvents compares the event with the focus it tracks, so simulating a loss while
// already unfocused has no effect.
void Input::SimulateFocus(bool focused)
{
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = Platform::WindowId();
    e.window.event = focused ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    Push(e);
}

void Input::SimulateQuit()
{
    SDL_Event e{};
    e.type = SDL_QUIT;
    Push(e);
}

}  // namespace eng
