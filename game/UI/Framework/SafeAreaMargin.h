#pragma once

#include <glm/vec4.hpp>

#include "engine/core/ComponentRegistry.h"

namespace SafeAreaPlugin {

// Pushes its rectangle's edges in by the safe-area insets plus fixed offsets (screen pixels as UI units).
// Prefab settings: useTopMargin, useBottomMargin, useLeftMargin, useRightMargin,
// additionalOffset [left, bottom, right, top].
class SafeAreaMargin : public eng::Component {
    ENG_COMPONENT("SafeAreaMargin")

public:
    void Load(const nlohmann::json& settings) override;
    void Start() override;

    void ApplyMargin();

    bool useTopMargin = true;
    bool useBottomMargin = true;
    bool useLeftMargin = true;
    bool useRightMargin = true;
    glm::vec4 additionalOffset{0.0f};
};

}  // namespace SafeAreaPlugin
