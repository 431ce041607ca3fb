#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

namespace eng {
class RectTransform;
}

// Script verbs for the interface: tap-ui PATH taps the centre of a live element, found by its path from the
// UI root ("Win_MainWindow/Root/PanelRoot/Main/Btn_Play", or with the layer canvas in front).
class UIScriptVerbs {
public:
    // Before the script is read, so its lines are accepted.
    static void Register();

    // The active element at that path, or nullptr.
    static eng::RectTransform* FindElement(std::string_view path);
    // The centre of the element's rectangle in screen pixels (origin lower-left, as input reports).
    static std::optional<glm::vec2> ScreenCentre(const eng::RectTransform& element);

    // What `expect window NAME` and `expect text PATH TEXT` check; a message when the check fails.
    // NAME is the window's template name ("Win_BattleWindow"); TEXT is what the live label at PATH shows.
    static std::optional<std::string> CheckWindowOpen(std::string_view templateName);
    static std::optional<std::string> CheckLabelText(std::string_view path, std::string_view text);
};
