/*
 * Turns command-line arguments into a GameOptions, or into one message about the first problem
 * met. ParseGameOptions walks the arguments once from left to right, while the helpers in the
 * unnamed namespace parse numbers, sizes, insets and dates, refusing text left over after a
 * number. The helpers may write to their out parameters and still fail; that does no harm because
 * the caller then returns a failure and drops the half-filled options. Rules about options that
 * exclude each other are checked after the walk, so their order on the command line does not
 * matter.
 */
#include "Frame/GameOptions.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <optional>

#include <fmt/format.h>

#include "engine/platform/Log.h"
#include "Levels/ChallengeMgr.h"

namespace {

// The largest window side and safe-area inset taken.
constexpr int MAX_PIXELS = 16384;

// Succeeds only when from_chars consumes the whole text: "12" passes, while "12x", "+12", " 12"
// and an empty text fail. A number too large for T fails too, and so does a minus sign when T is
// unsigned. On "12x" out already holds 12 although the result is false, so callers must look at
// the result first.
template <class T>
bool ParseOptionInteger(const std::string& text, T& out)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end;
}

bool ParseSeconds(const std::string& text, double& out)
{
    if (text.empty()) {
        return false;
    }
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // The isfinite test is needed because strtod reads "inf" as a number, and it would pass the
    // test against zero.
    return end == text.c_str() + text.size() && std::isfinite(out) && out > 0.0;
}

// A number from lo to hi.
bool ParseNumberIn(const std::string& text, double lo, double hi, double& out)
{
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // Both bounds are included. An empty text needs its own test: strtod would leave end at the
    // start, which is also the end of the text, and the resulting 0 would pass for a range
    // starting at 0. NaN fails both comparisons, so no separate test is needed for it.
    return !text.empty() && end == text.c_str() + text.size() && out >= lo && out <= hi;
}

// Splits at the first lower-case x, so "750x1334" gives 750 and 1334. In "1x2x3" the second part
// is "2x3", which fails as an integer, and "750x" fails on its empty second part.
bool ParseSize(const std::string& text, int& w, int& h)
{
    const auto x = text.find('x');
    return x != std::string::npos && ParseOptionInteger(text.substr(0, x), w) && ParseOptionInteger(text.substr(x + 1), h) &&
           w > 0 && h > 0 && w <= MAX_PIXELS && h <= MAX_PIXELS;
}

// Reads exactly four comma-separated integers, each from 0 to MAX_PIXELS, in the order given:
// "0,88,0,34" fills out with 0, 88, 0 and 34.
bool ParseInsets(const std::string& text, std::array<int, 4>& out)
{
    std::size_t start = 0;
    for (int i = 0; i < 4; ++i) {
        const auto comma = text.find(',', start);
        // The first three parts must be followed by a comma and the fourth must not. "0,88,0" is
        // refused at i = 2, where the comma is missing, and "0,88,0,34,5" at i = 3, where there is
        // one too many.
        if ((i < 3) == (comma == std::string::npos)) {
            return false;
        }
        const std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        int& value = out[static_cast<std::size_t>(i)];
        if (!ParseOptionInteger(part, value) || value < 0 || value > MAX_PIXELS) {
            return false;
        }
        // After the fourth part comma is npos and this sum wraps to 0, but the loop ends there and
        // start is not used again.
        start = comma + 1;
    }
    return true;
}

// YYYY-MM-DD of a real calendar day that a date code can name; a message when it is not one.
std::optional<std::string> ParseDate(const std::string& text, std::array<int, 3>& out)
{
    // The length test comes first because the indexing and the substr calls after it rely on ten
    // characters. It also makes leading zeros compulsory: "2025-3-14" has nine characters and is
    // refused.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-' || !ParseOptionInteger(text.substr(0, 4), out[0]) ||
        !ParseOptionInteger(text.substr(5, 2), out[1]) || !ParseOptionInteger(text.substr(8, 2), out[2]) ||
        !ChallengeMgr::IsValidDate(out[0], out[1], out[2])) {
        return "a calendar date YYYY-MM-DD, for example 2025-03-14";
    }
    // Asked only once the date is known to be real, so a real day outside the codable years gets
    // the message with the year range instead of the one about the format.
    if (!ChallengeMgr::IsCodableDate(out[0], out[1], out[2])) {
        return fmt::format("a date from {}-01-01 to {}-12-31", ChallengeMgr::MIN_CODE_YEAR, ChallengeMgr::MAX_CODE_YEAR);
    }
    return std::nullopt;
}

// YYYY-MM of a real month.
bool ParseMonth(const std::string& text, std::array<int, 2>& out)
{
    // The lower bounds matter because the integer parser accepts a minus sign: "2025--1" has seven
    // characters and a dash in the right place, and its month reads as -1.
    return text.size() == 7 && text[4] == '-' && ParseOptionInteger(text.substr(0, 4), out[0]) &&
           ParseOptionInteger(text.substr(5, 2), out[1]) && out[0] >= 1 && out[0] <= 9999 && out[1] >= 1 && out[1] <= 12;
}

}  // namespace

// This text is kept by hand and is not tied to the branches of ParseGameOptions, so a new option,
// a changed limit or a changed default has to be entered in both places.
std::string GameOptionsHelp()
{
    return "Usage: gecko-getaway [options]\n"
           "  --headless            run without a window (offscreen video, software renderer, dummy audio)\n"
           "  --data-dir DIR        where saved progress, settings and logs live\n"
           "                        (default: $XDG_DATA_HOME/gecko-getaway or ~/.local/share/gecko-getaway)\n"
           "  --size WxH            window size in pixels (default: 9:16 portrait that fits; 750x1334 headless)\n"
           "  --frames N            quit after N frames\n"
           "  --fixed-dt S          advance every frame by S seconds\n"
           "  --screenshot FILE     write a PNG of the last frame\n"
           "  --script FILE         drive the game from a script of input commands\n"
           "  --lang CODE           pretend the system language is CODE (ja, zh-Hant, pt-BR, ...)\n"
           "  --safe-area L,T,R,B   simulate a phone's safe-area insets in pixels\n"
           "  --dev                 developer mode\n"
           "  --showcase            open the interface showcase instead of the home screen\n"
           "  --log-level LEVEL     trace, debug, info, warn, error or off (default: info)\n"
           "  --seed N              seed for the game's random choices\n"
           "  --level N             start main level N straight onto the board\n"
           "  --challenge DATE      start the challenge day DATE (YYYY-MM-DD) straight onto the board\n"
           "  --print-month YYYY-MM print the 42 cells of that month's calendar page and exit\n"
           "  --list-reminders      print the reminders scheduled in the data folder and exit\n"
           "  --autoplay N          play N main levels through the screens, then exit\n"
           "  --kill-after-commit K for crash tests: the game kills itself right after its K-th saved step\n"
           "  --consent ANSWER      the consent question: ask (a window; headless: decline), accept, decline or\n"
           "                        never-answer\n"
           "  --install-source NAME the installer the game reports (default: com.android.vending, the store)\n"
           "  --analytics-endpoint URL  deliver analytics events to this http(s) address\n"
           "  --print-analytics [N] print the last N analytics events of the data folder (default 20) and exit\n"
           "  --ad-fill RATE        share of advert loads that get an advert, 0 to 1 (default 1)\n"
           "  --ad-latency S        seconds an advert takes to load (default 0.5)\n"
           "  --ad-fail-next N      the next N advert loads fail with a network error\n"
           "  --open-window NAME    open the window NAME (as its template is named, e.g. Win_SignWindow)\n"
           "  --export-save FILE    write every saved value to FILE (JSON) and exit\n"
           "  --import-save FILE    check FILE and make it the saved game (the old one is kept) and exit\n"
           "  --help                this text\n";
}

// The first bad argument ends the parse with a message and no options. An option that takes a
// value and is given twice keeps the later one. --help only sets a flag and the walk goes on, so a
// bad argument after it still fails.
GameOptionsResult ParseGameOptions(const std::vector<std::string>& args)
{
    GameOptions o;
    auto fail = [](std::string message) { return GameOptionsResult{std::nullopt, std::move(message)}; };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Fetches the value of the current option and moves the loop's own index past it, so the
        // next turn does not read the value as an option. It takes the next argument as it stands,
        // even one starting with dashes, and returns false when there is none.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--dev") {
            o.dev = true;
        } else if (arg == "--showcase") {
            o.showcase = true;
        } else if (arg == "--data-dir") {
            if (!value(v) || v.empty()) {
                return fail("--data-dir needs a folder");
            }
            o.dataDir = v;
        } else if (arg == "--size") {
            if (!value(v) || !ParseSize(v, o.width, o.height)) {
                return fail("--size needs WIDTHxHEIGHT, for example 750x1334");
            }
        } else if (arg == "--frames") {
            std::uint64_t n = 0;
            // n is unsigned, so a negative count already fails in the parser and only zero needs a
            // test here.
            if (!value(v) || !ParseOptionInteger(v, n) || n == 0) {
                return fail("--frames needs a whole number above 0");
            }
            o.frames = n;
        } else if (arg == "--fixed-dt") {
            double s = 0;
            // ParseSeconds already demands a finite value above zero; only the upper limit belongs
            // to this option.
            if (!value(v) || !ParseSeconds(v, s) || s > 1.0) {
                return fail("--fixed-dt needs seconds above 0 and at most 1, for example 0.016667");
            }
            o.fixedDt = s;
        } else if (arg == "--screenshot") {
            if (!value(v) || v.empty()) {
                return fail("--screenshot needs a file name");
            }
            o.screenshot = v;
        } else if (arg == "--script") {
            if (!value(v) || v.empty()) {
                return fail("--script needs a file");
            }
            o.script = v;
        } else if (arg == "--lang") {
            if (!value(v) || v.empty()) {
                return fail("--lang needs a language code, for example ja or zh-Hant");
            }
            o.lang = v;
        } else if (arg == "--safe-area") {
            if (!value(v) || !ParseInsets(v, o.safeArea)) {
                return fail("--safe-area needs four pixel insets L,T,R,B, for example 0,88,0,34");
            }
        } else if (arg == "--log-level") {
            // The level is parsed here only to check the name; the option keeps the text.
            if (!value(v) || !eng::Log::ParseLevel(v)) {
                return fail("--log-level needs one of trace, debug, info, warn, error, off");
            }
            o.logLevel = v;
        } else if (arg == "--seed") {
            std::uint64_t n = 0;
            // Zero is accepted as a seed, unlike the count of --frames.
            if (!value(v) || !ParseOptionInteger(v, n)) {
                return fail("--seed needs a whole number");
            }
            o.seed = n;
        } else if (arg == "--level") {
            int n = 0;
            if (!value(v) || !ParseOptionInteger(v, n) || n < 1) {
                return fail("--level needs a level number from 1 on");
            }
            o.level = n;
        } else if (arg == "--challenge") {
            std::array<int, 3> date{};
            if (!value(v)) {
                return fail("--challenge needs a calendar date YYYY-MM-DD, for example 2025-03-14");
            }
            // ParseDate returns a message on failure and nothing on success, so entering this
            // branch means the date was refused. Its text is worded to complete "--challenge
            // needs".
            if (const auto problem = ParseDate(v, date)) {
                return fail("--challenge needs " + *problem);
            }
            o.challenge = date;
        } else if (arg == "--print-month") {
            std::array<int, 2> month{};
            if (!value(v) || !ParseMonth(v, month)) {
                return fail("--print-month needs a month YYYY-MM, for example 2025-03");
            }
            o.printMonth = month;
        } else if (arg == "--list-reminders") {
            o.listReminders = true;
        } else if (arg == "--autoplay") {
            int n = 0;
            if (!value(v) || !ParseOptionInteger(v, n) || n < 1 || n > 100000) {
                return fail("--autoplay needs a number of levels from 1 to 100000");
            }
            o.autoplay = n;
        } else if (arg == "--kill-after-commit") {
            std::uint64_t n = 0;
            if (!value(v) || !ParseOptionInteger(v, n) || n == 0) {
                return fail("--kill-after-commit needs a whole number above 0");
            }
            o.killAfterCommit = n;
        } else if (arg == "--consent") {
            if (!value(v) || (v != "ask" && v != "accept" && v != "decline" && v != "never-answer")) {
                return fail("--consent needs ask, accept, decline or never-answer");
            }
            o.consent = v;
        } else if (arg == "--install-source") {
            // Only a missing argument fails. An empty name is a valid answer here, so there is no
            // test for emptiness as with the file options.
            if (i + 1 >= args.size()) {
                return fail("--install-source needs an installer name (it may be empty)");
            }
            o.installSource = args[++i];
        } else if (arg == "--analytics-endpoint") {
            // rfind with position 0 can match only at the start of the text, which makes this a
            // prefix test without searching the rest.
            if (!value(v) || (v.rfind("http://", 0) != 0 && v.rfind("https://", 0) != 0)) {
                return fail("--analytics-endpoint needs an http:// or https:// address");
            }
            o.analyticsEndpoint = v;
        } else if (arg == "--print-analytics") {
            // The count is optional, so the next argument is looked at first and consumed only if
            // it is an integer. With "--print-analytics 5" n becomes 5; with "--print-analytics
            // --dev" the parser leaves n at 20 and --dev is handled on the next turn. A count such
            // as 0 or -3 is consumed and then refused, rather than reported as an unknown option.
            int n = 20;
            if (i + 1 < args.size() && ParseOptionInteger(args[i + 1], n)) {
                ++i;
                if (n < 1) {
                    return fail("--print-analytics needs a count from 1 on");
                }
            }
            o.printAnalytics = n;
        } else if (arg == "--ad-fill") {
            double rate = 0.0;
            // Both ends are allowed: 0 and 1 are valid shares.
            if (!value(v) || !ParseNumberIn(v, 0.0, 1.0, rate)) {
                return fail("--ad-fill needs a share from 0 to 1, for example 0.8");
            }
            o.adFill = rate;
        } else if (arg == "--ad-latency") {
            double seconds = 0.0;
            if (!value(v) || !ParseNumberIn(v, 0.0, 600.0, seconds)) {
                return fail("--ad-latency needs seconds from 0 to 600, for example 1.5");
            }
            o.adLatency = seconds;
        } else if (arg == "--ad-fail-next") {
            int n = 0;
            if (!value(v) || !ParseOptionInteger(v, n) || n < 0) {
                return fail("--ad-fail-next needs a whole number from 0 on");
            }
            o.adFailNext = n;
        } else if (arg == "--open-window") {
            if (!value(v) || v.empty()) {
                return fail("--open-window needs a window name, for example Win_SignWindow");
            }
            o.openWindow = v;
        } else if (arg == "--export-save" || arg == "--import-save") {
            // Both options share one branch; arg picks the name in the message and, below, the
            // field that receives the file.
            if (!value(v) || v.empty()) {
                return fail(fmt::format("{} needs a file", arg));
            }
            (arg == "--export-save" ? o.exportSave : o.importSave) = v;
        } else {
            return fail(fmt::format("unknown option {}", arg));
        }
    }
    // An empty string can stand for "not given" because the loop refuses an empty file name for
    // both options.
    if (!o.exportSave.empty() && !o.importSave.empty()) {
        return fail("--export-save and --import-save cannot be used together");
    }
    if (o.level && o.challenge) {
        return fail("--level and --challenge cannot be used together");
    }
    if (o.autoplay && (o.level || o.challenge || o.showcase || !o.script.empty())) {
        return fail("--autoplay plays from the home screen; it cannot be used with --level, --challenge, --showcase "
                    "or --script");
    }
    // Success carries the options and an empty message, the reverse of what fail builds.
    return {o, {}};
}
