// Renders the game's sound effects and music loop as 16-bit mono WAV files.
//   sfx-synth --out DIR [--music-rate HZ]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "Effects.h"
#include "Music.h"

namespace {

// Effects are rendered at this fixed rate; --music-rate changes only the music loop.
constexpr int EFFECT_RATE = 44100;

struct Recipe {
    const char* name;
    std::function<sfx::Wave(int)> make;
};

int Usage()
{
    std::fprintf(stderr, "usage: sfx-synth --out DIR [--music-rate HZ]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    std::filesystem::path outDir;
    int musicRate = 44100;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // An option given last, with no value after it, fails this test and ends in the usage
        // message.
        if (arg == "--out" && i + 1 < argc) {
            outDir = argv[++i];
        } else if (arg == "--music-rate" && i + 1 < argc) {
            musicRate = std::atoi(argv[++i]);
        } else {
            return Usage();
        }
    }
    // A missing --out leaves the path empty. Text that is not a number makes atoi return 0, which
    // the lower bound turns away.
    if (outDir.empty() || musicRate < 8000 || musicRate > 96000) {
        return Usage();
    }
    // The error_code overload reports failure without throwing. The code is not examined here; an
    // unusable directory shows up when the files are opened for writing.
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);

    const std::vector<Recipe> effects{
        {"Tap", sfx::Effects::Tap},
        {"Move2", sfx::Effects::Move2},
        {"Mistake", sfx::Effects::Mistake},
        {"Complete", sfx::Effects::Complete},
        {"LevelFail", sfx::Effects::LevelFail},
    };
    // One failed file clears this flag but does not stop the rest from being rendered. The exit
    // status is then 1, as against 2 for bad arguments.
    bool ok = true;
    const auto write = [&](const std::string& name, const sfx::Wave& wave) {
        const auto file = outDir / (name + ".wav");
        if (!wave.WriteWav(file)) {
            std::fprintf(stderr, "cannot write %s\n", file.string().c_str());
            ok = false;
            return;
        }
        std::printf("%-10s %6.3f s  peak %.3f\n", name.c_str(), wave.Seconds(), static_cast<double>(wave.Peak()));
    };
    for (const Recipe& r : effects) {
        write(r.name, r.make(EFFECT_RATE));
    }
    write("BGM", sfx::MusicLoop(musicRate));
    return ok ? 0 : 1;
}
