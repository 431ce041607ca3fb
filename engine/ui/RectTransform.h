#pragma once

#include <array>
#include <optional>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/ui/UIRect.h"

namespace eng {

// The rectangle of a UI element, beside its Transform.
//
// UI units are canvas units (reference pixels once the canvas scaler has chosen its scale), y up. A root
// canvas's local space has its origin at the screen centre. The Transform stays the element's pose: its
// local position is the pivot's position in the parent's local space (relative to the parent's pivot), so
// anything that moves or scales transforms (tweens, animators) moves UI too. The anchored position is
// derived from it: the pivot's offset from the anchor reference point (the anchors' rectangle
// interpolated by the pivot). When the parent's rectangle changes size, the local position follows so
// the anchored position is kept; when the element changes parent, the local position is kept.
//
// Prefab settings: anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta ([x, y] each), offsetMin and
// offsetMax (applied after the others). The authored anchored position (0 when neither it nor an offset is
// given) is applied when the element is first used (its Awake, the first layout, or any call here), over the
// node's "position".
class RectTransform : public Component {
    ENG_COMPONENT("RectTransform")

public:
    enum class Axis { Horizontal = 0, Vertical = 1 };

    void Load(const nlohmann::json& settings) override;
    void Awake() override;

    glm::vec2 anchorMin() const { return m_anchorMin; }
    glm::vec2 anchorMax() const { return m_anchorMax; }
    glm::vec2 pivot() const { return m_pivot; }
    glm::vec2 sizeDelta() const { return m_sizeDelta; }
    // These keep the anchored position (the element moves with its new reference point).
    void SetAnchorMin(glm::vec2 v);
    void SetAnchorMax(glm::vec2 v);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 v);
    void SetSizeDelta(glm::vec2 v);

    glm::vec2 anchoredPosition() const;
    void SetAnchoredPosition(glm::vec2 v);
    void SetAnchoredPositionX(float x) { SetAnchoredPosition({x, anchoredPosition().y}); }
    void SetAnchoredPositionY(float y) { SetAnchoredPosition({anchoredPosition().x, y}); }

    // Lower-left and upper-right corners relative to the lower-left and upper-right anchors.
    glm::vec2 offsetMin() const;
    glm::vec2 offsetMax() const;
    void SetOffsetMin(glm::vec2 v);
    void SetOffsetMax(glm::vec2 v);

    // The size along one axis, keeping the anchors.
    void SetSizeWithCurrentAnchors(Axis axis, float size);

    // In the element's own local space: the pivot is at the origin.
    UIRect rect() const;
    glm::vec2 size() const;
    // The parent's rectangle in the parent's local space: the parent element's rect, the screen for a root
    // canvas, nothing (a zero rectangle) for an element outside any canvas.
    UIRect ParentRect() const;

    // World corners (lower-left, upper-left, upper-right, lower-right), through the Transform.
    void GetWorldCorners(std::array<glm::vec3, 4>& corners) const;
    void GetLocalCorners(std::array<glm::vec3, 4>& corners) const;

    // Keeps the anchored position across a change of the parent's size; called by the UI layout pass.
    void LayoutPass();

    // Sets size and anchored position so the element covers `area`, given in the parent's rect space
    // measured from the parent's top-left corner, y down (x, y, width, height); the anchors become the
    // parent's top-left. Layout groups place their children this way.
    void PlaceFromTopLeft(float x, float y, float width, float height);

private:
    glm::vec2 AnchorReference(const UIRect& parentRect) const;
    void Bind();
    void MoveTo(glm::vec2 anchored);

    glm::vec2 m_anchorMin{0.5f};
    glm::vec2 m_anchorMax{0.5f};
    glm::vec2 m_pivot{0.5f};
    glm::vec2 m_sizeDelta{100.0f};
    std::optional<glm::vec2> m_authoredPosition;
    std::optional<glm::vec2> m_authoredOffsetMin;
    std::optional<glm::vec2> m_authoredOffsetMax;

    bool m_bound = false;
    const void* m_refParent = nullptr;  // the parent the reference below was taken under
    glm::vec2 m_ref{0.0f};
};

}  // namespace eng
