#pragma once

#include <optional>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "UI/Framework/SafeAreaType.h"

namespace eng {
class Canvas;
class RectTransform;
}  // namespace eng

namespace SafeAreaPlugin {

// Shrinks its rectangle to the screen's safe area (notches, rounded corners, system bars) through the
// anchors. Rectangles are (x, y, width, height) in screen pixels, origin bottom-left; margins are
// (left, bottom, right, top).
// Prefab settings: safeAreaType, adaptOnStart, adaptOnOrientationChange, useTop, useBottom, useLeft,
// useRight, minTopMargin, minBottomMargin, minLeftMargin, minRightMargin, showDebugInfo.
class SafeAreaAdapter : public eng::Component {
    ENG_COMPONENT("SafeAreaAdapter")

public:
    enum class ScreenOrientation { Portrait, Landscape };

    void Load(const nlohmann::json& settings) override;
    void Start() override;
    void Update() override;

    void Initialize();
    void ApplySafeArea();
    bool HasOrientationChanged();
    bool HasScreenSizeChanged();
    glm::vec4 GetSafeArea() const;
    glm::vec4 CalculateMargins(const glm::vec4& safeArea, glm::vec2 screenSize) const;
    void ApplyMargins(const glm::vec4& margins, glm::vec2 screenSize);
    void TestApplySafeArea();

    // The device's safe area: the platform's (the --safe-area insets), or the whole screen without one.
    static glm::vec4 CurrentSafeArea();
    static ScreenOrientation CurrentOrientation();
    // Pretends a device's safe area (tests and tools); nothing: back to the platform's.
    static void SetSafeAreaOverride(std::optional<glm::vec4> safeArea);

    SafeAreaType safeAreaType = SafeAreaType::FullScreen;
    bool adaptOnStart = true;
    bool adaptOnOrientationChange = true;
    bool useTop = true;
    bool useBottom = true;
    bool useLeft = true;
    bool useRight = true;
    float minTopMargin = 0.0f;
    float minBottomMargin = 0.0f;
    float minLeftMargin = 0.0f;
    float minRightMargin = 0.0f;
    bool showDebugInfo = false;

private:
    eng::Ref<eng::RectTransform> rectTransform;
    eng::Ref<eng::Canvas> rootCanvas;
    std::optional<glm::vec4> lastSafeArea;
    ScreenOrientation lastOrientation = ScreenOrientation::Portrait;
    glm::vec2 lastScreenSize{0.0f};
};

}  // namespace SafeAreaPlugin
