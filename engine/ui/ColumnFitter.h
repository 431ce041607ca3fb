#pragma once

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/LayoutSelfController.h"

namespace eng {

// Keeps a stretched element at most maxAspect times its height wide, centred on its anchors: on a wide
// screen a window's content becomes a portrait column over its full-screen background (and the board),
// on a narrow one it keeps the full width. It owns the horizontal size: the width is the anchors' span,
// capped.
// Prefab settings: maxAspect (width / height, default 0.75).
class ColumnFitter : public LayoutSelfController {
    ENG_COMPONENT("ColumnFitter")

public:
    static constexpr float DEFAULT_MAX_ASPECT = 0.75f;

    void Load(const nlohmann::json& settings) override;

    // Sets the width for the parent's present size.
    void SetLayout() override;

    float maxAspect = DEFAULT_MAX_ASPECT;
};

}  // namespace eng
