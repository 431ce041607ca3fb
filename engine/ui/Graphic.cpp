/*
 * Caches an element's geometry and rebuilds it through PopulateMesh only when something it depends
 * on has changed.
 */
#include "engine/ui/Graphic.h"

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIJson.h"

namespace eng {

void Graphic::Load(const nlohmann::json& s)
{
    m_color = UIJson::Colour(s, "color", m_color);
    m_raycastTarget = UIJson::Bool(s, "raycastTarget", m_raycastTarget);
}

RectTransform* Graphic::rectTransform() const { return gameObject().GetComponent<RectTransform>(); }

const UIMesh& Graphic::Mesh()
{
    // Without a canvas above, one unit counts as one pixel.
    const Canvas* canvas = gameObject().GetComponentInParent<Canvas>();
    return Mesh(canvas ? canvas->scaleFactor() : 1.0f);
}

const UIMesh& Graphic::Mesh(float canvasScale)
{
    const RectTransform* rt = rectTransform();
    const UIRect r = rt ? rt->rect() : UIRect{};
    // The rectangle and scale are compared with those of the last build, so resizing needs no
    // SetVerticesDirty call. MeshOutOfDate is asked last, only when the other checks find no
    // change.
    if (m_dirty || r != m_meshRect || canvasScale != m_meshScale || MeshOutOfDate(canvasScale)) {
        m_mesh.Clear();
        PopulateMesh(m_mesh, r, canvasScale);
        m_meshRect = r;
        m_meshScale = canvasScale;
        m_dirty = false;
        ++m_builds;
    }
    return m_mesh;
}

bool Graphic::HitTest(glm::vec2 localPoint) const
{
    const RectTransform* rt = rectTransform();
    // An element without a RectTransform is never hit.
    return rt && rt->rect().Contains(localPoint);
}

}  // namespace eng
