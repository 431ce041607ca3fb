/*
 * Prints two reports on level files: an order that clears one board, or a line of measures per
 * level. Both turn their arguments into entries with LevelFiles::Collect, read them with
 * LevelFiles::ReadLevel and pass the level to the shared analysis. Results go to out and errors to
 * the context's stream, and the return value is the exit code: 2 for wrong usage, 1 for an
 * unreadable or unsolvable level, otherwise 0.
 */
#include "AnalysisCommands.h"

#include <ostream>

#include <fmt/format.h>

#include "LevelFiles.h"
#include "Levels/LevelAnalysis.h"
#include "ToolContext.h"

namespace levelstool {

namespace {

void WriteIndices(std::ostream& out, const std::vector<int>& indices)
{
    // The space goes before each index but the first, so {3, 0, 2} prints as "3 0 2" and an empty
    // list prints nothing.
    for (std::size_t i = 0; i < indices.size(); ++i) {
        out << (i ? " " : "") << indices[i];
    }
}

}  // namespace

int RunSolve(const std::vector<std::string>& args, ToolContext& context, std::ostream& out)
{
    if (args.size() != 1) {
        context.Err() << "usage: gecko-levels solve FILE\n";
        return 2;
    }
    const auto entries = LevelFiles::Collect(args);
    // One argument can still yield several entries or none, so the size is tested before front()
    // is used.
    if (entries.size() != 1 || !entries.front().named) {
        context.Err() << "error: " << args.front() << " is not one level file\n";
        return 2;
    }
    const LevelFiles::Read read = LevelFiles::ReadLevel(entries.front(), context);
    if (!read.level) {
        context.Err() << "error: " << args.front() << " " << read.error << "\n";
        return 1;
    }
    const LevelSolution solution = SolveLevel(*read.level);
    if (!solution.solvable) {
        out << "unsolvable; geckos that can never leave: ";
        WriteIndices(out, solution.stuck);
        out << "\n";
        return 1;
    }
    WriteIndices(out, solution.order);
    out << "\n";
    return 0;
}

int RunStats(const std::vector<std::string>& args, ToolContext& context, std::ostream& out)
{
    if (args.empty()) {
        context.Err() << "usage: gecko-levels stats PATH...\n";
        return 2;
    }
    int status = 0;
    for (const LevelFiles::Entry& entry : LevelFiles::Collect(args)) {
        const LevelFiles::Read read = LevelFiles::ReadLevel(entry, context);
        // Something that is no level is skipped without touching status, while an unreadable level
        // sets it to 1 and the loop goes on to the remaining files.
        if (read.notALevel) {
            continue;
        }
        if (!read.level) {
            context.Err() << "error: " << entry.path.string() << " " << read.error << "\n";
            status = 1;
            continue;
        }
        const LevelMeasures m = MeasureLevel(*read.level);
        out << fmt::format("{} size {}x{} geckos {} occupied {:.3f} free {} chain {} suggests {}\n",
                           entry.path.string(), m.xSize, m.ySize, m.geckos, m.occupiedShare, m.freeAtStart,
                           m.longestBlockerChain, ToString(m.suggested));
    }
    return status;
}

}  // namespace levelstool
