#pragma once

#include <string_view>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Graphic.h"

// The transition cover: its rectangle filled with its colour except for a round hole in the middle whose
// radius follows the float "_CullProcess" (0: no hole, the screen is covered; 1: the hole reaches past the
// corners, nothing is covered). The hole's edge fades over `feather` units, inside the hole's radius, so
// nothing shows through once the process is 0.
// Prefab settings: cullProcess, feather, segments, plus the Graphic ones.
class CullMaskImage : public eng::Graphic {
    ENG_COMPONENT("CullMaskImage")

public:
    static constexpr std::string_view CULL_PROCESS = "_CullProcess";

    void Load(const nlohmann::json& settings) override;

    // Material-style access to the effect's one parameter; other names read 0 and are ignored.
    float GetFloat(std::string_view name) const;
    void SetFloat(std::string_view name, float value);

    float cullProcess() const { return m_cullProcess; }
    void SetCullProcess(float value);

protected:
    void PopulateMesh(eng::UIMesh& mesh, const eng::UIRect& rect, float canvasScale) override;

private:
    float m_cullProcess = 0.0f;
    float m_feather = 40.0f;
    int m_segments = 72;
};
