#pragma once

#include <glm/vec2.hpp>

#include "engine/core/ComponentRegistry.h"

// Spins the object about the world's vertical axis as the mouse or a single finger drags sideways.
// Prefab settings: rotateSensitivity (degrees per pixel).
class DragRotateY : public eng::Component {
    ENG_COMPONENT("DragRotateY")

public:
    void Load(const nlohmann::json& settings) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    float rotateSensitivity = 1.0f;

private:
    void RotateBy(float dx);

    glm::vec2 lastTouchPosition{0.0f};
    bool isDragging = false;
};
