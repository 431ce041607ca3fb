#pragma once

#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/core/Component.h"
#include "engine/core/ComponentRegistry.h"

namespace eng {

class CanvasScaler;

// A screen-space overlay canvas: the root of a tree of UI elements drawn over the world.
// A root canvas (no canvas above it) covers the screen; its local space has the origin at the screen
// centre, one unit = scaleFactor pixels, y up. A canvas inside another is laid out like any element and
// drawn with its parent, unless overrideSorting gives it a sorting order of its own.
// Canvases draw in ascending sortingOrder; equal orders draw in hierarchy order.
// Prefab settings: sortingOrder (int), overrideSorting (bool).
class Canvas : public Component {
    ENG_COMPONENT("Canvas")

public:
    void Load(const nlohmann::json& settings) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    int sortingOrder() const { return m_sortingOrder; }
    void SetSortingOrder(int order) { m_sortingOrder = order; }
    bool overrideSorting() const { return m_overrideSorting; }
    void SetOverrideSorting(bool value) { m_overrideSorting = value; }

    // No canvas above it.
    bool isRootCanvas() const;
    Canvas& rootCanvas();
    // Drawn on its own turn: a root canvas, or a nested one with overrideSorting.
    bool drawsSeparately() const { return isRootCanvas() || m_overrideSorting; }
    // The sorting order this canvas draws with (a nested canvas without override uses its root's).
    int effectiveSortingOrder();

    // Screen pixels per canvas unit (the root canvas's scaler decides; 1 without one).
    float scaleFactor() const;
    // The root canvas's size in canvas units: the screen divided by the scale.
    glm::vec2 canvasSize() const;

    // The screen in pixels: the renderer's output, or the size set for tests and tools.
    static glm::vec2 ScreenSize();
    static void SetScreenSizeOverride(std::optional<glm::vec2> size);

    // Every enabled canvas, in the order they were enabled.
    static const std::vector<Canvas*>& All();
    // The canvases that draw on their own turn (active and enabled), bottom first: by sorting order, then
    // by hierarchy order. Worked out afresh into `out` (whose storage callers keep between frames).
    static void DrawOrder(std::vector<Canvas*>& out);
    // Hierarchy (and therefore drawing) order of two objects: parents before children, siblings in order.
    static bool HierarchyBefore(const Transform& a, const Transform& b);

private:
    int m_sortingOrder = 0;
    bool m_overrideSorting = false;
};

}  // namespace eng
