#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace levelgen {

// Which cells of a board may hold a gecko. Text form: one line per row, the top line is the
// highest y; '#' is inside, '.' outside; lines starting with ';' are comments.
class ShapeMask {
public:
    ShapeMask() = default;
    static ShapeMask Rectangle(int width, int height);
    static std::optional<ShapeMask> Parse(const std::string& text, std::string* error = nullptr);
    static std::optional<ShapeMask> Load(const std::filesystem::path& file, std::string* error = nullptr);
    // A shape by name from a folder of <name>.txt files.
    static std::optional<ShapeMask> LoadNamed(const std::filesystem::path& folder, const std::string& name,
                                              std::string* error = nullptr);
    static std::vector<std::string> Names(const std::filesystem::path& folder);
    static std::filesystem::path DefaultFolder();

    // The same picture stretched or shrunk to a new board size (nearest cell).
    ShapeMask Scaled(int width, int height) const;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    bool Inside(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < m_width && y < m_height && m_cells[y * m_width + x] != 0;
    }
    int InsideCount() const;
    const std::vector<std::uint8_t>& Cells() const { return m_cells; }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint8_t> m_cells;  // index = y * width + x
};

}  // namespace levelgen
