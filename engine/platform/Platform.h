#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <SDL2/SDL_rect.h>
#include <SDL2/SDL_video.h>
#include <glm/vec2.hpp>

namespace eng {

struct PlatformOptions {
    bool headless = false;
    int width = 0;   // 0: a 9:16 portrait window that fits the screen, 750x1334 headless
    int height = 0;
    std::string title = "Gecko Getaway";
    std::filesystem::path dataDir;  // empty: XDG data home + "/gecko-getaway"
    std::string langOverride;       // e.g. "ja": reported as the first preferred locale
    std::array<int, 4> safeAreaInsets{};  // left, top, right, bottom pixels, as a phone's notch and bars
};

// What the event pump saw this frame, beyond what Input keeps.
struct FrameEvents {
    bool quitRequested = false;
    std::optional<bool> focusChanged;  // the new focus, when it changed
    bool resized = false;
};

// The process's window, renderer and system facts. Main thread only.
class Platform {
public:
    static constexpr int HEADLESS_WIDTH = 750;
    static constexpr int HEADLESS_HEIGHT = 1334;

    // Starts SDL, the window (or, headless, an offscreen surface) and the renderer.
    static bool Init(const PlatformOptions& options);
    static void Shutdown();
    static bool IsInitialised();
    static bool IsHeadless();

    // Drains the event queue into Input. A second focus change waits for the next frame,
    // so every loss of focus is seen on a frame of its own. F11 toggles full screen.
    static void PumpEvents(FrameEvents& out);

    // Desktop window or full screen (the desktop's own resolution). False when there is no window
    // (headless) or the system refuses.
    static bool SetFullscreen(bool fullscreen);
    static bool ToggleFullscreen();
    static bool IsFullscreen();
    // Resizes the window, as a player dragging its corner; false headless.
    static bool SetWindowSize(int width, int height);

    // Renderer output in pixels.
    static glm::ivec2 ScreenSize();
    // The screen minus the insets; origin bottom-left, y up.
    static SDL_Rect SafeArea();
    static bool IsMobile();

    // Created when Init runs.
    static const std::filesystem::path& DataDir();
    // $XDG_DATA_HOME (absolute only) or ~/.local/share, plus "gecko-getaway".
    static std::filesystem::path DefaultDataDir();

    // Most preferred first: "ja", "zh-Hant", "pt-BR"; the language override leads when set.
    static std::vector<std::string> PreferredLocales();
    // One locale as a tag: ("zh", "TW") -> "zh-Hant", ("pt", "BR") -> "pt-BR", ("ja", "") -> "ja".
    static std::string LocaleTag(std::string_view language, std::string_view country);

    // Seconds since Init.
    static double RealTime();
    static void SleepSeconds(double seconds);
    static void SetScreenSleepEnabled(bool enabled);

    // Dots per inch of the screen the window is on; 0 when unknown (headless, or the system does not say).
    static float ScreenDensity();

    static SDL_Window* Window();  // null when headless
    // Window coordinates (what SDL's mouse events carry) to renderer pixels and back.
    static glm::vec2 WindowToPixels(glm::vec2 windowPos);
    static glm::vec2 PixelsToWindow(glm::vec2 pixelPos);
    static Uint32 WindowId();
};

}  // namespace eng
