/*
 * Holds which cells of a board belong to a shape, as 0 or 1 per cell with y growing upwards. Masks
 * come from a plain rectangle or from text; LoadNamed checks a name and hands over to Load, which
 * reads the file and passes it to Parse. Scaled then fits a mask to another board size without
 * changing the original.
 */
#include "gen/ShapeMask.h"
#include "gen/GridRows.h"

#include <algorithm>
#include <fstream>
#include <numeric>
#include <sstream>

#include "gen/GenFolder.h"

namespace levelgen {

// Negative sizes become 0, which gives an empty mask.
ShapeMask ShapeMask::Rectangle(int width, int height)
{
    ShapeMask mask;
    mask.m_width = std::max(0, width);
    mask.m_height = std::max(0, height);
    mask.m_cells.assign(static_cast<std::size_t>(mask.m_width) * mask.m_height, 1);
    return mask;
}

std::optional<ShapeMask> ShapeMask::Parse(const std::string& text, std::string* error)
{
    const std::vector<std::string> rows = ReadGridRows(text);
    const auto fail = [&](const std::string& why) -> std::optional<ShapeMask> {
        if (error) {
            *error = why;
        }
        return std::nullopt;
    };
    if (rows.empty()) {
        return fail("the shape has no rows");
    }
    ShapeMask mask;
    mask.m_width = static_cast<int>(rows[0].size());
    mask.m_height = static_cast<int>(rows.size());
    mask.m_cells.assign(static_cast<std::size_t>(mask.m_width) * mask.m_height, 0);
    for (int r = 0; r < mask.m_height; ++r) {
        if (static_cast<int>(rows[r].size()) != mask.m_width) {
            return fail("row " + std::to_string(r + 1) + " is not as wide as the first");
        }
        // The first text row is the top of the shape, so it is stored at the highest y.
        const int y = mask.m_height - 1 - r;
        for (int x = 0; x < mask.m_width; ++x) {
            const char c = rows[r][x];
            if (c != '#' && c != '.') {
                return fail(std::string("unexpected character '") + c + "' in row " + std::to_string(r + 1));
            }
            mask.m_cells[y * mask.m_width + x] = c == '#' ? 1 : 0;
        }
    }
    // A drawing made of dots alone is refused here, after every row has passed its checks.
    if (mask.InsideCount() == 0) {
        return fail("the shape has no inside cells");
    }
    return mask;
}

std::optional<ShapeMask> ShapeMask::Load(const std::filesystem::path& file, std::string* error)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) {
            *error = "cannot read " + file.string();
        }
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::string why;
    // Parse reports into a local string so that the file name can be put in front of its message.
    auto mask = Parse(text.str(), &why);
    if (!mask && error) {
        *error = file.string() + ": " + why;
    }
    return mask;
}

std::optional<ShapeMask> ShapeMask::LoadNamed(const std::filesystem::path& folder, const std::string& name,
                                              std::string* error)
{
    // Dots and path separators are refused, so a name can't point outside the folder. The explicit
    // ranges keep the test independent of the locale.
    const bool plainName = !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    });
    if (!plainName) {
        if (error) {
            *error = "not a shape name: '" + name + "'";
        }
        return std::nullopt;
    }
    return Load(folder / (name + ".txt"), error);
}

std::vector<std::string> ShapeMask::Names(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    // With an error code the constructor doesn't throw: a folder that can't be opened yields an
    // empty list.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.is_regular_file() && entry.path().extension() == ".txt") {
            names.push_back(entry.path().stem().string());
        }
    }
    // Directory iteration has no specified order, so sorting keeps the list the same between
    // machines.
    std::sort(names.begin(), names.end());
    return names;
}

std::filesystem::path ShapeMask::DefaultFolder() { return GenFolder() / "shapes"; }

// Nearest-cell sampling, which can drop thin parts when shrinking; unlike a parsed mask, the
// result may have no inside cells.
ShapeMask ShapeMask::Scaled(int width, int height) const
{
    ShapeMask out;
    out.m_width = std::max(0, width);
    out.m_height = std::max(0, height);
    out.m_cells.assign(static_cast<std::size_t>(out.m_width) * out.m_height, 0);
    // An empty source has no cell to sample, so the result stays all outside.
    if (m_width == 0 || m_height == 0) {
        return out;
    }
    for (int y = 0; y < out.m_height; ++y) {
        // Sample at the centre of each new cell.
        const int sy = static_cast<int>((2LL * y + 1) * m_height / (2LL * out.m_height));
        for (int x = 0; x < out.m_width; ++x) {
            // Going from 4 columns to 2 samples columns 1 and 3; going from 2 to 4 samples 0, 0,
            // 1, 1. The result stays below m_width, and the 64-bit arithmetic keeps the product
            // from overflowing.
            const int sx = static_cast<int>((2LL * x + 1) * m_width / (2LL * out.m_width));
            out.m_cells[y * out.m_width + x] = m_cells[sy * m_width + sx];
        }
    }
    return out;
}

// Cells are stored as exactly 0 or 1, so their sum is the count.
int ShapeMask::InsideCount() const { return std::accumulate(m_cells.begin(), m_cells.end(), 0); }

}  // namespace levelgen
