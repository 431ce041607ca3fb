/*
 * Answers which level file a main level number or a date selects. RunWhich parses the options,
 * loads the progression config, lets LevelGenerator select, and then loads the selected file
 * before printing, so a line of output means that the file gave level data.
 */
#include "WhichCommand.h"

#include <charconv>
#include <ostream>

#include "Levels/LevelGenerator.h"
#include "ToolContext.h"
#include "engine/res/Resources.h"

namespace levelstool {

namespace {

// Accepts a word only if all of it is a number that fits int; "12a" and an empty word give
// nothing. A minus sign passes, so callers check the range.
std::optional<int> Number(std::string_view word)
{
    int value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (word.empty() || ec != std::errc() || end != word.data() + word.size()) {
        return std::nullopt;
    }
    return value;
}

int Usage(ToolContext& context)
{
    context.Err() << "usage: gecko-levels which --main N | --date YYYY-MM-DD [--assets DIR]\n";
    return 2;
}

}  // namespace

std::optional<std::int32_t> DateCodeOf(std::string_view isoDate)
{
    // Fixed length and dash positions make the substr calls below valid and force leading zeros:
    // "2025-3-14" is refused.
    if (isoDate.size() != 10 || isoDate[4] != '-' || isoDate[7] != '-') {
        return std::nullopt;
    }
    const auto year = Number(isoDate.substr(0, 4));
    const auto month = Number(isoDate.substr(5, 2));
    const auto day = Number(isoDate.substr(8, 2));
    // The code keeps just two digits of the year, so without this limit 1925 and 2025 would give
    // the same code.
    if (!year || !month || !day || *year < 2000 || *year > 2099) {
        return std::nullopt;
    }
    // For 2025-03-14 this adds 25 * 10000, 3 * 100 and 14.
    const std::int32_t code = (*year % 100) * 10000 + *month * 100 + *day;
    // The date code decoder knows the calendar; a code it rejects is no real date.
    if (!LevelGenerator::ConvertToDayCount(code)) {
        return std::nullopt;
    }
    return code;
}

int RunWhich(const std::vector<std::string>& args, ToolContext& context, std::ostream& out)
{
    std::optional<std::string> mainLevel;
    std::optional<std::string> date;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // Options come in pairs, so a last word without a value is wrong usage.
        if (i + 1 >= args.size()) {
            return Usage(context);
        }
        const std::string& option = args[i];
        const std::string& value = args[++i];
        if (option == "--main") {
            mainLevel = value;
        } else if (option == "--date") {
            date = value;
        } else if (option == "--assets") {
            eng::Resources::SetRoot(value);
        } else {
            return Usage(context);
        }
    }
    // Equal means both or neither were given; exactly one is required.
    if (mainLevel.has_value() == date.has_value()) {
        return Usage(context);
    }

    // Loading follows the option loop so that --assets has already set the root.
    auto config = LevelProgressionConfig::Load();
    if (!config) {
        context.Err() << "error: no readable LevelProgressionConfig under " << eng::Resources::Root().string()
                      << "\n";
        return 1;
    }
    const LevelSecrets* secrets = context.Secrets();
    // Missing secrets do not end the command here: the generator is built without them, and the
    // load further down decides whether the file can be used.
    const LevelGenerator generator(std::move(*config), secrets ? std::optional<LevelSecrets>(*secrets) : std::nullopt);

    std::optional<LevelGenerator::Selection> selection;
    if (mainLevel) {
        const auto number = Number(*mainLevel);
        if (!number || *number < 1) {
            context.Err() << "error: main level numbers start at 1, not \"" << *mainLevel << "\"\n";
            return 1;
        }
        selection = generator.SelectMainLevel(*number);
    } else {
        const auto code = DateCodeOf(*date);
        if (!code) {
            context.Err() << "error: \"" << *date << "\" is not a date YYYY-MM-DD of the years 2000 to 2099\n";
            return 1;
        }
        // A real date can still have no daily level, which gets its own message with the date.
        selection = generator.SelectChallengeLevel(*code);
        if (!selection) {
            context.Err() << "error: there is no daily level for " << *date << "\n";
            return 1;
        }
    }
    if (!selection) {
        context.Err() << "error: there is no level for that number\n";
        return 1;
    }
    const LevelContainer container = generator.LoadSelection(*selection);
    if (!container.LevelData) {
        context.Err() << "error: level file \"" << selection->path << "\" gives no level data\n";
        return 1;
    }
    out << selection->path << " " << ToString(selection->difficulty) << " " << selection->bucketIdx << " "
        << (selection->isShaped ? "true" : "false") << "\n";
    return 0;
}

}  // namespace levelstool
