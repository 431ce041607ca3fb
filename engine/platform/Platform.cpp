/*
 * Starts and stops SDL, owns the window or the offscreen surface, and answers for screen size,
 * folders, locales and time. Init sets the SDL hints before SDL_Init, fills the one static
 * PlatformState and gives the drawing target to Renderer; if that fails, Shutdown undoes the
 * start. PumpEvents drains SDL's queue, notes focus, quit and resize for its caller and hands each
 * event it takes to Input. Screen sizes come from Renderer::OutputSize, and two helpers convert
 * between those pixels and window units.
 */
#include "engine/platform/Platform.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <system_error>
#include <thread>

#include <SDL2/SDL.h>
#include <spdlog/spdlog.h>

#include "engine/platform/Input.h"
#include "engine/render/Renderer.h"
#include "engine/render/SurfacePtr.h"

namespace eng {
namespace fs = std::filesystem;

namespace {

constexpr const char* APP_FOLDER = "gecko-getaway";
// Room left around the default window for the desktop's own bars and decorations.
constexpr int WINDOW_MARGIN = 48;
constexpr int MIN_WINDOW_WIDTH = 180;
constexpr int MIN_WINDOW_HEIGHT = 320;
constexpr glm::ivec2 FALLBACK_WINDOW{450, 800};

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
struct PlatformState {
    bool initialised = false;
    bool headless = false;
    bool focused = true;
    std::unique_ptr<SDL_Window, WindowDeleter> window;
    SurfacePtr target;  // what a headless run renders into
    fs::path dataDir;
    std::string langOverride;
    std::array<int, 4> insets{};
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();

    // Without the releases, the smart pointers would call into SDL during static destruction.
    // After a normal Shutdown both are already empty.
    ~PlatformState()
    {
        // Process exit without Shutdown: SDL may already be gone, hand nothing back to it.
        static_cast<void>(window.release());
        static_cast<void>(target.release());
    }
};

PlatformState& SharedPlatform()
{
    static PlatformState state;
    return state;
}

void ForwardSdlLog(void*, int, SDL_LogPriority priority, const char* message)
{
    switch (priority) {
    case SDL_LOG_PRIORITY_VERBOSE:
    case SDL_LOG_PRIORITY_DEBUG: spdlog::debug("SDL: {}", message); break;
    case SDL_LOG_PRIORITY_INFO: spdlog::info("SDL: {}", message); break;
    case SDL_LOG_PRIORITY_WARN: spdlog::warn("SDL: {}", message); break;
    default: spdlog::error("SDL: {}", message); break;
    }
}

// The largest 9:16 window that fits the usable desktop.
glm::ivec2 FitPortrait()
{
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
        return FALLBACK_WINDOW;
    }
    // Height decides first: a usable 1920x1040 gives h = 944 and w = 531. If that is too wide,
    // width decides: a usable 500x1000 gives 508, more than the 404 allowed, so the result is
    // 404x718.
    int h = usable.h - 2 * WINDOW_MARGIN;
    int w = h * 9 / 16;
    if (w > usable.w - 2 * WINDOW_MARGIN) {
        w = usable.w - 2 * WINDOW_MARGIN;
        h = w * 16 / 9;
    }
    // On a desktop smaller than the margins the values above can reach zero or less; the minimum
    // keeps the size valid.
    return {std::max(w, MIN_WINDOW_WIDTH), std::max(h, MIN_WINDOW_HEIGHT)};
}

// An empty result means the event says nothing about focus, which PumpEvents must tell apart from
// a loss.
std::optional<bool> FocusOf(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            return true;
        }
        if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            return false;
        }
        return std::nullopt;
    // Phones go to the background without a window focus event on some systems.
    case SDL_APP_WILLENTERBACKGROUND: return false;
    case SDL_APP_DIDENTERFOREGROUND: return true;
    default: return std::nullopt;
    }
}

std::string PlatformLower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string Upper(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return out;
}

// Drops an encoding or modifier: "TW.UTF-8" -> "TW", "de@euro" -> "de".
std::string_view StripEncoding(std::string_view s) { return s.substr(0, s.find_first_of(".@")); }

// The parts are views, so the text behind s must outlive them. Empty parts are dropped:
// "Hant__TW_" gives "Hant" and "TW".
std::vector<std::string_view> SplitSubtags(std::string_view s)
{
    std::vector<std::string_view> parts;
    while (!s.empty()) {
        const auto cut = s.find_first_of("_-");
        const std::string_view part = s.substr(0, cut);
        if (!part.empty()) {
            parts.push_back(part);
        }
        if (cut == std::string_view::npos) {
            break;
        }
        s.remove_prefix(cut + 1);
    }
    return parts;
}

// Four letters count as a script, such as "Latn"; "TW" and "419" fail on length and are treated as
// regions.
bool IsScript(std::string_view subtag)
{
    return subtag.size() == 4 &&
           std::all_of(subtag.begin(), subtag.end(), [](unsigned char c) { return std::isalpha(c) != 0; });
}

}  // namespace

bool Platform::Init(const PlatformOptions& options)
{
    PlatformState& s = SharedPlatform();
    if (s.initialised) {
        spdlog::warn("Platform initialised twice; starting over");
        Shutdown();
    }
    if (options.headless) {
        // Headless wins over whatever the environment asks for.
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    } else {
        // Clears the override an earlier headless Init may have left, so the driver is chosen
        // normally again.
        SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    }
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    // The click that focuses the window is a tap like any other.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_LogSetOutputFunction(ForwardSdlLog, nullptr);

    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        spdlog::error("SDL start failed: {}", SDL_GetError());
        return false;
    }
    // RealTime counts from here, so it starts again at zero with a new Init.
    s.start = std::chrono::steady_clock::now();
    s.headless = options.headless;
    s.focused = true;
    s.langOverride = options.langOverride;
    s.insets = options.safeAreaInsets;
    s.dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    std::error_code ec;
    fs::create_directories(s.dataDir, ec);
    if (ec) {
        // The game still runs; saving will report its own failures.
        spdlog::error("Data folder {} cannot be created: {}", s.dataDir.string(), ec.message());
    }

    // Both sides are needed; a width without a height counts as no size at all.
    const bool sized = options.width > 0 && options.height > 0;
    bool ok = false;
    if (options.headless) {
        const glm::ivec2 size = sized ? glm::ivec2{options.width, options.height}
                                      : glm::ivec2{HEADLESS_WIDTH, HEADLESS_HEIGHT};
        s.target.reset(SDL_CreateRGBSurfaceWithFormat(0, size.x, size.y, 32, SDL_PIXELFORMAT_ARGB8888));
        if (!s.target) {
            spdlog::error("Offscreen surface {}x{} failed: {}", size.x, size.y, SDL_GetError());
        } else {
            ok = Renderer::CreateForSurface(s.target.get());
        }
    } else {
        const glm::ivec2 size = sized ? glm::ivec2{options.width, options.height} : FitPortrait();
        s.window.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                                        size.y, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI));
        if (!s.window) {
            spdlog::error("Window {}x{} failed: {}", size.x, size.y, SDL_GetError());
        } else {
            ok = Renderer::CreateForWindow(s.window.get());
        }
    }
    // Set before the check on purpose: Shutdown returns at once while this is false, and a failed
    // start would leave SDL running.
    s.initialised = true;
    if (!ok) {
        Shutdown();
        return false;
    }
    Input::Reset();
    const glm::ivec2 screen = ScreenSize();
    spdlog::info("Platform {} {}x{}, data folder {}", options.headless ? "headless" : SDL_GetCurrentVideoDriver(),
                 screen.x, screen.y, s.dataDir.string());
    return true;
}

void Platform::Shutdown()
{
    PlatformState& s = SharedPlatform();
    if (!s.initialised) {
        return;
    }
    // The renderer draws into the window or surface, so it goes before them. SDL_Quit comes last,
    // because freeing both still needs SDL.
    Renderer::Destroy();
    s.window.reset();
    s.target.reset();
    Input::Reset();
    SDL_Quit();
    // The data folder, language override and insets keep their values until the next Init.
    s.initialised = false;
    s.headless = false;
}

bool Platform::IsInitialised() { return SharedPlatform().initialised; }

bool Platform::IsHeadless() { return SharedPlatform().headless; }

void Platform::PumpEvents(FrameEvents& out)
{
    PlatformState& s = SharedPlatform();
    if (!s.initialised) {
        return;
    }
    // SDL_PeepEvents does not collect new events from the system by itself, so they have to be
    // gathered first.
    SDL_PumpEvents();
    SDL_Event e;
    // Looks before taking: an event left for the next frame stays at the front of the queue, and
    // all behind it keep their order.
    while (SDL_PeepEvents(&e, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
        const std::optional<bool> focus = FocusOf(e);
        if (focus && *focus != s.focused && out.focusChanged) {
            break;  // the second change of this frame opens the next one
        }
        SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT);
        // Compared with the tracked state, because one switch to the background can bring both a
        // window event and an app event; the second then changes nothing.
        if (focus && *focus != s.focused) {
            s.focused = *focus;
            out.focusChanged = *focus;
            if (!*focus) {
                Input::CancelTouches();
            }
        }
        switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: out.quitRequested = true; break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                // The renderer's output follows by itself; the canvases, the safe area and the camera read the
                // new size every frame.
                out.resized = true;
                spdlog::debug("Window resized to {}x{}", e.window.data1, e.window.data2);
            }
            break;
        case SDL_KEYDOWN:
            if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat) {
                ToggleFullscreen();
            }
            break;
        default: break;
        }
        // Events handled above are passed on as well, so F11 toggles full screen and also shows up
        // in Input::GetKeyDown.
        Input::HandleEvent(e);
    }
}

glm::ivec2 Platform::ScreenSize() { return Renderer::OutputSize(); }

bool Platform::IsFullscreen()
{
    SDL_Window* window = SharedPlatform().window.get();
    return window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
}

bool Platform::SetFullscreen(bool fullscreen)
{
    SDL_Window* window = SharedPlatform().window.get();
    if (!window) {
        spdlog::warn("Full screen needs a window; this run has none");
        return false;
    }
    // The desktop variant keeps the current display mode instead of switching the resolution; 0
    // returns to a window.
    if (SDL_SetWindowFullscreen(window, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        spdlog::error("Full screen {} failed: {}", fullscreen ? "on" : "off", SDL_GetError());
        return false;
    }
    spdlog::info("Full screen {}", fullscreen ? "on" : "off");
    return true;
}

bool Platform::ToggleFullscreen() { return SetFullscreen(!IsFullscreen()); }

bool Platform::SetWindowSize(int width, int height)
{
    SDL_Window* window = SharedPlatform().window.get();
    if (!window || width <= 0 || height <= 0) {
        return false;
    }
    // A full-screen window follows the size of the display, so it has to leave that mode for the
    // new size to show.
    if (IsFullscreen()) {
        SetFullscreen(false);
    }
    SDL_SetWindowSize(window, width, height);
    return true;
}

SDL_Rect Platform::SafeArea()
{
    const glm::ivec2 screen = ScreenSize();
    // The insets are stored as left, top, right, bottom. The result has its origin at the bottom
    // left, so the bottom inset becomes y: a 450x800 screen with insets 0, 40, 0, 20 gives x 0, y
    // 20, 450 wide and 740 high. Negative insets count as 0, and oversized ones give an empty
    // area, never a negative one.
    const auto& [left, top, right, bottom] = SharedPlatform().insets;
    const int x = std::clamp(left, 0, screen.x);
    const int y = std::clamp(bottom, 0, screen.y);
    const int w = std::max(0, screen.x - x - std::max(right, 0));
    const int h = std::max(0, screen.y - y - std::max(top, 0));
    return SDL_Rect{x, y, w, h};
}

bool Platform::IsMobile()
{
    const std::string_view platform = SDL_GetPlatform();
    return platform == "Android" || platform == "iOS";
}

const fs::path& Platform::DataDir() { return SharedPlatform().dataDir; }

fs::path Platform::DefaultDataDir()
{
    if (IsMobile()) {
        // The caller owns the returned string, so it is copied into a path before being freed.
        if (char* pref = SDL_GetPrefPath("", APP_FOLDER)) {
            fs::path dir(pref);
            SDL_free(pref);
            return dir;
        }
    }
    // A relative XDG_DATA_HOME is invalid and must be ignored.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        return fs::path(xdg) / APP_FOLDER;
    }
    if (const char* home = std::getenv("HOME"); home && *home) {
        return fs::path(home) / ".local" / "share" / APP_FOLDER;
    }
    // Reached on a desktop where neither variable gives a usable folder.
    if (char* pref = SDL_GetPrefPath("", APP_FOLDER)) {
        fs::path dir(pref);
        SDL_free(pref);
        return dir;
    }
    std::error_code ec;
    // With the error code a missing working directory does not throw; the result is then just the
    // relative app folder.
    return fs::current_path(ec) / APP_FOLDER;
}

// Joins the parts with dashes and fixes their case: "sr" with "latn_rs.UTF-8" becomes
// "sr-Latn-RS". "C" and "POSIX" name no language and give an empty tag, which PreferredLocales
// skips.
std::string Platform::LocaleTag(std::string_view language, std::string_view country)
{
    const std::string lang = PlatformLower(StripEncoding(language));
    if (lang.empty() || lang == "c" || lang == "posix") {
        return {};
    }
    const std::vector<std::string_view> subtags = SplitSubtags(StripEncoding(country));
    // Chinese is reduced to its script. The first subtag that decides wins, so "Hans_HK" gives
    // "zh-Hans" although HK alone means "zh-Hant"; with no such subtag it stays "zh".
    if (lang == "zh") {
        for (const std::string_view tag : subtags) {
            const std::string up = Upper(tag);
            if (up == "HANT" || up == "TW" || up == "HK" || up == "MO") {
                return "zh-Hant";
            }
            if (up == "HANS" || up == "CN" || up == "SG") {
                return "zh-Hans";
            }
        }
        return lang;
    }
    std::string tag = lang;
    for (const std::string_view sub : subtags) {
        std::string part = IsScript(sub) ? PlatformLower(sub) : Upper(sub);
        if (IsScript(sub)) {
            part[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(part[0])));
        }
        tag += '-';
        tag += part;
    }
    return tag;
}

std::vector<std::string> Platform::PreferredLocales()
{
    std::vector<std::string> out;
    auto add = [&out](std::string tag) {
        // Different locales can end in the same tag, as zh_TW and zh_HK do. The first one keeps
        // its place, so the order of preference holds and the override stays in front.
        if (!tag.empty() && std::find(out.begin(), out.end(), tag) == out.end()) {
            out.push_back(std::move(tag));
        }
    };
    if (const std::string_view over = SharedPlatform().langOverride; !over.empty()) {
        // Only the first separator splits: "zh-Hant_TW" becomes "zh" and "Hant_TW", and LocaleTag
        // splits the rest.
        const auto cut = over.find_first_of("_-");
        add(cut == std::string_view::npos ? LocaleTag(over, {}) : LocaleTag(over.substr(0, cut), over.substr(cut + 1)));
    }
    const std::unique_ptr<SDL_Locale, decltype(&SDL_free)> locales(SDL_GetPreferredLocales(), &SDL_free);
    // The list ends with an entry whose language is null, and the list itself may be null when SDL
    // knows no locale.
    for (const SDL_Locale* l = locales.get(); l && l->language; ++l) {
        add(LocaleTag(l->language, l->country ? l->country : ""));
    }
    return out;
}

// The steady clock ignores changes to the system time. Before Init it counts from the first use of
// the shared state.
double Platform::RealTime()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - SharedPlatform().start).count();
}

void Platform::SleepSeconds(double seconds)
{
    // A negative remainder, as from a frame that ran too long, means no wait.
    if (seconds > 0.0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
    }
}

void Platform::SetScreenSleepEnabled(bool enabled)
{
    if (enabled) {
        SDL_EnableScreenSaver();
    } else {
        SDL_DisableScreenSaver();
    }
}

// Gives the diagonal dots per inch, or 0 when unknown, as in a headless run. Check for 0 before
// dividing by it.
float Platform::ScreenDensity()
{
    SDL_Window* window = SharedPlatform().window.get();
    if (!window) {
        return 0.0f;
    }
    const int display = SDL_GetWindowDisplayIndex(window);
    float dpi = 0.0f;
    if (display < 0 || SDL_GetDisplayDPI(display, &dpi, nullptr, nullptr) != 0) {
        return 0.0f;
    }
    return dpi;
}

SDL_Window* Platform::Window() { return SharedPlatform().window.get(); }

Uint32 Platform::WindowId()
{
    SDL_Window* w = Window();
    return w ? SDL_GetWindowID(w) : 0;
}

// Window units and pixels differ on high-density displays: with a 400x800 window and 800x1600
// output, (100, 50) becomes (200, 100). Without a window the two are treated as the same.
glm::vec2 Platform::WindowToPixels(glm::vec2 windowPos)
{
    SDL_Window* w = Window();
    if (!w) {
        return windowPos;
    }
    glm::ivec2 win{0};
    SDL_GetWindowSize(w, &win.x, &win.y);
    const glm::ivec2 out = ScreenSize();
    if (win.x <= 0 || win.y <= 0 || out.x <= 0 || out.y <= 0) {
        return windowPos;
    }
    return windowPos * glm::vec2(out) / glm::vec2(win);
}

glm::vec2 Platform::PixelsToWindow(glm::vec2 pixelPos)
{
    SDL_Window* w = Window();
    if (!w) {
        return pixelPos;
    }
    glm::ivec2 win{0};
    SDL_GetWindowSize(w, &win.x, &win.y);
    const glm::ivec2 out = ScreenSize();
    // The same test as in WindowToPixels, so both directions fall back to unchanged positions
    // together and a simulated position survives the round trip.
    if (win.x <= 0 || win.y <= 0 || out.x <= 0 || out.y <= 0) {
        return pixelPos;
    }
    return pixelPos * glm::vec2(win) / glm::vec2(out);
}

}  // namespace eng
