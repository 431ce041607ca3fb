/*
 * Turns the words of the two subcommands into calls on the level builder and the content builder.
 * Generating checks its options, fills a BuildRequest, then builds, validates and writes one
 * level. With --from it parses and validates a drawing instead, and both ways end in Write.
 * Building content needs little checking here and hands the rest to ContentBuilder::Run. The exit
 * code parts two kinds of trouble: 2 for bad arguments, printed with the usage, and 1 for work
 * that failed.
 */
#include "gen/Commands.h"

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Levels/LevelAnalysis.h"
#include "gen/CommandArgs.h"
#include "gen/ContentBuilder.h"
#include "gen/LevelBuilder.h"
#include "gen/LevelSketch.h"
#include "gen/ShapeMask.h"

namespace levelgen {

namespace {

// Returns the exit code as well as printing, so a failed check can end the command in one return
// statement.
int GenerateUsage(const std::string& error)
{
    if (!error.empty()) {
        std::cerr << "error: " << error << "\n";
    }
    std::cerr << "usage: gecko-levels generate --out FILE (--size WxH | --shape NAME [--size WxH])\n"
                 "         [--seed S] [--geckos N] [--difficulty Normal|Hard|SuperHard|Nightmare]\n"
                 "         [--shapes DIR] [--fill SHARE] [--sketch]\n"
                 "       gecko-levels generate --out FILE --from SKETCH [--sketch]\n"
                 "  Writes a new level (plain JSON) that is solvable by construction, or the level\n"
                 "  drawn in a text sketch (letters; the head in upper case), checked.\n"
                 "  --shape fills a mask from the shapes folder (" +
                     ShapeMask::DefaultFolder().string() +
                     ") instead of a rectangle; --fill covers about that share (0.1 to 1) of the\n"
                     "  board and no more; --sketch also prints the board.\n";
    return 2;
}

int BuildUsage(const std::string& error)
{
    if (!error.empty()) {
        std::cerr << "error: " << error << "\n";
    }
    std::cerr << "usage: gecko-levels build-content [--content FILE] [--out ASSETS_DIR] [--jobs N] [--check]\n"
                 "  Regenerates every shipped level and LevelProgressionConfig from the content\n"
                 "  description (default " +
                     ContentBuilder::DefaultContentFile().string() +
                     ") into the assets folder. --check lays the content out and reports how\n"
                     "  level selection meets it (unreachable files, the first repeat) without making levels.\n";
    return 2;
}

// Expects a level that has already passed ValidateLevel; both callers check it first. The summary
// is measured afresh from the level, so drawn and generated levels report alike.
int Write(const LevelData& level, const std::string& out, bool sketch)
{
    std::ofstream file(out, std::ios::binary | std::ios::trunc);
    file << level.ToJsonText();
    // Closing flushes the buffer, so the single test below catches a failed open, a failed write
    // and a full disk.
    file.close();
    if (!file) {
        std::cerr << "error: cannot write " << out << "\n";
        return 1;
    }
    const LevelMeasures m = MeasureLevel(level);
    std::cout << fmt::format("{}: {}x{}, {} geckos, {:.0f}% occupied, {} free at start, chain {}, suggests {}\n", out,
                             m.xSize, m.ySize, m.geckos, m.occupiedShare * 100.0, m.freeAtStart,
                             m.longestBlockerChain, ToString(m.suggested));
    if (sketch) {
        std::cout << LevelSketch::Render(level);
    }
    return 0;
}

// A drawing can fail in two ways: Parse cannot read it and explains through why, or it parses into
// a level that breaks a rule of ValidateLevel. Both give 1 and leave the output file untouched.
int FromSketch(const std::string& from, const std::string& out, bool sketch)
{
    std::ifstream in(from, std::ios::binary);
    if (!in) {
        std::cerr << "error: cannot read " << from << "\n";
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    const auto level = LevelSketch::Parse(text.str(), &why);
    if (!level) {
        std::cerr << "error: " << from << ": " << why << "\n";
        return 1;
    }
    if (const auto fault = ValidateLevel(*level)) {
        std::cerr << "error: " << from << ": " << *fault << "\n";
        return 1;
    }
    return Write(*level, out, sketch);
}

}  // namespace

// The checks run from cheap to costly, and the output file is opened only in Write, so a rejected
// request leaves an existing file as it was.
int RunGenerate(const std::vector<std::string>& args)
{
    CommandArgs a(args, {"--seed", "--size", "--shape", "--geckos", "--difficulty", "--out", "--shapes", "--from",
                         "--fill"},
                  {"--sketch"});
    if (!a.Error().empty()) {
        return GenerateUsage(a.Error());
    }
    const auto out = a.Value("--out");
    if (!out || out->empty()) {
        return GenerateUsage("--out FILE is needed");
    }
    // A drawing fixes the whole level, so this branch leaves before the other options are read;
    // --size, --seed or --geckos beside --from are accepted but have no effect.
    if (const auto from = a.Value("--from")) {
        return FromSketch(*from, *out, a.Has("--sketch"));
    }
    // Number reports bad text through the error, not the return value: an empty result alone could
    // also mean the option was absent. One check after both calls is enough, because the first
    // error is kept.
    const auto seed = a.Number("--seed");
    const auto geckos = a.Number("--geckos");
    if (!a.Error().empty()) {
        return GenerateUsage(a.Error());
    }
    // The seed is cast to an unsigned type further down, where -1 would wrap round to
    // 18446744073709551615.
    if (seed && *seed < 0) {
        return GenerateUsage("--seed must not be negative");
    }
    LevelDifficulty difficulty = LevelDifficulty::Normal;
    if (const auto d = a.Value("--difficulty")) {
        const auto parsed = ParseLevelDifficulty(*d);
        if (!parsed) {
            return GenerateUsage("unknown difficulty \"" + *d + "\"");
        }
        difficulty = *parsed;
    }
    std::optional<std::pair<int, int>> size;
    if (const auto s = a.Value("--size")) {
        size = ParseBoardSize(*s);
        if (!size) {
            return GenerateUsage("--size needs WxH with both sides from 1 to 1000, not \"" + *s + "\"");
        }
    }

    BuildRequest request;
    if (const auto shape = a.Value("--shape")) {
        const auto folder = a.Value("--shapes").value_or(ShapeMask::DefaultFolder().string());
        std::string why;
        const auto mask = ShapeMask::LoadNamed(folder, *shape, &why);
        if (!mask) {
            // A mistyped shape name is answered with the names the folder does hold, when there
            // are some.
            const auto names = ShapeMask::Names(folder);
            if (!names.empty()) {
                why += "\nshapes: " + fmt::format("{}", fmt::join(names, " "));
            }
            return GenerateUsage(why);
        }
        // Without --size the shape keeps the size it was loaded with.
        request.mask = size ? mask->Scaled(size->first, size->second) : *mask;
    } else if (size) {
        request.mask = ShapeMask::Rectangle(size->first, size->second);
    } else {
        return GenerateUsage("--size WxH or --shape NAME is needed");
    }
    // Counts two cells for each gecko, so a mask of 25 inside cells has room for at most 12.
    const int room = request.mask.InsideCount() / 2;
    if (room < 1) {
        return GenerateUsage("the board has no room for a gecko");
    }
    if (geckos && (*geckos < 1 || *geckos > room)) {
        return GenerateUsage(fmt::format("--geckos must be from 1 to {} on this board", room));
    }
    if (const auto fill = a.Value("--fill")) {
        char* end = nullptr;
        const double share = std::strtod(fill->c_str(), &end);
        // Three tests: nothing was parsed, something follows the number (as in "0.5x"), or the
        // share is out of range. The range is written as a negated "inside" test because strtod
        // also reads "nan", which fails every comparison and so is refused here.
        if (end == fill->c_str() || *end != '\0' || !(share >= 0.1 && share <= 1.0)) {
            return GenerateUsage("--fill needs a share from 0.1 to 1, not \"" + *fill + "\"");
        }
        request.fill = share;
    }
    // 0 stands for "not given"; a given count cannot be 0 after the range check above, which also
    // makes the cast to int fit.
    request.geckos = geckos ? static_cast<int>(*geckos) : 0;
    request.difficulty = difficulty;
    // The default seed is fixed, so leaving out --seed asks for the same level on every run with
    // the same options.
    request.seed = seed ? static_cast<std::uint64_t>(*seed) : 1;

    const BuildResult result = LevelBuilder::Build(request);
    // The builder's result is checked like a drawn level before anything is written.
    if (const auto fault = ValidateLevel(result.level)) {
        std::cerr << "error: the generated level is not sound: " << *fault << "\n";
        return 1;
    }
    return Write(result.level, *out, a.Has("--sketch"));
}

// The constructor's error is not tested on its own: Number keeps an earlier error in place, so the
// one check after it covers unknown words and a bad --jobs alike.
int RunBuildContent(const std::vector<std::string>& args, const LevelSecrets& secrets)
{
    CommandArgs a(args, {"--content", "--out", "--jobs"}, {"--check"});
    const auto jobs = a.Number("--jobs");
    if (!a.Error().empty()) {
        return BuildUsage(a.Error());
    }
    if (jobs && (*jobs < 1 || *jobs > 256)) {
        return BuildUsage("--jobs must be from 1 to 256");
    }
    ContentBuilder::Options options;
    options.contentFile = a.Value("--content").value_or(ContentBuilder::DefaultContentFile().string());
    // Without --out the folder stays empty, which Run takes to mean the game's own assets folder.
    if (const auto out = a.Value("--out")) {
        options.assetsFolder = *out;
    }
    // 0 lets Run choose the thread count. The range check above refuses a typed 0, so it can only
    // come from a missing option.
    options.jobs = jobs ? static_cast<int>(*jobs) : 0;
    options.checkOnly = a.Has("--check");
    return ContentBuilder::Run(options, secrets, std::cout, std::cerr);
}

}  // namespace levelgen
