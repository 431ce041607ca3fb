#pragma once

#include <optional>
#include <string>

#include "engine/app/ScriptRunner.h"

// Script verbs that play the board: tap-gecko I, solve [K], tap-blocked, expect KEY VALUE.
class BoardScriptVerbs {
public:
    // Before the script is read, so its lines are accepted.
    static void Register();

    // The text of a board fact (geckos-left, hearts, state, progress) or a stored preference; nothing when
    // the key names neither.
    static std::optional<std::string> Fact(const std::string& key);
    // What solve does: the level on the board cleared in a solver's order, each tap after the last gecko
    // has left; failures stop the run as the command's.
    static eng::Routine PlaySolution(const eng::ScriptRunner::Command& c);
};
