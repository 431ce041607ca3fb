#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include <SDL2/SDL_pixels.h>

#include "engine/platform/Platform.h"

namespace eng {

struct AppConfig {
    PlatformOptions platform;
    std::optional<std::uint64_t> maxFrames;  // quit after this many frames
    std::optional<double> fixedStep;        // seconds per frame, whatever the clock says
    std::filesystem::path screenshot;       // PNG of the last frame
    std::string logLevel = "info";
    SDL_Color clearColour{24, 38, 30, 255};
};

// The frame loop. Frame() runs exactly one frame and returns; the caller (a desktop loop or a browser's
// animation callback) calls it again until it returns false.
//   events -> input -> scene loads -> updates -> routines -> tweens -> after-updates -> render -> present
class App {
public:
    static bool Init(const AppConfig& config);
    static bool Frame();
    static void Shutdown();
    // Ends the process with the code after Shutdown: the store is closed and every write went in as it happened,
    // so the heap is left to the system rather than freed object by object (a sanitizer build still returns
    // through the ordinary exit, for its leak check).
    [[noreturn]] static void Exit(int code);

    // The frame's simulation alone: scene loads, Starts and Updates, routines, tweens, LateUpdates. Frame()
    // runs it between the events and the drawing; tests and tools step the world with it.
    static void Simulate();

    static void RequestQuit(int exitCode = 0);
    static bool QuitRequested();
    static int ExitCode();

    // Runs at the start of each frame, before the events are read (scripts push their input here).
    static int AddInputDriver(std::function<void()> driver);
    // Drawn in ascending order, after the after-updates.
    static int AddRenderPass(int order, std::function<void()> pass);
    static void Remove(int hookId);

    // A PNG of this frame once it is drawn.
    static void RequestScreenshot(std::filesystem::path file);

    static const AppConfig& config();

private:
    static void Quit();
};

}  // namespace eng
