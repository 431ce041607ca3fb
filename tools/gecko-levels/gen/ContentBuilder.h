#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "Levels/LevelSecrets.h"

namespace levelgen {

// build-content: makes every shipped level and the progression config from the content description,
// the same bytes from the same description. Levels are generated in parallel, one seed each (from the
// description's seed and the level's resource path); every level is checked sound and unlike all
// others before anything is written.
class ContentBuilder {
public:
    struct Options {
        std::filesystem::path contentFile;
        std::filesystem::path assetsFolder;  // empty: the game's assets folder
        int jobs = 0;                        // 0: one per core
        bool checkOnly = false;              // lay the content out and report, make and write nothing
    };

    static std::filesystem::path DefaultContentFile();
    // 0 when everything was written; 1 on any fault (nothing is written then).
    static int Run(const Options& options, const LevelSecrets& secrets, std::ostream& out, std::ostream& err);
};

}  // namespace levelgen
