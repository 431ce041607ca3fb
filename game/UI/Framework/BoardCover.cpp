/*
 * Measures how much of the screen's top and bottom the enabled covers take up. Covers enter a
 * shared list while enabled; CoveredBands walks it, asks each for the rectangle its graphics draw
 * and keeps the deepest reach at each edge.
 */
#include "UI/Framework/BoardCover.h"

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISpace.h"

ENG_REGISTER_COMPONENT(BoardCover)

namespace {

// The list holds plain pointers, so a cover must leave it before it dies; both OnDisable and
// OnDestroy see to that.
std::vector<BoardCover*>& Registry()
{
    static std::vector<BoardCover*> covers;
    return covers;
}

void Grow(const eng::Transform& node, const eng::Canvas& canvas, glm::vec4& rect, bool& any)
{
    const eng::GameObject& object = node.gameObject();
    // An inactive object hides its whole subtree, whereas a disabled graphic is skipped and its
    // children still count.
    if (!object.activeSelf()) {
        return;
    }
    const auto* graphic = object.GetComponent<eng::Graphic>();
    const auto* rt = object.GetComponent<eng::RectTransform>();
    if (graphic && graphic->enabled() && rt) {
        std::array<glm::vec3, 4> corners{};
        rt->GetWorldCorners(corners);
        for (const glm::vec3& c : corners) {
            const glm::vec2 p = eng::UISpace::WorldToScreen(canvas, c);
            // The first corner replaces the rectangle, so the caller's starting value does not
            // stretch it.
            rect = any ? glm::vec4(std::min(rect.x, p.x), std::min(rect.y, p.y), std::max(rect.z, p.x),
                                   std::max(rect.w, p.y))
                       : glm::vec4(p, p);
            any = true;
        }
    }
    for (int i = 0; i < node.childCount(); ++i) {
        Grow(*node.GetChild(i), canvas, rect, any);
    }
}

}  // namespace

void BoardCover::OnEnable()
{
    auto& all = Registry();
    if (std::find(all.begin(), all.end(), this) == all.end()) {
        all.push_back(this);
    }
}

void BoardCover::OnDisable() { std::erase(Registry(), this); }

void BoardCover::OnDestroy() { std::erase(Registry(), this); }

bool BoardCover::ScreenRect(glm::vec4& rect) const
{
    eng::Canvas* canvas = gameObject().GetComponentInParent<eng::Canvas>();
    if (!canvas) {
        return false;
    }
    bool any = false;
    Grow(transform(), canvas->rootCanvas(), rect, any);
    return any;
}

BoardCover::Bands BoardCover::CoveredBands(glm::vec2 screen)
{
    Bands bands;
    for (const BoardCover* cover : Registry()) {
        glm::vec4 r{};
        if (!cover->isActiveAndEnabled() || !cover->ScreenRect(r) || r.w <= 0.0f || r.y >= screen.y) {
            continue;  // hidden, or wholly off screen
        }
        // The centre picks the edge. On a 1000 pixel high screen a cover from 850 to 950 gives a
        // top band of 150, including the gap above it, and one from 20 to 120 gives a bottom band
        // of 120. Overlapping covers take the maximum, not the sum.
        if ((r.y + r.w) * 0.5f > screen.y * 0.5f) {
            bands.top = std::max(bands.top, screen.y - std::max(r.y, 0.0f));
        } else {
            bands.bottom = std::max(bands.bottom, std::min(r.w, screen.y));
        }
        ++bands.covers;
    }
    return bands;
}
