#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "Levels/TripleTapCounter.h"
#include "UI/Framework/ButtonBinding.h"
#include "UI/Framework/NumberPad.h"

namespace eng {
class Button;
class CanvasScaler;
class GameObject;
class Label;
class RectTransform;
}  // namespace eng

// A developer's tool drawn over the game while developer mode is on: a floating button (also a triple tap
// anywhere) shows a window that jumps to any main level, steps back and on, unlocks levels, completes the
// current level, resets the progress, and opens the sign-in and item windows. Level numbers are typed on our
// own number pad. Everything is scaled by the screen's density. With developer mode off it shows nothing and
// takes no input. It lives through scene changes.
class RuntimeLevelCheatOverlay : public eng::Component {
    ENG_COMPONENT("RuntimeLevelCheatOverlay")

public:
    // Rectangles in overlay units from the screen's top-left corner: x, y, width, height.
    struct Rect {
        float x, y, width, height;
    };

    std::string windowTitle = "Level manager";
    std::int32_t defaultLevel = 10;
    std::int32_t defaultMaxLevel = 50;
    std::string levelStr = std::to_string(defaultLevel);
    std::string maxLevelStr = std::to_string(defaultMaxLevel);
    Rect fabRect{24.0f, 200.0f, 56.0f, 56.0f};
    Rect winRect{60.0f, 140.0f, 520.0f, 360.0f};
    bool enableTripleTapOpen = true;
    TripleTapCounter tripleTap{0.8f};
    bool showWindow = false;
    // The field the number pad types into: 0 the level, 1 the highest level, -1 none.
    int kbField = -1;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void ToggleWindow() { showWindow = !showWindow; }
    // A tap anywhere but on the overlay itself, at this unscaled time: the third of a quick run toggles the window.
    void OnScreenTap(float time);

    void OnJumpClick();
    void OnPrevClick();
    void OnNextClick();
    void OnUnlockToClick();
    void OnUnlockOneClick();
    void OnUnlockAllClick();
    void OnCompleteClick();
    void OnResetClick();
    void OnCloseClick() { showWindow = false; }
    // Opens a window the game's flow never opens.
    void OnOpenWindowClick(std::string_view windowName);
    // Opens the number pad on field 0 (level) or 1 (highest level).
    void OpenField(int field);
    NumberPad* Pad() const { return m_pad.get(); }

    // Screen pixels per overlay unit: the density / 160 within [1, 2] (an unknown density of 0 counts as 160).
    static float Scale(float density);
    // A typed level number: decimal, values of 0 or less are 1; nothing when it is not a number.
    static std::optional<std::int32_t> ParseLevel(std::string_view text);
    // ParseLevel, with the warning when the field holds no number.
    static std::optional<std::int32_t> FieldLevel(std::string_view text);

private:
    void Build();
    void BuildWindow(eng::Transform& canvas);
    eng::Button& AddButton(eng::Transform& parent, const char* name, Rect place, glm::vec4 colour,
                           std::function<void()> action, eng::Label** label = nullptr);
    eng::Label& AddField(eng::Transform& parent, const char* name, Rect place, int field);
    void Refresh();
    // Publishes GameOver, then GameStart with the main-level record of the current level.
    void RestartPlay();
    bool IsOnOverlay(glm::vec2 screenPosition) const;
    void ReadTaps();

    eng::Ref<eng::GameObject> m_canvasGo;
    eng::Ref<eng::CanvasScaler> m_scaler;
    eng::Ref<eng::RectTransform> m_fab;
    eng::Ref<eng::RectTransform> m_window;
    eng::Ref<eng::Label> m_status;
    eng::Ref<eng::Label> m_levelField;
    eng::Ref<eng::Label> m_maxLevelField;
    eng::Ref<eng::Label> m_jumpLabel;
    eng::Ref<eng::Label> m_unlockToLabel;
    eng::Ref<eng::Label> m_unlockOneLabel;
    eng::Ref<eng::Label> m_help;
    std::unique_ptr<NumberPad> m_pad;
    std::vector<std::unique_ptr<ButtonBinding>> m_bindings;
    // What the labels show now, so they are set again only when it changes.
    std::vector<std::string> m_shown;
    bool m_built = false;
};
