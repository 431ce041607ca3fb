// gecko-levels: the level authoring tool. See Usage() for the commands.
#include <iostream>
#include <string>
#include <vector>

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "AnalysisCommands.h"
#include "CheckCommand.h"
#include "CoverageCommand.h"
#include "CryptCommands.h"
#include "ToolContext.h"
#include "WhichCommand.h"
#include "gen/Commands.h"

namespace {

// Returns 2, the exit code for a misused command line, so a caller can hand the result straight
// back; the help branch drops it.
int Usage()
{
    std::cerr << "usage: gecko-levels COMMAND [ARGS] [--password P --salt S] [--config FILE]\n"
                 "  check PATH...                 validate level files and folders (recursively)\n"
                 "  solve FILE                    a removal order that clears the board\n"
                 "  stats PATH...                 measures of each level\n"
                 "  generate ...                  make a new level\n"
                 "  build-content ...             regenerate the shipped level set\n"
                 "  encrypt IN OUT                encrypt a plain level file\n"
                 "  decrypt IN                    print the JSON of a level file\n"
                 "  password LENGTH               a new random level password\n"
                 "  which --main N | --date YYYY-MM-DD [--assets DIR]\n"
                 "                                the file level selection gives\n"
                 "  coverage [--main-upto N] [--days-from DATE --days-to DATE] [--list] [--plot FILE.svg]\n"
                 "                                what selection makes of the shipped set: unreachable\n"
                 "                                files, repeats, the curve; exit 1 on an unreachable file\n"
                 "The password and salt are the ones built in from config/levels.json, unless a settings\n"
                 "file is named by --config or GECKO_CONFIG, or --password and --salt are given.\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    // Logs go to stderr so that stdout carries only the command's answer.
    spdlog::set_default_logger(spdlog::stderr_color_mt("gecko-levels"));

    if (argc < 2) {
        return Usage();
    }
    const std::string command = argv[1];
    // Skips the program name and the command: "solve a.json --config c.json" leaves a.json,
    // --config and c.json. The argc check above makes argv + 2 a valid start, and with argc at 2
    // the list is simply empty.
    std::vector<std::string> args(argv + 2, argv + argc);
    levelstool::ToolContext context(std::cerr);
    // Runs before the command is looked at, so a false result ends the run with 2 whichever
    // command was named, help included.
    if (!context.TakeOptions(args)) {
        return 2;
    }

    if (command == "check") {
        return levelstool::RunCheck(args, context, std::cout);
    }
    if (command == "solve") {
        return levelstool::RunSolve(args, context, std::cout);
    }
    if (command == "stats") {
        return levelstool::RunStats(args, context, std::cout);
    }
    if (command == "encrypt") {
        return levelstool::RunEncrypt(args, context, std::cout);
    }
    if (command == "decrypt") {
        return levelstool::RunDecrypt(args, context, std::cout);
    }
    if (command == "password") {
        return levelstool::RunPassword(args, context, std::cout);
    }
    if (command == "coverage") {
        return levelstool::RunCoverage(args, context, std::cout);
    }
    if (command == "which") {
        return levelstool::RunWhich(args, context, std::cout);
    }
    // Gets only the arguments: neither the context nor std::cout is handed on, unlike the
    // levelstool commands above.
    if (command == "generate") {
        return levelgen::RunGenerate(args);
    }
    if (command == "build-content") {
        // The secrets are asked for here in this branch only, and passed on by reference once the
        // pointer is known not to be null. Without them the exit code is 1, a failed run, not the
        // 2 of a bad command line.
        const LevelSecrets* secrets = context.Secrets();
        return secrets ? levelgen::RunBuildContent(args, *secrets) : 1;
    }
    // Asking for help is not a mistake, so the exit code is 0, though the text still goes to
    // stderr as in the error cases.
    if (command == "--help" || command == "-h" || command == "help") {
        Usage();
        return 0;
    }
    // The error line comes first, then the command list, and the exit code is the 2 from Usage().
    std::cerr << "error: unknown command \"" << command << "\"\n";
    return Usage();
}
