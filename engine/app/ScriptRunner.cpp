/*
 * Turns a text script into timed input and runs it inside the frame loop. Parse splits the text
 * into Commands and checks each against a shared table of verbs, so mistakes surface before
 * anything runs. Start hands the list to RunAll, a routine on a hidden host object, which awaits
 * one verb's routine after another. A verb that goes wrong calls Fail, which sets a shared flag
 * and asks the app to quit; RunAll reads that flag between commands. Verbs must be registered
 * before a script that uses them is parsed.
 */
#include "engine/app/ScriptRunner.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>

#include <SDL2/SDL_keyboard.h>
#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "engine/app/App.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"

namespace eng {

namespace {

// Has no behaviour of its own: Routines::Start takes a component to run the routine on, and this
// is it.
class ScriptHost : public Component {};

// Start sets running and clears failed; RunAll clears running when it leaves its loop, and Fail
// sets failed.
struct RunnerState {
    std::map<std::string, ScriptRunner::Verb> verbs;
    bool builtinsRegistered = false;
    bool running = false;
    bool failed = false;
    Ref<GameObject> host;
};

RunnerState& SharedScriptRunner()
{
    static RunnerState state;
    return state;
}

// Tests the arguments from index from up to but not including to, and names the first bad one. It
// stops at the end of the list, as the argument count is checked elsewhere.
std::optional<std::string> CheckNumbers(const ScriptRunner::Command& c, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to && i < c.args.size(); ++i) {
        if (!ScriptRunner::Float(c.args[i])) {
            return fmt::format("\"{}\" is not a number within the range of a float", c.args[i]);
        }
    }
    return std::nullopt;
}

// Press and release fall in different frames, so the game gets a frame with the button down. The
// last wait gives the release a frame of its own before the next command. The position is in input
// coordinates, already flipped by ToInputPosition.
Routine Tap(glm::vec2 pos)
{
    Input::SimulateMouseMove(pos);
    Input::SimulateMouseButton(pos, true);
    co_await NextFrame{};
    Input::SimulateMouseButton(pos, false);
    co_await NextFrame{};
}

void RegisterBuiltins()
{
    RunnerState& r = SharedScriptRunner();
    if (r.builtinsRegistered) {
        return;
    }
    // Set before the first registration: RegisterVerb calls back into this function, which would
    // otherwise recurse without end.
    r.builtinsRegistered = true;
    using C = ScriptRunner::Command;
    // Builds a check that the first n arguments are numbers. It holds n by value because the check
    // lives on in the verb table after this function returns.
    auto numbers = [](std::size_t n) {
        return [n](const C& c) { return CheckNumbers(c, 0, n); };
    };

    ScriptRunner::RegisterVerb("wait", {1, 1,
                                        [](const C& c) -> std::optional<std::string> {
                                            auto s = ScriptRunner::Float(c.args[0]);
                                            if (!s || *s < 0) {
                                                return "wait needs seconds, 0 or more";
                                            }
                                            return std::nullopt;
                                        },
                                        [](const C& c) -> Routine {
                                            // The run functions dereference their parsed arguments
                                            // without a test, relying on the verb's check having
                                            // passed in Parse. Commands built by hand must meet
                                            // the same conditions.
                                            co_await WaitRealSeconds{*ScriptRunner::Float(c.args[0])};
                                        }});
    ScriptRunner::RegisterVerb("frames", {1, 1,
                                          [](const C& c) -> std::optional<std::string> {
                                              if (!ScriptRunner::WholeNumber(c.args[0], 0, INT_MAX)) {
                                                  return fmt::format("frames needs a whole number from 0 to {}",
                                                                     INT_MAX);
                                              }
                                              return std::nullopt;
                                          },
                                          [](const C& c) -> Routine {
                                              const auto n = *ScriptRunner::WholeNumber(c.args[0], 0, INT_MAX);
                                              // A count of 0 waits for no frame at all.
                                              for (int i = 0; i < n; ++i) {
                                                  co_await NextFrame{};
                                              }
                                          }});
    ScriptRunner::RegisterVerb("tap", {2, 2, numbers(2), [](const C& c) -> Routine {
                                           const glm::vec2 p(*ScriptRunner::Float(c.args[0]),
                                                             *ScriptRunner::Float(c.args[1]));
                                           // The flip happens when the verb runs, not when the
                                           // script is read, so it uses the screen height of that
                                           // moment.
                                           co_await Tap(ScriptRunner::ToInputPosition(p));
                                       }});
    ScriptRunner::RegisterVerb(
        "drag", {5, 5, numbers(5), [](const C& c) -> Routine {
                     const glm::vec2 a = ScriptRunner::ToInputPosition(
                         {*ScriptRunner::Float(c.args[0]), *ScriptRunner::Float(c.args[1])});
                     const glm::vec2 b = ScriptRunner::ToInputPosition(
                         {*ScriptRunner::Float(c.args[2]), *ScriptRunner::Float(c.args[3])});
                     // A negative duration counts as 0, which skips the loop below: press at the
                     // start, jump to the end a frame later, release a frame after that.
                     const double seconds = std::max(0.0f, *ScriptRunner::Float(c.args[4]));
                     Input::SimulateMouseMove(a);
                     Input::SimulateMouseButton(a, true);
                     co_await NextFrame{};
                     double elapsed = 0.0;
                     while (elapsed < seconds) {
                         // Steps by the unscaled frame time and caps the fraction at 1, so a long
                         // frame cannot overshoot the end. With 1 second and frames of 0.4 the
                         // pointer is at 0.4, 0.8 and then 1.0 of the way.
                         elapsed += Time::unscaledDeltaTime();
                         const float t = seconds > 0 ? static_cast<float>(std::min(1.0, elapsed / seconds)) : 1.0f;
                         Input::SimulateMouseMove(a + (b - a) * t);
                         co_await NextFrame{};
                     }
                     // Holds the pointer at the exact end for one frame before letting go, so the
                     // move and the release are not seen together.
                     Input::SimulateMouseMove(b);
                     co_await NextFrame{};
                     Input::SimulateMouseButton(b, false);
                     co_await NextFrame{};
                 }});
    ScriptRunner::RegisterVerb("wheel", {1, 1, numbers(1), [](const C& c) -> Routine {
                                             Input::SimulateWheel(*ScriptRunner::Float(c.args[0]));
                                             co_await NextFrame{};
                                         }});
    // Key names as SDL spells them: Escape, Return, Space, A.
    ScriptRunner::RegisterVerb("key", {1, 1,
                                       [](const C& c) -> std::optional<std::string> {
                                           // SDL returns SDLK_UNKNOWN for a name it does not
                                           // recognise, so a misspelt key is refused when the
                                           // script is read.
                                           if (SDL_GetKeyFromName(c.args[0].c_str()) == SDLK_UNKNOWN) {
                                               return "key needs a key name such as Escape";
                                           }
                                           return std::nullopt;
                                       },
                                       [](const C& c) -> Routine {
                                           Input::SimulateKey(SDL_GetKeyFromName(c.args[0].c_str()));
                                           co_await NextFrame{};
                                       }});
    // A window dragged to a new size (window coordinates); a headless run has no window to resize.
    ScriptRunner::RegisterVerb("window-size", {2, 2, numbers(2), [](const C& c) -> Routine {
                                                   const int w = static_cast<int>(*ScriptRunner::Number(c.args[0]));
                                                   const int h = static_cast<int>(*ScriptRunner::Number(c.args[1]));
                                                   // Whether there is a window is known only at run
                                                   // time, so this fails the run instead of refusing
                                                   // the line in Parse.
                                                   if (!Platform::SetWindowSize(w, h)) {
                                                       ScriptRunner::Fail(c, "window-size needs a window (not --headless)");
                                                   }
                                                   co_await NextFrame{};
                                                   co_await NextFrame{};
                                               }});
    ScriptRunner::RegisterVerb("focus-lost", {0, 0, nullptr, [](const C&) -> Routine {
                                                  // One frame passes without focus, then two with it
                                                  // back before the next command.
                                                  Input::SimulateFocus(false);
                                                  co_await NextFrame{};
                                                  Input::SimulateFocus(true);
                                                  co_await NextFrame{};
                                                  co_await NextFrame{};
                                              }});
    ScriptRunner::RegisterVerb("screenshot", {1, 1, nullptr, [](const C& c) -> Routine {
                                                  // Routines run before the drawing, and App::Frame
                                                  // saves requested files after it, so the picture
                                                  // shows this same frame. The wait keeps the next
                                                  // command from changing the scene before it is
                                                  // drawn.
                                                  App::RequestScreenshot(c.args[0]);
                                                  co_await NextFrame{};
                                              }});
    ScriptRunner::RegisterVerb("quit", {0, 0, nullptr, [](const C&) -> Routine {
                                            // App::Frame acts on the request at the end of this
                                            // frame, and the wait below keeps any later commands
                                            // from starting before then. The 0 does not clear an
                                            // earlier failure code.
                                            App::RequestQuit(0);
                                            co_await NextFrame{};
                                        }});
}

// Takes the commands by value, because Start returns while the routine is still going. The list
// lives in this coroutine's frame, so the reference each verb receives stays valid across its
// waits.
Routine RunAll(std::vector<ScriptRunner::Command> commands, bool quitWhenDone)
{
    RunnerState& r = SharedScriptRunner();
    for (const ScriptRunner::Command& c : commands) {
        const auto it = r.verbs.find(c.verb);
        // Parse has already refused unknown verbs, but Start accepts any list of commands, so the
        // lookup is tested again.
        if (it == r.verbs.end()) {
            ScriptRunner::Fail(c, "unknown command");
            break;
        }
        spdlog::debug("script line {}: {}", c.line, c.verb);
        co_await it->second.run(c);
        // Fail does not interrupt the verb that called it; the run stops here once that verb's
        // routine has finished.
        if (r.failed) {
            break;
        }
    }
    r.running = false;
    // After a failure the quit has already been requested, with its own exit code.
    if (quitWhenDone && !r.failed) {
        App::RequestQuit(0);
    }
}

}  // namespace

void ScriptRunner::RegisterVerb(const std::string& name, Verb verb)
{
    // The built-ins go in first, so a game verb of the same name replaces the built-in instead of
    // being overwritten by it later.
    RegisterBuiltins();
    SharedScriptRunner().verbs[name] = std::move(verb);
}

bool ScriptRunner::HasVerb(const std::string& name)
{
    RegisterBuiltins();
    return SharedScriptRunner().verbs.count(name) > 0;
}

std::optional<double> ScriptRunner::Number(const std::string& text)
{
    // strtod would stop at once on an empty string, and the end test below would then accept it as
    // 0.
    if (text.empty()) {
        return std::nullopt;
    }
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The whole text must be used up, so "12px" is refused. The finite test turns away "nan",
    // "inf" and values that overflow a double, such as "1e999".
    if (end != text.c_str() + text.size() || !std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

std::optional<float> ScriptRunner::Float(const std::string& text)
{
    const auto v = Number(text);
    // Tested before the cast, since converting a double beyond the float range is undefined: 1e39
    // is a valid Number but not a valid Float.
    if (!v || std::abs(*v) > std::numeric_limits<float>::max()) {
        return std::nullopt;
    }
    return static_cast<float>(*v);
}

// The text goes through Number, so "3.0" and "1e3" are accepted as 3 and 1000, while "2.5" is
// refused. Both bounds are inclusive.
std::optional<std::int64_t> ScriptRunner::WholeNumber(const std::string& text, std::int64_t lo, std::int64_t hi)
{
    const auto v = Number(text);
    // Compared as doubles before the cast, so 1e300 or 4294967296 never wraps into range.
    if (!v || std::floor(*v) != *v || *v < static_cast<double>(lo) || *v > static_cast<double>(hi)) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(*v);
}

glm::vec2 ScriptRunner::ToInputPosition(glm::vec2 topLeft)
{
    const glm::ivec2 size = Platform::ScreenSize();
    // Script positions count down from the top, input positions up from the bottom. On a screen
    // 720 high, (100, 50) becomes (100, 670).
    return {topLeft.x, static_cast<float>(size.y) - topLeft.y};
}

// Returns nothing on success, or a message for the first bad line. Commands are appended to out as
// they pass, so after an error it still holds those from the lines before.
std::optional<std::string> ScriptRunner::Parse(const std::string& text, const std::string& source,
                                               std::vector<Command>& out)
{
    RegisterBuiltins();
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the numbers match what a text editor shows.
        ++number;
        // A '#' cuts the line wherever it stands, even inside a word: "screenshot a#1.png" is read
        // as "screenshot a".
        if (const auto hash = line.find('#'); hash != std::string::npos) {
            line.erase(hash);
        }
        // Splitting on whitespace also drops the carriage return of Windows line endings, which
        // Load keeps because it opens the file as binary. An argument cannot contain a space.
        std::istringstream words(line);
        Command c;
        c.line = number;
        if (!(words >> c.verb)) {
            continue;
        }
        for (std::string w; words >> w;) {
            c.args.push_back(w);
        }
        const auto it = SharedScriptRunner().verbs.find(c.verb);
        if (it == SharedScriptRunner().verbs.end()) {
            return fmt::format("{}:{}: unknown command \"{}\"", source, number, c.verb);
        }
        const Verb& v = it->second;
        const int n = static_cast<int>(c.args.size());
        // Comes before the check, which may then index the arguments it needs without looking at
        // their number.
        if (n < v.minArgs || n > v.maxArgs) {
            return fmt::format("{}:{}: {} takes {} argument{}", source, number, c.verb,
                               v.minArgs == v.maxArgs ? fmt::format("{}", v.minArgs)
                                                      : fmt::format("{} to {}", v.minArgs, v.maxArgs),
                               v.maxArgs == 1 ? "" : "s");
        }
        if (v.check) {
            if (auto problem = v.check(c)) {
                return fmt::format("{}:{}: {}", source, number, *problem);
            }
        }
        out.push_back(std::move(c));
    }
    return std::nullopt;
}

std::optional<std::string> ScriptRunner::Load(const std::filesystem::path& file, std::vector<Command>& out)
{
    // A folder opens as an empty stream; it must not pass for an empty script.
    std::error_code ec;
    // The error_code overload returns false for a missing path instead of throwing, so that too
    // ends in a message.
    if (!std::filesystem::is_regular_file(file, ec)) {
        return fmt::format("{}: is not a readable file", file.string());
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return fmt::format("{}: cannot be read", file.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return Parse(text.str(), file.string(), out);
}

void ScriptRunner::Start(std::vector<Command> commands, bool quitWhenDone)
{
    RunnerState& r = SharedScriptRunner();
    // The host is made once and reused by later runs. It is kept across scene loads so that a
    // script can carry on from one scene to the next.
    if (!r.host) {
        GameObject* host = GameObject::Create("ScriptRunner");
        host->hideFlags = HideFlags::HideAndDontSave;
        World::Get().DontDestroyOnLoad(host);
        host->AddComponent<ScriptHost>();
        r.host = host;
    }
    // The flags are set before the routine is handed over, so nothing RunAll writes to them can be
    // overwritten here.
    r.running = true;
    r.failed = false;
    Routines::Start(*r.host->GetComponent<ScriptHost>(), RunAll(std::move(commands), quitWhenDone), "script");
}

// Can stay true for a while after Fail, until the failing verb's routine has returned to RunAll.
bool ScriptRunner::Running() { return SharedScriptRunner().running; }

bool ScriptRunner::Failed() { return SharedScriptRunner().failed; }

// Sets the flag, logs and requests the quit, then returns to the caller, so a verb must end its
// own routine afterwards. Exit code 3 differs from the 1 that App::Frame gives for a screenshot it
// could not write.
void ScriptRunner::Fail(const Command& command, const std::string& message)
{
    RunnerState& r = SharedScriptRunner();
    r.failed = true;
    spdlog::error("script line {} ({}): {}", command.line, command.verb, message);
    App::RequestQuit(3);
}

}  // namespace eng
