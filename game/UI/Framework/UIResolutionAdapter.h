#pragma once

#include <glm/vec2.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"
#include "UI/Framework/ResolutionAdaptMode.h"

namespace eng {
class CanvasScaler;
}

namespace SafeAreaPlugin {

// Sets up the canvas scaler on its object for a reference resolution and keeps the resulting scale
// within [minScale, maxScale] by moving the reference resolution. With fitSafeArea the reference is
// matched against the safe area instead of the whole screen, so with Expand the whole design area fits
// between a notch and a home bar.
// Prefab settings: referenceResolution, adaptMode, matchWidthOrHeight, minScale, maxScale,
// autoAdaptOnResolutionChange, fitSafeArea.
class UIResolutionAdapter : public eng::Component {
    ENG_COMPONENT("UIResolutionAdapter")

public:
    void Load(const nlohmann::json& settings) override;
    void Start() override;
    void Update() override;

    void Initialize();
    void ApplyResolutionAdaptation();
    bool HasResolutionChanged();
    float CalculateCurrentScale() const;
    void AdjustForScaleLimit(float targetScale);
    void TestApplyResolutionAdaptation();

    eng::CanvasScaler* Scaler() const { return canvasScaler.Get(); }

    glm::vec2 referenceResolution{1920.0f, 1080.0f};
    ResolutionAdaptMode adaptMode = ResolutionAdaptMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0.5f;
    float minScale = 0.5f;
    float maxScale = 2.0f;
    bool autoAdaptOnResolutionChange = true;
    bool fitSafeArea = false;

private:
    // What the reference is matched against: the screen, or its safe area.
    glm::vec2 FitSize() const;

    eng::Ref<eng::CanvasScaler> canvasScaler;
    glm::vec2 lastScreenSize{0.0f};
    glm::vec2 lastFitSize{0.0f};
};

}  // namespace SafeAreaPlugin
