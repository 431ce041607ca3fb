#pragma once

#include <glm/vec4.hpp>

#include "engine/anim/AlphaTarget.h"
#include "engine/core/Component.h"
#include "engine/ui/UIMesh.h"
#include "engine/ui/UIRect.h"

namespace eng {

class RectTransform;

// Something a canvas draws: builds its geometry in its rectangle and keeps it until something that
// shapes it changes. Colour and alpha are applied when drawing, so changing them (fades, tints) costs no
// rebuild. A raycast target receives pointer events. Drawn in hierarchy order, parents first.
// Prefab settings: color ("#RRGGBB[AA]" or [r, g, b, a]), raycastTarget (bool).
class Graphic : public Component, public IAlphaTarget {
public:
    void Load(const nlohmann::json& settings) override;

    glm::vec4 color() const { return m_color; }
    void SetColor(glm::vec4 colour) { m_color = colour; }
    float GetAlpha() const override { return m_color.w; }
    void SetAlpha(float alpha) override { m_color.w = alpha; }
    Component* AlphaComponent() override { return this; }

    bool raycastTarget() const { return m_raycastTarget; }
    void SetRaycastTarget(bool value) { m_raycastTarget = value; }

    // A second colour multiplied in when drawing, owned by whatever shows states (a button's looks).
    glm::vec4 tint() const { return m_tint; }
    void SetTint(glm::vec4 tint) { m_tint = tint; }

    RectTransform* rectTransform() const;
    // The geometry must be built again before the next draw.
    void SetVerticesDirty() { m_dirty = true; }

    // The geometry for the current rectangle (rebuilt only when out of date). canvasScale is the pixels
    // per unit of the canvas it is drawn in; without it the canvas above is asked.
    const UIMesh& Mesh();
    const UIMesh& Mesh(float canvasScale);
    unsigned meshBuilds() const { return m_builds; }

    // Whether a point in local space hits the element; the rectangle by default.
    virtual bool HitTest(glm::vec2 localPoint) const;

protected:
    virtual void PopulateMesh(UIMesh& mesh, const UIRect& rect, float canvasScale) = 0;
    // Changes the element notices itself (a new text atlas, a live particle system).
    virtual bool MeshOutOfDate(float /*canvasScale*/) const { return false; }

private:
    glm::vec4 m_color{1.0f};
    glm::vec4 m_tint{1.0f};
    bool m_raycastTarget = true;
    UIMesh m_mesh;
    UIRect m_meshRect;
    float m_meshScale = 0.0f;
    bool m_dirty = true;
    unsigned m_builds = 0;
};

}  // namespace eng
