/*
 * Lays children out one after another along a main axis, with one code path for rows and columns:
 * sizes, flags and alignment are indexed by axis, 0 for x and 1 for y. ArrangeChildren adds up the
 * main sizes, decides where leftover room goes, then walks the children with a running position.
 * The cross axis is settled for each child on its own.
 */
#include "engine/ui/HorizontalOrVerticalLayoutGroup.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UIJson.h"

namespace eng {

void HorizontalOrVerticalLayoutGroup::Load(const nlohmann::json& s)
{
    LayoutGroup::Load(s);
    spacing = UIJson::Float(s, "spacing", spacing);
    childControlWidth = UIJson::Bool(s, "childControlWidth", childControlWidth);
    childControlHeight = UIJson::Bool(s, "childControlHeight", childControlHeight);
    childForceExpandWidth = UIJson::Bool(s, "childForceExpandWidth", childForceExpandWidth);
    childForceExpandHeight = UIJson::Bool(s, "childForceExpandHeight", childForceExpandHeight);
    reverseArrangement = UIJson::Bool(s, "reverseArrangement", reverseArrangement);
}

void HorizontalOrVerticalLayoutGroup::ArrangeChildren(glm::vec2 area)
{
    const int main = m_axis;
    const int cross = 1 - m_axis;
    const bool control[2] = {childControlWidth, childControlHeight};
    const bool expand[2] = {childForceExpandWidth, childForceExpandHeight};
    const int n = static_cast<int>(m_children.size());
    const float room = area[main];
    // Room 320 with three children and spacing 10 gives (320 - 20) / 3 = 100 each.
    const float share = (room - spacing * static_cast<float>(n - 1)) / static_cast<float>(n);
    const glm::vec2 align = AnchorFactor(childAlignment);  // y counts from the top, like our offsets

    auto mainSize = [&](const RectTransform& c) {
        if (control[main]) {
            // Gaps alone can exceed the room, so a negative share becomes zero.
            return expand[main] ? std::max(0.0f, share) : PreferredSize(c)[main];
        }
        return c.size()[main];
    };
    float total = spacing * static_cast<float>(n - 1);
    for (const RectTransform* c : m_children) {
        total += mainSize(*c);
    }
    // Extra room goes between children (force expand without control) or before the row (alignment).
    const float extra = std::max(0.0f, room - total);
    const bool spread = expand[main] && !control[main];
    // Children too big for the room leave no extra, so they start at 0 and run past the far end.
    float pos = spread ? 0.0f : extra * align[main];
    const float slotExtra = spread ? extra / static_cast<float>(n) : 0.0f;

    for (int k = 0; k < n; ++k) {
        // Only the order of taking children is reversed; positions still run from the left or top.
        RectTransform& c = *m_children[static_cast<std::size_t>(reverseArrangement ? n - 1 - k : k)];
        glm::vec2 size{0.0f};
        size[main] = mainSize(c);
        if (control[cross]) {
            size[cross] = expand[cross] ? area[cross] : PreferredSize(c)[cross];
        } else {
            size[cross] = c.size()[cross];
        }
        glm::vec2 at{0.0f};
        // Each child is aligned within its own slot: room 300, two children of 100, no spacing and
        // alignment 0.5 give slots 50 larger, with children at 25 and 175.
        at[main] = pos + slotExtra * align[main];
        at[cross] = (area[cross] - size[cross]) * align[cross];
        pos += size[main] + spacing + slotExtra;
        c.PlaceFromTopLeft(padding.left + at.x, padding.top + at.y, size.x, size.y);
    }
}

}  // namespace eng
