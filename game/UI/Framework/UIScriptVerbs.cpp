/*
 * Lets a script tap the interface and check what it shows. Register adds tap-ui to the
 * ScriptRunner; TapUI then resolves the path with FindElement, takes the point from ScreenCentre
 * and sends simulated mouse input over several frames. The checks return nullopt on success and a
 * message on failure. CheckLabelText shares FindElement with the tap, so both work on active
 * elements only, while CheckWindowOpen asks WindowMgr.
 */
#include "UI/Framework/UIScriptVerbs.h"

#include <fmt/format.h>
#include <glm/mat4x4.hpp>
#include <spdlog/spdlog.h>

#include "engine/app/ScriptRunner.h"
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISpace.h"
#include "UI/Framework/UIRootTwoD.h"
#include "UI/Framework/WindowMgr.h"

namespace {

using UiVerbCommand = eng::ScriptRunner::Command;

// Searches the world instead of calling UIRootTwoD::Ensure, so that a mere lookup never creates a
// root.
eng::GameObject* FindUIRoot()
{
    UIRootTwoD* root = eng::World::Get().FindObjectOfType<UIRootTwoD>(true);
    return root ? &root->gameObject() : nullptr;
}

// The command is held by reference across the waits, so it must outlive the routine.
eng::Routine TapUI(const UiVerbCommand& c)
{
    eng::RectTransform* element = UIScriptVerbs::FindElement(c.args[0]);
    if (!element) {
        eng::ScriptRunner::Fail(c, fmt::format("tap-ui: no active UI element at \"{}\"", c.args[0]));
        co_return;
    }
    const std::optional<glm::vec2> centre = UIScriptVerbs::ScreenCentre(*element);
    if (!centre) {
        eng::ScriptRunner::Fail(c, fmt::format("tap-ui: \"{}\" is not on any canvas", c.args[0]));
        co_return;
    }
    // A hit on something inside the element counts as reaching it. A covered element only draws a
    // warning: the tap still goes out and lands on whatever is on top, as a player's would.
    eng::RaycastResult hit;
    if (!eng::EventSystem::Raycast(*centre, hit) || !hit.gameObject ||
        !hit.gameObject->transform().IsChildOf(element->transform())) {
        spdlog::warn("tap-ui: \"{}\" is covered; the tap reaches {}", c.args[0],
                     hit.gameObject ? hit.gameObject->name() : std::string("nothing"));
    }
    eng::Input::SimulateMouseMove(*centre);
    eng::Input::SimulateMouseButton(*centre, true);
    // Press and release fall in different frames so the interface can see both states; the last
    // wait gives the release a frame before the routine ends.
    co_await eng::NextFrame{};
    eng::Input::SimulateMouseButton(*centre, false);
    co_await eng::NextFrame{};
}

}  // namespace

void UIScriptVerbs::Register()
{
    eng::ScriptRunner::RegisterVerb("tap-ui", {1, 1, nullptr, [](const UiVerbCommand& c) { return TapUI(c); }});
}

eng::RectTransform* UIScriptVerbs::FindElement(std::string_view path)
{
    eng::GameObject* root = FindUIRoot();
    if (!root || path.empty()) {
        return nullptr;
    }
    // The path is tried from the root first, then from each child in order until one matches:
    // "Win_MainWindow/Root" is not directly under the root but is found inside its layer canvas.
    eng::Transform* found = root->transform().Find(path);
    // Paths usually start at the window: look inside each layer canvas too.
    for (int i = 0; !found && i < root->transform().childCount(); ++i) {
        found = root->transform().GetChild(i)->Find(path);
    }
    // An element under an inactive parent counts as absent too.
    if (!found || !found->gameObject().activeInHierarchy()) {
        return nullptr;
    }
    return found->gameObject().GetComponent<eng::RectTransform>();
}

std::optional<glm::vec2> UIScriptVerbs::ScreenCentre(const eng::RectTransform& element)
{
    const eng::Canvas* canvas = element.gameObject().GetComponentInParent<eng::Canvas>();
    if (!canvas) {
        return std::nullopt;
    }
    // A canvas may be nested, so both conversions below use the outermost one and must be given
    // the same canvas.
    const eng::Canvas& root = const_cast<eng::Canvas*>(canvas)->rootCanvas();
    // The centre of the rectangle is used because the element's own origin need not lie there.
    const glm::vec2 local = element.rect().center();
    // The final 1 makes the matrix apply its translation as well.
    const glm::vec4 onCanvas = eng::UISpace::LocalToCanvas(element.transform(), root) * glm::vec4(local, 0.0f, 1.0f);
    return eng::UISpace::CanvasToScreen(root, glm::vec2(onCanvas));
}

std::optional<std::string> UIScriptVerbs::CheckWindowOpen(std::string_view templateName)
{
    constexpr std::string_view prefix = "Win_";
    // "Win_BattleWindow" is looked up as "BattleWindow"; a name without the prefix is taken as it
    // is. The failure message puts the prefix back on the open windows, so they read as template
    // names.
    const std::string_view name =
        templateName.substr(0, prefix.size()) == prefix ? templateName.substr(prefix.size()) : templateName;
    if (WindowMgr::Instance().IsOpen(name)) {
        return std::nullopt;
    }
    std::string open;
    for (const std::string& window : WindowMgr::Instance().OpenList()) {
        open += (open.empty() ? "" : ", ") + std::string(prefix) + window;
    }
    return fmt::format("{} is not open (open: {})", templateName, open.empty() ? "none" : open);
}

std::optional<std::string> UIScriptVerbs::CheckLabelText(std::string_view path, std::string_view text)
{
    const eng::RectTransform* element = FindElement(path);
    // A missing element and an element without a label end in the same message.
    const eng::Label* label = element ? element->gameObject().GetComponent<eng::Label>() : nullptr;
    if (!label) {
        return fmt::format("no live label at \"{}\"", path);
    }
    if (label->text() != text) {
        return fmt::format("\"{}\" shows \"{}\", not \"{}\"", path, label->text(), text);
    }
    return std::nullopt;
}
