#pragma once

#include <cstddef>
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
    // What a level file may hold at most, each far above the largest shipped level (60 x 60 cells,
    // about 1,100 geckos, bodies of a few dozen cells, about 100 KB of JSON), so that a damaged or
    // hostile file is refused before it costs seconds or gigabytes.
    static constexpr std::int32_t MAX_BOARD_SIDE = 400;
    static constexpr std::size_t MAX_GECKOS = 20000;
    static constexpr std::size_t MAX_CELLS_PER_GECKO = 4096;
    static constexpr std::size_t MAX_TEXT_BYTES = 16u << 20;

    std::int32_t XSize = 0;
    std::int32_t YSize = 0;
    std::vector<ArrowData> Arrows;

    bool operator==(const LevelData&) const = default;

    // index = y * XSize + x
    int CellIndex(int x, int y) const { return y * XSize + x; }
    int CellX(int index) const { return index % XSize; }
    int CellY(int index) const { return index / XSize; }

    // Member names match exactly; unknown members are ignored; missing ones keep their defaults.
    // A text that is not a JSON object of this shape, or that breaks a bound above (numbers beyond 32
    // bits, a board side below 1, a cell off the board), gives nothing; `error` then names the member
    // and the reason.
    static std::optional<LevelData> FromJson(std::string_view text, std::string* error = nullptr);
    nlohmann::json ToJson() const;
    std::string ToJsonText() const;
};
