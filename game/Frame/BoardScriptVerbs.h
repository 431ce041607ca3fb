#pragma once

#include <functional>
#include <optional>
#include <string>

#include <glm/vec3.hpp>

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
    // has left; failures stop the run as the command's. beforeTap runs before each tap, given the world
    // position of the head about to be tapped (a player answering a guide or moving the view on the way).
    using BeforeTap = std::function<eng::Routine(glm::vec3 head)>;
    static eng::Routine PlaySolution(const eng::ScriptRunner::Command& c, BeforeTap beforeTap = {});
};
