#pragma once

#include <optional>
#include <string>

// Script verbs that play the board: tap-gecko I, solve [K], tap-blocked, expect KEY VALUE.
class BoardScriptVerbs {
public:
    // Before the script is read, so its lines are accepted.
    static void Register();

    // The text of a board fact (geckos-left, hearts, state, progress) or a stored preference; nothing when
    // the key names neither.
    static std::optional<std::string> Fact(const std::string& key);
};
