#pragma once

#include "engine/core/ComponentRegistry.h"

// A sine pulse of the object's uniform scale; one pulse takes 2 pi / Speed seconds.
// Prefab settings: MinScale, MaxScale, Speed.
class ScaleProxy : public eng::Component {
    ENG_COMPONENT("ScaleProxy")

public:
    void Load(const nlohmann::json& settings) override;
    void Update() override;

    float MinScale = 0.9f;
    float MaxScale = 1.1f;
    float Speed = 1.0f;

private:
    float timer = 0.0f;
};
