/*
 * Keeps a registry of enabled canvases and works out their drawing order, their scale and their
 * size in canvas units. OnEnable, OnDisable and OnDestroy maintain the registry, one list shared
 * by the whole program, and DrawOrder filters and sorts it. The root canvas is found by walking up
 * the parents on each call, so nothing has to be refreshed when a canvas moves in the hierarchy.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/core/GameObject.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIJson.h"

namespace eng {

ENG_REGISTER_COMPONENT(Canvas)

namespace {

// A local static is built on first use, so the list exists whenever the first canvas registers. It
// holds plain pointers, so a canvas must leave it before it is destroyed.
std::vector<Canvas*>& CanvasRegistry()
{
    static std::vector<Canvas*> canvases;
    return canvases;
}

std::optional<glm::vec2>& ScreenOverride()
{
    static std::optional<glm::vec2> size;
    return size;
}

// The nearest canvas above this one, itself not counted. It is not asked whether it is enabled, so
// a disabled canvas still makes those below it nested.
const Canvas* ParentCanvas(const Canvas& canvas)
{
    for (const Transform* t = canvas.transform().parent(); t; t = t->parent()) {
        if (const Canvas* c = t->gameObject().GetComponent<Canvas>()) {
            return c;
        }
    }
    return nullptr;
}

}  // namespace

void Canvas::Load(const nlohmann::json& s)
{
    m_sortingOrder = UIJson::Int(s, "sortingOrder", m_sortingOrder);
    m_overrideSorting = UIJson::Bool(s, "overrideSorting", m_overrideSorting);
}

void Canvas::Awake()
{
    RectTransform* rt = gameObject().GetComponent<RectTransform>();
    if (!rt) {
        rt = gameObject().AddComponent<RectTransform>();
    }
    // Tested only in Awake: a canvas that becomes a root later keeps the rectangle it had.
    if (isRootCanvas()) {
        // A root canvas is the screen: stretched, centred, unmoved.
        rt->SetAnchors({0.0f, 0.0f}, {1.0f, 1.0f});
        rt->SetPivot({0.5f, 0.5f});
        rt->SetSizeDelta({0.0f, 0.0f});
        rt->SetAnchoredPosition({0.0f, 0.0f});
    }
}

void Canvas::OnEnable()
{
    auto& all = CanvasRegistry();
    if (std::find(all.begin(), all.end(), this) == all.end()) {
        all.push_back(this);
    }
}

void Canvas::OnDisable() { std::erase(CanvasRegistry(), this); }

// Erasing a pointer that is not in the list does nothing, so this works whether or not OnDisable
// ran before.
void Canvas::OnDestroy() { std::erase(CanvasRegistry(), this); }

const std::vector<Canvas*>& Canvas::All() { return CanvasRegistry(); }

bool Canvas::HierarchyBefore(const Transform& a, const Transform& b)
{
    constexpr int MAX_DEPTH = 64;
    const Transform* pathA[MAX_DEPTH];
    const Transform* pathB[MAX_DEPTH];
    int na = 0;
    int nb = 0;
    for (const Transform* t = &a; t && na < MAX_DEPTH; t = t->parent()) {
        pathA[na++] = t;
    }
    for (const Transform* t = &b; t && nb < MAX_DEPTH; t = t->parent()) {
        pathB[nb++] = t;
    }
    // Walk down from the roots to where the two paths part.
    int ia = na - 1;
    int ib = nb - 1;
    while (ia >= 0 && ib >= 0 && pathA[ia] == pathB[ib]) {
        --ia;
        --ib;
    }
    if (ia < 0 || ib < 0) {
        // If a is the parent of b, path a runs out first: ia is -1, ib is 0, and the answer is
        // true. For the same object both are -1 and the answer is false, as a strict sort order
        // requires.
        return ia < ib;  // an ancestor comes first
    }
    // Separate roots are compared by sibling index too. If these are equal, neither object comes
    // first, and DrawOrder falls back on addresses.
    return pathA[ia]->GetSiblingIndex() < pathB[ib]->GetSiblingIndex();
}

void Canvas::DrawOrder(std::vector<Canvas*>& order)
{
    order.clear();
    for (Canvas* c : CanvasRegistry()) {
        if (c->isActiveAndEnabled() && c->drawsSeparately()) {
            order.push_back(c);
        }
    }
    std::sort(order.begin(), order.end(), [](Canvas* a, Canvas* b) {
        const int oa = a->effectiveSortingOrder();
        const int ob = b->effectiveSortingOrder();
        if (oa != ob) {
            return oa < ob;
        }
        if (HierarchyBefore(a->transform(), b->transform())) {
            return true;
        }
        // The opposite question is needed because false above can also mean that the two have no
        // order between them.
        if (HierarchyBefore(b->transform(), a->transform())) {
            return false;
        }
        return a < b;  // roots of different scenes: any fixed order
    });
}

bool Canvas::isRootCanvas() const { return ParentCanvas(*this) == nullptr; }

Canvas& Canvas::rootCanvas()
{
    Canvas* root = this;
    for (Transform* t = transform().parent(); t; t = t->parent()) {
        if (Canvas* c = t->gameObject().GetComponent<Canvas>()) {
            // The loop does not stop at the first canvas, so the last one assigned is the topmost.
            root = c;
        }
    }
    return *root;
}

int Canvas::effectiveSortingOrder()
{
    if (isRootCanvas() || m_overrideSorting) {
        return m_sortingOrder;
    }
    return rootCanvas().m_sortingOrder;
}

float Canvas::scaleFactor() const
{
    const Canvas* root = this;
    while (const Canvas* parent = ParentCanvas(*root)) {
        root = parent;
    }
    // Only the root's scaler counts, and only while it is enabled; one on a nested canvas has no
    // effect here.
    if (const CanvasScaler* scaler = root->gameObject().GetComponent<CanvasScaler>();
        scaler && scaler->isActiveAndEnabled()) {
        return scaler->ScaleFor(ScreenSize());
    }
    return 1.0f;
}

glm::vec2 Canvas::canvasSize() const
{
    const float scale = scaleFactor();
    // A 1920 by 1080 screen at scale 1.5 is 1280 by 720 units. The test avoids dividing by a scale
    // of zero.
    return scale > 0.0f ? ScreenSize() / scale : ScreenSize();
}

glm::vec2 Canvas::ScreenSize()
{
    if (ScreenOverride()) {
        return *ScreenOverride();
    }
    return glm::vec2(Renderer::OutputSize());
}

// An empty optional removes the override and brings back the renderer's output size.
void Canvas::SetScreenSizeOverride(std::optional<glm::vec2> size) { ScreenOverride() = size; }

}  // namespace eng
