#pragma once

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace eng {

// Chooses the scale of the root canvas on its object.
//   ConstantPixelSize: scaleFactor as set.
//   ScaleWithScreenSize: against referenceResolution, by screenMatchMode:
//     MatchWidthOrHeight: the width and height scales blended by matchWidthOrHeight (0 width, 1 height),
//       logarithmically, so 0.5 is their geometric mean;
//     Expand: the smaller scale (the whole reference area stays visible);
//     Shrink: the larger scale (the reference area covers the screen).
// Prefab settings: uiScaleMode, referenceResolution [w, h], screenMatchMode, matchWidthOrHeight, scaleFactor.
class CanvasScaler : public Component {
    ENG_COMPONENT("CanvasScaler")

public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    void Load(const nlohmann::json& settings) override;

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    glm::vec2 referenceResolution{800.0f, 600.0f};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.0f;
    float scaleFactor = 1.0f;

    // Pixels per canvas unit on a screen of this size.
    float ScaleFor(glm::vec2 screenSize) const;
};

}  // namespace eng
