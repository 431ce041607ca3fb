/*
 * Computes a UI element's rectangle from its anchors, pivot and size delta, and keeps the
 * Transform's local position in step with them. Load only stores the authored placement; Bind
 * applies it once, on Awake or at the first setter or layout pass. From then on m_ref and
 * m_refParent record the reference point the element was last placed by, and the anchored position
 * is the local position minus that point. Sizes are not cached: each query walks up through the
 * parent elements.
 */
#include "engine/ui/RectTransform.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIJson.h"

namespace eng {

ENG_REGISTER_COMPONENT(RectTransform)

namespace {

RectTransform* ParentElement(const Transform& t)
{
    const Transform* parent = t.parent();
    return parent ? parent->gameObject().GetComponent<RectTransform>() : nullptr;
}

}  // namespace

void RectTransform::Load(const nlohmann::json& s)
{
    m_anchorMin = UIJson::Vec2(s, "anchorMin", m_anchorMin);
    m_anchorMax = UIJson::Vec2(s, "anchorMax", m_anchorMax);
    m_pivot = UIJson::Vec2(s, "pivot", m_pivot);
    m_sizeDelta = UIJson::Vec2(s, "sizeDelta", m_sizeDelta);
    if (s.contains("anchoredPosition")) {
        m_authoredPosition = UIJson::Vec2(s, "anchoredPosition", glm::vec2(0.0f));
    }
    if (s.contains("offsetMin")) {
        m_authoredOffsetMin = UIJson::Vec2(s, "offsetMin", glm::vec2(0.0f));
    }
    if (s.contains("offsetMax")) {
        m_authoredOffsetMax = UIJson::Vec2(s, "offsetMax", glm::vec2(0.0f));
    }
    // An offset given alone suppresses this default, and Bind then starts from the node's own
    // position.
    if (!m_authoredPosition && !m_authoredOffsetMin && !m_authoredOffsetMax) {
        // Neither given: it sits on its anchors, as a new element does (a bar anchored to the top is at the top).
        m_authoredPosition = glm::vec2(0.0f);
    }
}

void RectTransform::Awake() { Bind(); }

void RectTransform::Bind()
{
    if (m_bound) {
        return;
    }
    // Set before the work below, because the offset setters call Bind again and anchoredPosition
    // must now read the Transform.
    m_bound = true;
    m_refParent = transform().parent();
    // The offset setters read anchoredPosition, which needs a reference even when no position was
    // authored.
    m_ref = AnchorReference(ParentRect());
    if (m_authoredPosition) {
        MoveTo(*m_authoredPosition);
    }
    // Each offset setter leaves the opposite corner where it is, so with both given, both hold at
    // the end.
    if (m_authoredOffsetMin) {
        SetOffsetMin(*m_authoredOffsetMin);
    }
    if (m_authoredOffsetMax) {
        SetOffsetMax(*m_authoredOffsetMax);
    }
    m_authoredPosition.reset();
    m_authoredOffsetMin.reset();
    m_authoredOffsetMax.reset();
}

UIRect RectTransform::ParentRect() const
{
    if (const RectTransform* parent = ParentElement(transform())) {
        return parent->rect();
    }
    if (const Canvas* canvas = gameObject().GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) {
        const glm::vec2 size = canvas->canvasSize();
        return UIRect{-size.x * 0.5f, -size.y * 0.5f, size.x, size.y};
    }
    return UIRect{};
}

glm::vec2 RectTransform::size() const
{
    const UIRect parent = ParentRect();
    // Anchors that coincide on an axis make the size there just the size delta; apart, they add
    // their share of the parent's. Anchors 0 and 1 in a parent 200 wide with delta -20 give 180.
    return (m_anchorMax - m_anchorMin) * parent.size() + m_sizeDelta;
}

UIRect RectTransform::rect() const
{
    const glm::vec2 s = size();
    return UIRect{-m_pivot.x * s.x, -m_pivot.y * s.y, s.x, s.y};
}

// With a 200 by 100 parent pivoted at its centre, anchors (0, 1) and (1, 1) span (-100, 50) to
// (100, 50), and a pivot of 0.5 picks (0, 50).
glm::vec2 RectTransform::AnchorReference(const UIRect& parent) const
{
    const glm::vec2 lo = parent.min() + m_anchorMin * parent.size();
    const glm::vec2 hi = parent.min() + m_anchorMax * parent.size();
    return lo + (hi - lo) * m_pivot;
}

glm::vec2 RectTransform::anchoredPosition() const
{
    if (!m_bound && m_authoredPosition) {
        return *m_authoredPosition;
    }
    const glm::vec3 local = transform().localPosition();
    // Against the reference the element was last placed by: a parent resized since then moves the element
    // only at the next layout pass, and until then it still stands where it was put.
    const glm::vec2 ref = m_refParent == transform().parent() ? m_ref : AnchorReference(ParentRect());
    return glm::vec2(local.x, local.y) - ref;
}

// Takes a fresh reference from the current parent and anchors, so callers change those first.
// Local z is kept, and the Transform is left untouched when x and y already match.
void RectTransform::MoveTo(glm::vec2 anchored)
{
    const UIRect parent = ParentRect();
    m_ref = AnchorReference(parent);
    m_refParent = transform().parent();
    const glm::vec2 target = m_ref + anchored;
    const glm::vec3 local = transform().localPosition();
    if (local.x != target.x || local.y != target.y) {
        transform().SetLocalPosition({target.x, target.y, local.z});
    }
}

void RectTransform::SetAnchoredPosition(glm::vec2 v)
{
    Bind();
    MoveTo(v);
}

void RectTransform::SetAnchorMin(glm::vec2 v) { SetAnchors(v, m_anchorMax); }

void RectTransform::SetAnchorMax(glm::vec2 v) { SetAnchors(m_anchorMin, v); }

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max)
{
    Bind();
    if (min == m_anchorMin && max == m_anchorMax) {
        return;
    }
    // Read before the anchors change, since under a new parent the reference is worked out from
    // them.
    const glm::vec2 anchored = anchoredPosition();
    m_anchorMin = min;
    m_anchorMax = max;
    MoveTo(anchored);
}

void RectTransform::SetPivot(glm::vec2 v)
{
    Bind();
    if (v == m_pivot) {
        return;
    }
    const glm::vec2 anchored = anchoredPosition();
    m_pivot = v;
    MoveTo(anchored);
}

void RectTransform::SetSizeDelta(glm::vec2 v)
{
    Bind();
    // No move is needed: the reference point does not depend on the size, so the rectangle grows
    // or shrinks around the pivot.
    m_sizeDelta = v;
}

glm::vec2 RectTransform::offsetMin() const { return anchoredPosition() - m_sizeDelta * m_pivot; }

glm::vec2 RectTransform::offsetMax() const { return anchoredPosition() + m_sizeDelta * (glm::vec2(1.0f) - m_pivot); }

void RectTransform::SetOffsetMin(glm::vec2 v)
{
    Bind();
    // Moving by (1 - pivot) of the change holds the upper-right corner. With pivot 0.5, size delta
    // 100 and position 0, going from -50 to -30 makes the delta 80 and the position 10, and
    // offsetMax stays 50.
    const glm::vec2 offset = v - offsetMin();
    m_sizeDelta -= offset;
    MoveTo(anchoredPosition() + offset * (glm::vec2(1.0f) - m_pivot));
}

void RectTransform::SetOffsetMax(glm::vec2 v)
{
    Bind();
    const glm::vec2 offset = v - offsetMax();
    m_sizeDelta += offset;
    // The mirror case: moving by the pivot's share holds the lower-left corner.
    MoveTo(anchoredPosition() + offset * m_pivot);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float s)
{
    Bind();
    const int i = static_cast<int>(axis);
    const glm::vec2 parent = ParentRect().size();
    // Solves the formula in size() for the delta: a width of 150 with anchors 0 and 1 in a parent
    // 200 wide needs -50.
    m_sizeDelta[i] = s - parent[i] * (m_anchorMax[i] - m_anchorMin[i]);
}

void RectTransform::GetLocalCorners(std::array<glm::vec3, 4>& corners) const
{
    const UIRect r = rect();
    corners[0] = {r.x, r.y, 0.0f};
    corners[1] = {r.x, r.yMax(), 0.0f};
    corners[2] = {r.xMax(), r.yMax(), 0.0f};
    corners[3] = {r.xMax(), r.y, 0.0f};
}

void RectTransform::GetWorldCorners(std::array<glm::vec3, 4>& corners) const
{
    GetLocalCorners(corners);
    for (glm::vec3& c : corners) {
        c = transform().TransformPoint(c);
    }
}

void RectTransform::LayoutPass()
{
    Bind();
    const Transform* parent = transform().parent();
    const glm::vec2 ref = AnchorReference(ParentRect());
    if (parent != m_refParent) {
        // A new parent: the local placement stays as it is.
        m_refParent = parent;
        m_ref = ref;
        return;
    }
    if (ref != m_ref) {
        const glm::vec3 local = transform().localPosition();
        // Shifts by the change of reference, not to a stored position, so movement made directly
        // on the Transform survives. If the reference goes from 100 to 150, x grows by 50.
        transform().SetLocalPosition({local.x + ref.x - m_ref.x, local.y + ref.y - m_ref.y, local.z});
        m_ref = ref;
    }
}

void RectTransform::PlaceFromTopLeft(float x, float y, float width, float height)
{
    Bind();
    const glm::vec2 topLeft{0.0f, 1.0f};
    if (m_anchorMin != topLeft || m_anchorMax != topLeft) {
        m_anchorMin = topLeft;
        m_anchorMax = topLeft;
    }
    m_sizeDelta = {width, height};
    // Both anchors are at the top-left, so this is the pivot's offset from there, with y flipped
    // to point up. An area at (10, 20) sized 100 by 40 with pivot 0.5 gives (60, -40).
    MoveTo({x + m_pivot.x * width, -(y + (1.0f - m_pivot.y) * height)});
}

}  // namespace eng
