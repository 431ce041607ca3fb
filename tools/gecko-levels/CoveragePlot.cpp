/*
 * Turns per-hundred statistics of main levels into one SVG picture of stacked panels: a bar chart
 * of the difficulty mix, then line charts of the measures. Write walks down the page, as each
 * panel method draws at a given top and returns the top for the next panel. The drawing calls
 * append to one shared buffer, and Finish wraps it at the end, when the height is known. All
 * panels share the horizontal scale, so a column means the same levels throughout.
 */
#include "CoveragePlot.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include <fmt/format.h>

namespace levelstool {

namespace {

constexpr double WIDTH = 960;
constexpr double LEFT = 70;
constexpr double RIGHT = 20;
constexpr double TOP = 40;
constexpr double PANEL_GAP = 46;
constexpr double MIX_HEIGHT = 170;
constexpr double LINE_HEIGHT = 120;
// Names, colours and HundredLevels::mix share one order, so a single index picks all three.
constexpr const char* DIFFICULTY_NAMES[4] = {"Normal", "Hard", "SuperHard", "Nightmare"};
// The game's own palette for the four difficulties.
constexpr const char* DIFFICULTY_COLOURS[4] = {"#52AE2C", "#2BA8D3", "#8A5CF6", "#EE4257"};
constexpr const char* INK = "#4B2E1A";
constexpr double DENSITY_AXIS_LOW = 70;  // per cent: every level covers most of its board

// A round upper bound for an axis and its step.
void NiceScale(double top, double& max, double& step)
{
    const double raw = std::max(top, 1e-9) / 4;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double unit = raw / magnitude;
    step = (unit <= 1 ? 1 : unit <= 2 ? 2 : unit <= 5 ? 5 : 10) * magnitude;
    max = std::ceil(std::max(top, 1e-9) / step) * step;
}

// Whole values print without decimals; the general format cuts others to six significant digits,
// which hides rounding noise such as 0.6000000000000001.
std::string Number(double value) { return value == std::floor(value) ? fmt::format("{:.0f}", value) : fmt::format("{:g}", value); }

class Picture {
public:
    explicit Picture(const std::vector<HundredLevels>& rows) : m_rows(rows) {}

    // Centre of the row's slot: with 10 rows a slot is 87 wide, so row 0 sits at 70 + 43.5 =
    // 113.5.
    double X(std::size_t row) const
    {
        return LEFT + (static_cast<double>(row) + 0.5) * Step();
    }
    // Counting at least one row avoids a division by zero when there are none.
    double Step() const { return (WIDTH - LEFT - RIGHT) / static_cast<double>(std::max<std::size_t>(1, m_rows.size())); }

    // The text goes in unescaped, so it must not contain markup characters such as & or <.
    void Title(double y, const std::string& text)
    {
        m_svg << fmt::format(R"(<text x="{}" y="{:.1f}" font-size="15" font-weight="bold" fill="{}">{}</text>)", LEFT, y,
                             INK, text)
              << "\n";
    }

    // Positions run from 0 to max, while the labels add low; values plotted on this axis must
    // therefore have low subtracted first, as Line does. max and step must be above zero, or the
    // division fails or the loop never ends.
    void Axes(double top, double height, double max, double step, const std::string& unit, double low = 0)
    {
        // Half a step of tolerance keeps the top grid line when repeated addition lands slightly
        // above max.
        for (double v = 0; v <= max + step / 2; v += step) {
            const double y = top + height - v / max * height;
            m_svg << fmt::format(R"(<line x1="{}" y1="{:.1f}" x2="{}" y2="{:.1f}" stroke="#e4dccf" stroke-width="1"/>)",
                                 LEFT, y, WIDTH - RIGHT, y)
                  << fmt::format(R"(<text x="{}" y="{:.1f}" font-size="11" text-anchor="end" fill="{}">{}{}</text>)",
                                 LEFT - 6, y + 4, INK, Number(v + low), unit)
                  << "\n";
        }
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            // Labels the rows that start at 1, 501, 1001 and so on, plus the last row, so that the
            // numbers do not crowd.
            if (m_rows[r].first % 500 == 1 || r + 1 == m_rows.size()) {
                m_svg << fmt::format(R"(<text x="{:.1f}" y="{:.1f}" font-size="11" text-anchor="middle" fill="{}">{}</text>)",
                                     X(r), top + height + 15, INK, m_rows[r].first)
                      << "\n";
            }
        }
    }

    double Mix(double top)
    {
        Title(top - 12, "Difficulty labels per hundred main levels");
        Axes(top, MIX_HEIGHT, 100, 25, "%");
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            // A row without levels gets total 1, so its shares come out as zero instead of
            // dividing by zero.
            const int total = std::max(1, m_rows[r].mix[0] + m_rows[r].mix[1] + m_rows[r].mix[2] + m_rows[r].mix[3]);
            double y = top + MIX_HEIGHT;
            for (int d = 0; d < 4; ++d) {
                const double h = MIX_HEIGHT * m_rows[r].mix[static_cast<std::size_t>(d)] / total;
                // SVG y grows downwards, so each share moves y up from the base and its bar starts
                // there. 50 of 100 levels give a bar 85 high.
                y -= h;
                if (h > 0) {
                    // The bar takes 84 per cent of the slot, centred on X, which leaves a gap
                    // between neighbours.
                    m_svg << fmt::format(R"(<rect x="{:.1f}" y="{:.1f}" width="{:.1f}" height="{:.1f}" fill="{}"/>)",
                                         X(r) - Step() * 0.42, y, Step() * 0.84, h, DIFFICULTY_COLOURS[d])
                          << "\n";
                }
            }
        }
        // The legend holds four entries of 105 each and ends at the right margin, so it starts at
        // 520, on the same band as the title.
        double x = WIDTH - RIGHT - 4 * 105;
        for (int d = 0; d < 4; ++d, x += 105) {
            m_svg << fmt::format(R"(<rect x="{:.1f}" y="{:.1f}" width="12" height="12" fill="{}"/>)", x, top - 24,
                                 DIFFICULTY_COLOURS[d])
                  << fmt::format(R"(<text x="{:.1f}" y="{:.1f}" font-size="12" fill="{}">{}</text>)", x + 16, top - 14, INK,
                                 DIFFICULTY_NAMES[d])
                  << "\n";
        }
        return top + MIX_HEIGHT + PANEL_GAP;
    }

    // A line per hundred levels; the axis starts at `low` (in the scaled unit) so that small changes show.
    double Line(double top, const std::string& title, const std::string& colour,
                const std::function<double(const HundredLevels&)>& value, double scale = 1, const std::string& unit = "",
                double low = 0)
    {
        double highest = 0;
        for (const HundredLevels& row : m_rows) {
            highest = std::max(highest, value(row) * scale);
        }
        double max = 0;
        double step = 0;
        // Only the part above low is scaled. If no value exceeds low, the smallest bound in
        // NiceScale still keeps max positive for the division below.
        NiceScale(highest - low, max, step);
        Title(top - 12, title);
        Axes(top, LINE_HEIGHT, max, step, unit, low);
        std::string points;
        for (std::size_t r = 0; r < m_rows.size(); ++r) {
            // Values under low are drawn on the base line. With low 70 and max 20, a density of
            // 0.86 becomes 86 - 70 = 16 and lies 96 above the base.
            const double v = std::clamp(value(m_rows[r]) * scale - low, 0.0, max);
            points += fmt::format("{:.1f},{:.1f} ", X(r), top + LINE_HEIGHT - v / max * LINE_HEIGHT);
        }
        m_svg << fmt::format(R"(<polyline points="{}" fill="none" stroke="{}" stroke-width="2.5" stroke-linejoin="round"/>)",
                             points, colour)
              << "\n";
        return top + LINE_HEIGHT + PANEL_GAP;
    }

    std::string Finish(double height)
    {
        std::ostringstream out;
        out << fmt::format(R"(<svg xmlns="http://www.w3.org/2000/svg" width="{}" height="{:.0f}" viewBox="0 0 {} {:.0f}" )"
                           R"(font-family="DejaVu Sans, Verdana, sans-serif">)",
                           WIDTH, height, WIDTH, height)
            << "\n"
            << fmt::format(R"(<rect width="{}" height="{:.0f}" fill="#FFFBEF"/>)", WIDTH, height) << "\n"
            << m_svg.str() << "</svg>\n";
        return out.str();
    }

private:
    // Held by reference: the rows must outlive the picture.
    const std::vector<HundredLevels>& m_rows;
    // Collects the panels apart from the svg header, because the header needs the final height.
    std::ostringstream m_svg;
};

}  // namespace

std::string CoveragePlot::Write(const std::filesystem::path& file, const std::vector<HundredLevels>& rows)
{
    Picture picture(rows);
    // Leaves room above the first panel for its title and legend, which are drawn over its top.
    double y = TOP + 20;
    y = picture.Mix(y);
    y = picture.Line(y, "Geckos per level (average)", INK, [](const HundredLevels& r) { return r.geckos; });
    y = picture.Line(y, "Longest blocker chain (average)", DIFFICULTY_COLOURS[3],
                     [](const HundredLevels& r) { return r.longestChain; });
    y = picture.Line(y, "Geckos free at the start (average)", DIFFICULTY_COLOURS[1],
                     [](const HundredLevels& r) { return r.freeAtStart; });
    y = picture.Line(y, "Share of the geckos free at the start (average of the levels)", DIFFICULTY_COLOURS[2],
                     [](const HundredLevels& r) { return r.freeShare; }, 100, "%");
    y = picture.Line(y, "Density: occupied share of the board (average)", DIFFICULTY_COLOURS[0],
                     [](const HundredLevels& r) { return r.density; }, 100, "%", DENSITY_AXIS_LOW);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    // The last panel's return value includes a gap for a successor; that gap gives way to 30
    // units, enough for the level numbers under the axis.
    out << picture.Finish(y - PANEL_GAP + 30);
    // Closing flushes the buffer, so the check below also catches a write that fails this late, as
    // well as a failed open.
    out.close();
    return out ? std::string() : "cannot write " + file.string();
}

}  // namespace levelstool
