#pragma once

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>

// The same JSON shape as ArrowData, kept for the level files' authoring side; the game neither
// builds nor reads it, so its operations do nothing.
struct ArrowContainer {
    std::int32_t Dx = 0;
    std::int32_t Dy = 0;
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::vector<std::int32_t> Indices;
    std::int32_t BendCount = 0;

    ArrowContainer() = default;
    ArrowContainer(int x, int y, int dx, int dy, const std::vector<std::int32_t>& arrowIndices);

    bool OverlapsExit(int x, int y) const;
    bool Equals(const ArrowContainer& other) const;
};

// The same JSON shape as LevelData; inert in the game.
struct GeckoLevelData {
    std::int32_t XSize = 0;
    std::int32_t YSize = 0;
    std::vector<ArrowContainer> Arrows;

    int GetX(int idx) const;
    int GetY(int idx) const;
    std::vector<glm::ivec2> GetArrowPoints(const std::vector<std::int32_t>& arrowIndices) const;
    std::vector<glm::vec2> GetArrowPointsVector2(const std::vector<std::int32_t>& arrowIndices) const;
};
