/*
 * Reports which level files the main sequence and the daily calendar draw, and whether their
 * measures match their labels. RunCoverage takes the picks from LevelCoverage and measures each
 * distinct file once; ReportMain, ReportDays and the plot then work from that one map, keyed by
 * path. Options must be taken before the config is loaded, because --assets changes the root it is
 * loaded from. The exit code is 0 only when no shipped file is unreachable, the daily labels agree
 * and a requested plot was written.
 */
#include "CoverageCommand.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <mutex>
#include <ostream>
#include <set>

#include <fmt/format.h>

#include "CoveragePlot.h"
#include "Levels/LevelAnalysis.h"
#include "Levels/LevelCoverage.h"
#include "ParallelFor.h"
#include "ToolContext.h"
#include "WhichCommand.h"
#include "engine/res/Resources.h"

namespace levelstool {

namespace {

constexpr std::int32_t HUNDRED = 100;
constexpr std::int32_t EARLY_LEVELS = 500;  // boards players meet in their first weeks
// Limits the lines listed for mislabelled daily files and for unreachable files; the totals
// printed with them are not cut.
constexpr std::size_t SHOWN = 10;

struct Options {
    // The optional fields stay empty when not given, since their defaults depend on a config that
    // isn't loaded yet.
    std::optional<std::int32_t> mainUpTo;
    std::optional<std::int32_t> daysFrom;
    std::optional<std::int32_t> daysTo;
    bool list = false;
    std::string plot;
};

// Prints the reason above the syntax and returns the exit code for wrong usage, so the caller can
// return it directly.
int Usage(ToolContext& context, const std::string& why)
{
    context.Err() << "error: " << why << "\n"
                  << "usage: gecko-levels coverage [--main-upto N] [--days-from YYYY-MM-DD --days-to YYYY-MM-DD]\n"
                     "                              [--list] [--plot FILE.svg] [--assets DIR]\n";
    return 2;
}

// The whole word must be a number from 1 that fits 32 bits: "12" gives 12, while "", "0", "-3",
// "12x" and "99999999999" give nothing. from_chars stops at the first foreign character without an
// error, hence the test that it reached the end.
std::optional<std::int32_t> Count(const std::string& word)
{
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size() || value < 1) {
        return std::nullopt;
    }
    return value;
}

// Returns why the arguments are refused, or nothing when they are accepted. Options take effect as
// they are met, so the last of a repeated option wins, and --assets has already changed the root
// even if a later word is refused.
std::optional<std::string> TakeOptions(const std::vector<std::string>& args, Options& options, ToolContext& context)
{
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& word = args[i];
        if (word == "--list") {
            options.list = true;
            continue;
        }
        // Only --list stands alone, so any other last word is reported as lacking a value, an
        // unknown one included.
        if (i + 1 >= args.size()) {
            return word + " needs a value";
        }
        // Moves i onto the value, so the loop's own step lands on the next option.
        const std::string& value = args[++i];
        if (word == "--main-upto") {
            options.mainUpTo = Count(value);
            if (!options.mainUpTo) {
                return "--main-upto needs a level number from 1, not \"" + value + "\"";
            }
        } else if (word == "--days-from" || word == "--days-to") {
            const auto code = DateCodeOf(value);
            if (!code) {
                return word + " needs a date YYYY-MM-DD of the years 2000 to 2099, not \"" + value + "\"";
            }
            (word == "--days-from" ? options.daysFrom : options.daysTo) = code;
        } else if (word == "--plot") {
            options.plot = value;
        } else if (word == "--assets") {
            eng::Resources::SetRoot(value);
        } else {
            return "unknown option " + word;
        }
    }
    (void)context;
    // One bound alone is refused; with neither, RunCoverage falls back to its default span.
    if (options.daysFrom.has_value() != options.daysTo.has_value()) {
        return "--days-from and --days-to go together";
    }
    return std::nullopt;
}

// The measures of every file the report needs, each file opened once.
std::map<std::string, std::optional<LevelMeasures>> Measure(const LevelGenerator& generator,
                                                            const std::set<std::string>& paths)
{
    // Fixed positions let each worker write only its own element. The map can't be filled from
    // several threads at once, so it is built afterwards, on the calling thread.
    const std::vector<std::string> list(paths.begin(), paths.end());
    std::vector<std::optional<LevelMeasures>> measures(list.size());
    ParallelFor(list.size(), [&](std::size_t i) {
        LevelGenerator::Selection selection;
        selection.path = list[i];
        const LevelContainer container = generator.LoadSelection(selection);
        // A file that doesn't load leaves its element empty, but its path still becomes a key of
        // the map, so lookups with at() find it.
        if (container.LevelData) {
            measures[i] = MeasureLevel(*container.LevelData);
        }
    });
    std::map<std::string, std::optional<LevelMeasures>> out;
    for (std::size_t i = 0; i < list.size(); ++i) {
        out.emplace(list[i], measures[i]);
    }
    return out;
}

// Sums each row in a first pass and divides in a second. The mix counts every pick, but the
// averages cover only picks whose file could be measured, which is why measured is kept apart. A
// file drawn by two levels counts twice.
std::vector<HundredLevels> PerHundred(const std::vector<LevelCoverage::MainPick>& picks,
                                      const std::map<std::string, std::optional<LevelMeasures>>& measures)
{
    std::vector<HundredLevels> rows;
    std::vector<int> measured;
    for (const LevelCoverage::MainPick& pick : picks) {
        // Levels start at 1, so 1 to 100 fall in row 0 and 101 opens row 1; without the
        // subtraction, level 100 would already land in row 1.
        const auto r = static_cast<std::size_t>((pick.level - 1) / HUNDRED);
        // Only the row just reached gets its first level set, so picks must come in ascending
        // order and not jump over a whole hundred.
        if (rows.size() <= r) {
            rows.resize(r + 1);
            measured.resize(r + 1, 0);
            rows[r].first = static_cast<std::int32_t>(r) * HUNDRED + 1;
        }
        HundredLevels& row = rows[r];
        // Overwritten by each pick, so a row that ends early shows its real end, such as 201 to
        // 250.
        row.last = pick.level;
        // The enumerator's number is the column, so the order of LevelDifficulty has to match the
        // headings ReportMain prints.
        ++row.mix[static_cast<std::size_t>(pick.selection.difficulty)];
        const auto it = measures.find(pick.selection.path);
        if (it != measures.end() && it->second) {
            const LevelMeasures& m = *it->second;
            row.geckos += m.geckos;
            row.freeAtStart += m.freeAtStart;
            // Averages the share of each level rather than dividing the totals: 2 free of 4 and 1
            // free of 10 give (0.5 + 0.1) / 2 = 0.3, not 3 / 14. A board without geckos adds 0.
            row.freeShare += m.geckos > 0 ? static_cast<double>(m.freeAtStart) / m.geckos : 0.0;
            row.longestChain += m.longestBlockerChain;
            row.density += m.occupiedShare;
            ++measured[r];
        }
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // At least 1, so a row with no measured file comes out as zeros instead of a division by
        // zero.
        const double n = std::max(1, measured[r]);
        rows[r].geckos /= n;
        rows[r].freeAtStart /= n;
        rows[r].freeShare /= n;
        rows[r].longestChain /= n;
        rows[r].density /= n;
    }
    return rows;
}

std::string Board(const LevelMeasures& m) { return fmt::format("{}x{}", m.xSize, m.ySize); }

void ReportMain(std::ostream& out, const LevelProgressionConfig& config, const std::vector<LevelCoverage::MainPick>& picks,
                const std::map<std::string, std::optional<LevelMeasures>>& measures)
{
    // The chain follows the onboarding levels: 10 onboarding names and 40 chain entries put its
    // end at level 50.
    const std::int32_t chainEnd = static_cast<std::int32_t>(config.OnboardingLevelNames.size() +
                                                            config.DifficultyChain.Counts.size());
    out << fmt::format("Main levels 1 to {}: {} onboarding, a chain of {} (to level {}), then {} for ever\n",
                       picks.empty() ? 0 : picks.back().level, config.OnboardingLevelNames.size(),
                       config.DifficultyChain.Counts.size(), chainEnd,
                       config.DifficultyChain.Counts.empty() ? "nothing"
                                                             : ToString(config.DifficultyChain.Counts.back().Difficulty));
    if (const auto repeat = LevelCoverage::FirstRepeat(picks)) {
        out << fmt::format("  first repeat: level {} uses {}, first used by level {}\n", repeat->level, repeat->path,
                           repeat->earlier);
    } else {
        out << "  first repeat: none in these levels\n";
    }
    const LevelCoverage::Stretch stretch = LevelCoverage::LongestWithoutRepeat(picks);
    out << fmt::format("  longest stretch without a repeat: levels {} to {} ({} levels)\n", stretch.first, stretch.last,
                       stretch.Length());

    const LevelCoverage::MainPick* largest = nullptr;
    const LevelCoverage::MainPick* largestEarly = nullptr;
    // An unmeasured file has 0 cells and so loses to any measured board. Each picked path must be
    // a key of measures, or at() throws. The width is widened before the multiplication.
    const auto cells = [&](const LevelCoverage::MainPick* pick) {
        const auto& m = measures.at(pick->selection.path);
        return m ? static_cast<long>(m->xSize) * m->ySize : 0L;
    };
    for (const LevelCoverage::MainPick& pick : picks) {
        // Strictly greater, so among boards of equal size the earliest pick stays, which the words
        // "first at level" below rely on.
        if (!largest || cells(&pick) > cells(largest)) {
            largest = &pick;
        }
        if (pick.level < EARLY_LEVELS && (!largestEarly || cells(&pick) > cells(largestEarly))) {
            largestEarly = &pick;
        }
    }
    // The first pick becomes the largest even when it has no measures, so they are tested again
    // before use.
    if (largest && measures.at(largest->selection.path)) {
        const LevelMeasures& m = *measures.at(largest->selection.path);
        out << fmt::format("  largest board: {} with {} geckos, first at level {} ({})\n", Board(m), m.geckos,
                           largest->level, largest->selection.path);
    }
    if (largestEarly && measures.at(largestEarly->selection.path)) {
        const LevelMeasures& m = *measures.at(largestEarly->selection.path);
        out << fmt::format("  largest board before level {}: {} with {} geckos, at level {} ({})\n", EARLY_LEVELS,
                           Board(m), m.geckos, largestEarly->level, largestEarly->selection.path);
    }

    out << "  per hundred levels: labels Normal/Hard/SuperHard/Nightmare, then the averages of geckos, geckos free "
           "at the start (and their share), longest blocker chain, density\n";
    for (const HundredLevels& row : PerHundred(picks, measures)) {
        out << fmt::format("    {:>5}-{:<5} {:>3} {:>3} {:>3} {:>3}   {:7.1f} {:6.1f} ({:4.2f}) {:6.1f} {:6.3f}\n", row.first,
                           row.last, row.mix[0], row.mix[1], row.mix[2], row.mix[3], row.geckos, row.freeAtStart,
                           row.freeShare, row.longestChain, row.density);
    }

    // A bucket's label is what players read; the measures should say the same.
    std::map<LevelDifficulty, std::pair<int, int>> truth;  // label -> (files that agree, files)
    std::set<std::string> counted;
    for (const LevelCoverage::MainPick& pick : picks) {
        // A negative bucketIdx means there is no bucket label to compare. That test comes first,
        // so a file met outside a bucket isn't marked as counted and can still be judged when a
        // bucket draws it later.
        if (pick.selection.bucketIdx < 0 || !counted.insert(pick.selection.path).second) {
            continue;
        }
        const auto& m = measures.at(pick.selection.path);
        // The first file of a label creates its pair as {0, 0}, and the two names refer straight
        // into the map.
        auto& [agree, files] = truth[pick.selection.difficulty];
        ++files;
        // A file without measures adds to the files but never to those that agree.
        agree += m && m->suggested == pick.selection.difficulty ? 1 : 0;
    }
    out << "  labels by measure:";
    for (const auto& [label, counts] : truth) {
        out << fmt::format(" {} {} of {}{}", ToString(label), counts.first, counts.second,
                           label == truth.rbegin()->first ? "\n" : ",");
    }
}

// True when every daily file measures as the label its day shows.
bool ReportDays(std::ostream& out, const LevelProgressionConfig& config, const std::vector<LevelCoverage::DayPick>& days,
                const std::map<std::string, std::optional<LevelMeasures>>& measures)
{
    // The chosen days affect only this heading. The labels below are checked over the whole daily
    // list, so the result doesn't change with --days-from and --days-to.
    if (!days.empty()) {
        out << fmt::format("Days {} to {}: {} days, entries {} to {} of the daily list of {}\n",
                           LevelCoverage::IsoDate(days.front().dateCode), LevelCoverage::IsoDate(days.back().dateCode),
                           days.size(),
                           std::min_element(days.begin(), days.end(), [](auto& a, auto& b) { return a.index < b.index; })->index,
                           std::max_element(days.begin(), days.end(), [](auto& a, auto& b) { return a.index < b.index; })->index,
                           config.DailyLevelNames.size());
    }
    std::vector<std::string> wrong;
    // Indexed by the number of the LevelDifficulty value, which must therefore lie between 0 and
    // 3.
    std::array<int, 4> labels{};
    for (std::size_t k = 0; k < config.DailyLevelNames.size(); ++k) {
        // The label comes from the entry's position in the list, so moving a file within
        // DailyLevelNames can change the label it is held to.
        const LevelDifficulty label = LevelGenerator::GetChallengeDifficulty(static_cast<std::int32_t>(k));
        ++labels[static_cast<std::size_t>(label)];
        const auto it = measures.find(config.DailyLevelNames[k]);
        // A file that couldn't be measured counts as disagreeing and is listed as measuring
        // "nothing".
        const bool agrees = it != measures.end() && it->second && it->second->suggested == label;
        if (!agrees) {
            wrong.push_back(fmt::format("{} shows {} but measures {}", config.DailyLevelNames[k], ToString(label),
                                        it != measures.end() && it->second ? ToString(it->second->suggested) : "nothing"));
        }
    }
    // An empty daily list also ends here and counts as agreeing.
    if (wrong.empty()) {
        out << fmt::format("  labels by measure: all {} daily files measure as their days show ({} SuperHard, {} Nightmare)\n",
                           config.DailyLevelNames.size(), labels[2], labels[3]);
        return true;
    }
    out << fmt::format("  labels by measure: {} of {} daily files measure another difficulty than their days show\n",
                       wrong.size(), config.DailyLevelNames.size());
    for (std::size_t i = 0; i < wrong.size() && i < SHOWN; ++i) {
        out << "    " << wrong[i] << "\n";
    }
    return false;
}

}  // namespace

int RunCoverage(const std::vector<std::string>& args, ToolContext& context, std::ostream& out)
{
    Options options;
    if (const auto why = TakeOptions(args, options, context)) {
        return Usage(context, *why);
    }
    auto config = LevelProgressionConfig::Load();
    if (!config) {
        context.Err() << "error: no readable LevelProgressionConfig under " << eng::Resources::Root().string() << "\n";
        return 1;
    }
    // May be null; the generator is then built without secrets and the report still runs. A file
    // that fails to load merely has no measures.
    const LevelSecrets* secrets = context.Secrets();
    const LevelGenerator generator(*config, secrets ? std::optional<LevelSecrets>(*secrets) : std::nullopt);
    const LevelCoverage coverage(generator);

    // By default the report stops where the chain does, but it asks for at least one level even
    // when the config has neither onboarding nor chain entries.
    const std::int32_t upTo = options.mainUpTo.value_or(
        std::max<std::int32_t>(1, static_cast<std::int32_t>(config->OnboardingLevelNames.size() +
                                                            config->DifficultyChain.Counts.size())));
    const std::vector<LevelCoverage::MainPick> picks = coverage.MainLevels(upTo);
    // Without dates the span runs from day 0 to the last new day that coverage gives.
    const std::vector<LevelCoverage::DayPick> days =
        coverage.Days(options.daysFrom.value_or(LevelCoverage::DateCodeOfDay(0)),
                      options.daysTo.value_or(coverage.LastNewDay()));

    // A set, so a path listed twice counts once in the total of shipped files.
    std::set<std::string> shipped;
    for (const std::string& path : eng::Resources::List("Levels", eng::ResourceKind::Bytes)) {
        shipped.insert(path);
    }
    // Takes in the full daily list, not just the chosen days, because ReportDays judges all of it.
    // The main picks must all be added too, since ReportMain looks each one up with at().
    std::set<std::string> toMeasure(config->DailyLevelNames.begin(), config->DailyLevelNames.end());
    for (const LevelCoverage::MainPick& pick : picks) {
        toMeasure.insert(pick.selection.path);
    }
    const auto measures = Measure(generator, toMeasure);

    if (options.list) {
        for (const LevelCoverage::MainPick& pick : picks) {
            out << fmt::format("main {} {} {}{}\n", pick.level, pick.selection.path, ToString(pick.selection.difficulty),
                               pick.selection.isShaped ? " shaped" : "");
        }
        for (const LevelCoverage::DayPick& day : days) {
            out << fmt::format("day {} {} {}\n", LevelCoverage::IsoDate(day.dateCode), day.selection.path,
                               ToString(day.selection.difficulty));
        }
    }
    ReportMain(out, *config, picks, measures);
    // Kept until the end, so a wrong label doesn't stop the unreachable files from being listed or
    // the plot from being written.
    const bool daysTrue = ReportDays(out, *config, days, measures);

    const std::vector<std::string> unreachable = coverage.Unreachable({shipped.begin(), shipped.end()});
    out << fmt::format("Unreachable: {} of {} shipped files\n", unreachable.size(), shipped.size());
    for (std::size_t i = 0; i < unreachable.size() && i < SHOWN; ++i) {
        out << "  " << unreachable[i] << "\n";
    }
    if (unreachable.size() > SHOWN) {
        out << fmt::format("  and {} more\n", unreachable.size() - SHOWN);
    }
    if (!options.plot.empty()) {
        // Whole hundreds only: a short last row would not say much.
        std::vector<HundredLevels> rows = PerHundred(picks, measures);
        // With 250 levels the last row has 250 - 201 + 1 = 50 and is dropped. A single row stays
        // even when short, so a run of 50 levels still has something to plot.
        if (rows.size() > 1 && rows.back().last - rows.back().first + 1 < HUNDRED) {
            rows.pop_back();
        }
        // An empty string means the plot was written. By this point the text report is already
        // out, so a failure here costs only the plot and the exit code.
        if (const std::string fault = CoveragePlot::Write(options.plot, rows); !fault.empty()) {
            context.Err() << "error: " << fault << "\n";
            return 1;
        }
    }
    return unreachable.empty() && daysTrue ? 0 : 1;
}

}  // namespace levelstool
