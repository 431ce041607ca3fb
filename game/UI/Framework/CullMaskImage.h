#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/Graphic.h"

// The transition cover: its rectangle filled with its colour except for a round hole in the middle whose
// radius follows the float "_CullProcess" (0: no hole, the screen is covered; 1: the hole reaches past the
// corners, nothing is covered). The hole's edge fades over `feather` units, inside the hole's radius, so
// nothing shows through once the process is 0.
// Drawn in square tiles of the screen: covered ones as fills, clear ones not at all, and only those the soft edge
// crosses as pictures, worked out pixel by pixel each time the hole changes (a fan of soft triangles round the
// hole cost the renderer a blended picture per triangle, every frame). Without a renderer to hold the pictures it
// is that fan of `segments` spokes.
// Prefab settings: cullProcess, feather, segments, plus the Graphic ones.
namespace eng {
class Texture;
}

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

    // Off, the cover is the fan of triangles again: the picture the tiles are held to.
    static void SetTiled(bool enabled);
    // Side of a tile, in pixels.
    static constexpr int TILE = 32;
    // Tiles of the soft edge drawn in the last mesh (tests: only those the edge crosses).
    int edgeTiles() const { return m_edgeTiles; }

protected:
    void PopulateMesh(eng::UIMesh& mesh, const eng::UIRect& rect, float canvasScale) override;
    bool MeshOutOfDate(float canvasScale) const override;

private:
    void PopulateFan(eng::UIMesh& mesh, const eng::UIRect& rect, float canvasScale);
    bool PopulateTiles(eng::UIMesh& mesh, const eng::UIRect& rect, float canvasScale);

    // The soft edge's tiles side by side, in the cover's colour; a plain white square for the covered tiles.
    std::shared_ptr<eng::Texture> m_edges;
    std::shared_ptr<eng::Texture> m_solid;
    static constexpr int EDGE_COLUMNS = 32;
    std::vector<std::uint32_t> m_edgePixels;
    std::vector<std::uint32_t> m_atlas;
    glm::vec3 m_edgeColour{-1.0f};
    int m_edgeTiles = 0;
    bool m_tiledSetting = true;

    float m_cullProcess = 0.0f;
    float m_feather = 40.0f;
    int m_segments = 72;
};
