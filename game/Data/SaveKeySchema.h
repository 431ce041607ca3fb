#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/store/Prefs.h"

// What the game's own store keys may hold, so that a save brought in from outside can be checked before it
// replaces the store. A key the table does not name is let through as it is (parts of the game that are
// newer than the table keep their values).
class SaveKeySchema {
public:
    // Why the entry is refused, or nothing when it is acceptable.
    static std::optional<std::string> Check(const eng::Prefs::Entry& entry);
    // The key is one the table names.
    static bool IsKnown(std::string_view key);

    // '#' in a pattern stands for one or more decimal digits; everything else matches itself.
    static bool Matches(std::string_view pattern, std::string_view key);
};
