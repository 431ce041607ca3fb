#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

// One gecko of a level file: its cells as cell indices, head first.
struct ArrowData {
    std::int32_t Dx = 0;
    std::int32_t Dy = 0;
    std::int32_t X = 0;
    std::int32_t Y = 0;
    std::vector<std::int32_t> Indices;
    std::int32_t BendCount = 0;

    bool operator==(const ArrowData&) const = default;
};

// A parsed level file: a XSize x YSize grid and its geckos in level order.
struct LevelData {
    std::int32_t XSize = 0;
    std::int32_t YSize = 0;
    std::vector<ArrowData> Arrows;

    bool operator==(const LevelData&) const = default;

    // index = y * XSize + x
    int CellIndex(int x, int y) const { return y * XSize + x; }
    int CellX(int index) const { return index % XSize; }
    int CellY(int index) const { return index / XSize; }

    // Member names match exactly; unknown members are ignored; missing ones keep their defaults.
    // A text that is not a JSON object of this shape gives nothing.
    static std::optional<LevelData> FromJson(std::string_view text);
    static std::optional<LevelData> FromJson(const nlohmann::json& doc);
    nlohmann::json ToJson() const;
    std::string ToJsonText() const;
};
