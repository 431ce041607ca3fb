/*
 * Finds the graphic under a screen point by walking a canvas's transforms depth first. Raycast
 * hands over to RaycastCanvas, which converts the point to root canvas coordinates, settles what
 * the parents of a nested canvas impose and starts Visit at the canvas's own node. Visit passes
 * the blocks flag down by value, tries children before the node itself and stops at the first hit.
 * It sets the object and graphic, and RaycastCanvas adds the canvas, sorting order and screen
 * position afterwards.
 */
#include "engine/ui/GraphicRaycaster.h"

#include "engine/core/GameObject.h"
#include "engine/ui/AlphaGroup.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/IRaycastFilter.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISpace.h"

namespace eng {

ENG_REGISTER_COMPONENT(GraphicRaycaster)

namespace {

// When InverseTransform2D returns false the point counts as outside, and local is not read.
bool InsideRect(const Transform& t, const RectTransform& rt, const Canvas& root, glm::vec2 canvasPoint)
{
    glm::vec2 local;
    return UISpace::InverseTransform2D(UISpace::LocalToCanvas(t, root), canvasPoint, local) && rt.rect().Contains(local);
}

// Climbs from the object to the canvas. The stop test comes after the component loop, so filters
// on the canvas object itself still have a say, while those above it have none.
bool FiltersAccept(const GameObject& object, const Canvas& canvas, glm::vec2 screen)
{
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            if (const auto* f = dynamic_cast<const IRaycastFilter*>(c.get()); f && c->isActiveAndEnabled()) {
                if (!f->IsRaycastLocationValid(screen)) {
                    return false;
                }
            }
        }
        if (&t->gameObject() == &canvas.gameObject()) {
            break;
        }
    }
    return true;
}

}  // namespace

bool GraphicRaycaster::Raycast(Canvas& canvas, glm::vec2 screen, RaycastResult& result)
{
    return RaycastCanvas(canvas, screen, result);
}

bool GraphicRaycaster::RaycastCanvas(Canvas& canvas, glm::vec2 screen, RaycastResult& result)
{
    Canvas& root = canvas.rootCanvas();
    const glm::vec2 canvasPoint = UISpace::ScreenToCanvas(root, screen);
    bool blocks = true;
    if (!canvas.isRootCanvas() && canvas.transform().parent()) {
        // Visit starts at the canvas and sees alpha groups only from there down, so the state
        // above it has to be fetched here.
        blocks = AlphaGroup::BlocksRaycasts(canvas.transform().parent()->gameObject());
        // What a rect mask above the canvas hides cannot be hit either.
        for (Transform* t = canvas.transform().parent(); t; t = t->parent()) {
            const RectMask* mask = t->gameObject().GetComponent<RectMask>();
            const RectTransform* rt = t->gameObject().GetComponent<RectTransform>();
            if (mask && mask->enabled() && rt && !InsideRect(*t, *rt, root, canvasPoint)) {
                return false;
            }
        }
    }
    if (!Visit(canvas.transform(), canvas, screen, canvasPoint, blocks, result)) {
        return false;
    }
    // Reached only after a hit; on a miss the caller's result stays as it was.
    result.canvas = &canvas;
    result.sortingOrder = canvas.effectiveSortingOrder();
    result.screenPosition = screen;
    return true;
}

bool GraphicRaycaster::Visit(Transform& node, Canvas& canvas, glm::vec2 screen, glm::vec2 canvasPoint, bool blocks,
                             RaycastResult& result)
{
    GameObject& object = node.gameObject();
    if (!object.activeSelf() || object.IsPendingDestroy()) {
        return false;
    }
    Canvas& root = canvas.rootCanvas();
    const RectTransform* rt = nullptr;
    for (const auto& c : object.components()) {
        // The canvas being tested is exempt, or one that draws separately would end its own walk
        // at the first node.
        if (&object != &canvas.gameObject()) {
            if (const auto* nested = dynamic_cast<const Canvas*>(c.get());
                nested && nested->enabled() && nested->drawsSeparately()) {
                return false;  // hit-tested on its own turn
            }
        }
        if (const auto* group = dynamic_cast<const AlphaGroup*>(c.get()); group && group->enabled()) {
            // With blocks false from above, a group that blocks raycasts keeps it false, but with
            // ignoreParentGroups it turns it back to true.
            blocks = group->ignoreParentGroups ? group->blocksRaycasts : blocks && group->blocksRaycasts;
        }
        if (!rt) {
            rt = dynamic_cast<const RectTransform*>(c.get());
        }
    }
    // A second pass, because a mask may come before the RectTransform in the component list. A
    // miss drops the whole subtree.
    for (const auto& c : object.components()) {
        if (const auto* mask = dynamic_cast<const RectMask*>(c.get()); mask && mask->enabled()) {
            if (rt && !InsideRect(node, *rt, root, canvasPoint)) {
                return false;
            }
        }
    }
    // Children draw over their parent, the last child over the others.
    for (int i = node.childCount() - 1; i >= 0; --i) {
        if (Visit(*node.GetChild(i), canvas, screen, canvasPoint, blocks, result)) {
            return true;
        }
    }
    // Tested only after the children, since a group further down with ignoreParentGroups can make
    // its part hittable again.
    if (!blocks) {
        return false;
    }
    const auto& components = object.components();
    // Backwards, so the last graphic on an object is tried first.
    for (auto it = components.rbegin(); it != components.rend(); ++it) {
        auto* g = dynamic_cast<Graphic*>(it->get());
        if (!g || !g->enabled() || !g->raycastTarget()) {
            continue;
        }
        glm::vec2 local;
        if (!UISpace::InverseTransform2D(UISpace::LocalToCanvas(node, root), canvasPoint, local) || !g->HitTest(local)) {
            continue;
        }
        // A refusal does not end the search: the walk goes on to other graphics here, then to
        // earlier siblings and the parents.
        if (!FiltersAccept(object, canvas, screen)) {
            continue;
        }
        result.gameObject = &object;
        result.graphic = g;
        return true;
    }
    return false;
}

}  // namespace eng
