#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// The readers of outside data, each driven by arbitrary bytes: a level file's JSON, a level file as shipped (plain
// or gzip + AES), a reference table, an object template, an input script. A reader gives up on bad input with a
// logged error; a crash, a sanitizer report or an escaping exception is a fault in it. libFuzzer drives them in the
// fuzzing build (tools/fuzz); the suite replays every input that ever broke one (tests/fuzz).
class FuzzTargets {
public:
    using Run = void (*)(std::span<const std::uint8_t> data);
    struct Target {
        const char* name;
        Run run;
        // Where its seed inputs come from, under the assets folder (files with these extensions).
        const char* seedFolder;
        const char* seedExtensions;
    };

    static std::span<const Target> All();
    static const Target* Find(std::string_view name);

    // Once per process before the first input: logging kept quiet, a headless screen for templates that draw.
    static void Prepare();

    static void LevelReader(std::span<const std::uint8_t> data);
    static void ContainerReader(std::span<const std::uint8_t> data);
    static void TableParser(std::span<const std::uint8_t> data);
    static void TemplateReader(std::span<const std::uint8_t> data);
    static void ScriptReader(std::span<const std::uint8_t> data);
};
