#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/anim/Routine.h"

namespace eng {

// Drives a run from a text file of input commands, one per line, '#' starting a comment:
//   wait SECONDS | frames N | tap X Y | drag X1 Y1 X2 Y2 SECONDS | wheel DY | focus-lost |
//   screenshot FILE | quit       (and the verbs the game registers)
// Positions are screen pixels with the origin at the top-left, as in a screenshot.
class ScriptRunner {
public:
    struct Command {
        int line = 0;
        std::string verb;
        std::vector<std::string> args;
    };
    struct Verb {
        int minArgs = 0;
        int maxArgs = 0;
        // Checks the arguments when the script is read; a message means the line is refused.
        std::function<std::optional<std::string>(const Command&)> check;
        std::function<Routine(const Command&)> run;
    };

    static void RegisterVerb(const std::string& name, Verb verb);
    static bool HasVerb(const std::string& name);

    // Reads and checks the whole script; an error names the file and line.
    static std::optional<std::string> Load(const std::filesystem::path& file, std::vector<Command>& out);
    static std::optional<std::string> Parse(const std::string& text, const std::string& source,
                                            std::vector<Command>& out);

    // Runs the commands as a routine; quitWhenDone ends the app after the last one.
    static void Start(std::vector<Command> commands, bool quitWhenDone);
    static bool Running();
    static bool Failed();

    // Stops the run: logs the message with the line, quits with a non-zero exit code.
    static void Fail(const Command& command, const std::string& message);

    // Argument helpers for verbs. Number: any finite number. Float: one that fits the float it is used as.
    // WholeNumber: a whole number from lo to hi (so it fits the integer it is read into).
    static std::optional<double> Number(const std::string& text);
    static std::optional<float> Float(const std::string& text);
    static std::optional<std::int64_t> WholeNumber(const std::string& text, std::int64_t lo, std::int64_t hi);
    static glm::vec2 ToInputPosition(glm::vec2 topLeftPixels);
};

}  // namespace eng
