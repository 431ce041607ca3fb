#pragma once

#include <optional>
#include <string>

#include "Board/LevelData.h"

namespace levelgen {

// Levels drawn as text, for hand-made levels and for looking at generated ones. One line per row,
// the top line is the highest y; '.' is an empty cell; a gecko is a 4-connected run of one letter,
// its head in upper case, its body in lower case. A letter may be used again for geckos that do not
// touch. Geckos are numbered by letter, then by the place of their head in reading order.
// Lines starting with ';' are comments.
class LevelSketch {
public:
    static std::optional<LevelData> Parse(const std::string& text, std::string* error = nullptr);
    static std::string Render(const LevelData& level);
};

}  // namespace levelgen
