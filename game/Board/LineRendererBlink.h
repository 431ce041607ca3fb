#pragma once

#include <memory>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Ref.h"

namespace eng {
class LineRenderer;
class Material;
}  // namespace eng

// Makes a line pulse: its own copy of the line's material fades between minAlpha and maxAlpha,
// blinkFrequency times a second. Template settings: blinkFrequency, minAlpha, maxAlpha.
class LineRendererBlink : public eng::Component {
    ENG_COMPONENT("LineRendererBlink")
public:
    eng::Ref<eng::LineRenderer> lineRenderer;
    std::shared_ptr<eng::Material> lineMaterial;
    float blinkFrequency = 2.0f;
    float minAlpha = 0.2f;
    float maxAlpha = 1.0f;
    float timer = 0.0f;

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void Load(const nlohmann::json& settings) override;

    // The alpha shown timer seconds after blinking started.
    float AlphaAt(float seconds) const;
};
